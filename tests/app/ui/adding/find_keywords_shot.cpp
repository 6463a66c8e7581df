// Shows the find-keywords dialog (its details open, with a smart AI connection) or the no-AI
// question over it in a real window, writes where the panel and its separators lie, says
// "ready" on standard output and stays until the file OUT.json.done appears, so that the
// screen can be taken from outside.
// Usage: find_keywords_shot dark|light dialog|question OUT.json
#include "app/texts/translation_settings.h"
#include "app/ui/adding/find_keywords_dialog.h"
#include "app/ui/adding/no_ai_dialog.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QThread>
#include <QWindow>

#include <cstdio>

using namespace quorvel;

namespace {

// The screen test's rectOf reads these four keys by name, so a change here needs the same change
// there.
QJsonObject rectJson(const QRect &rect)
{
    return {{"x", rect.x()}, {"y", rect.y()}, {"w", rect.width()}, {"h", rect.height()}};
}

// The child must lie somewhere below the window in the widget tree, as mapTo requires. With the
// window at 0, 0 the result also holds for the screen.
QRect inWindow(const QWidget *child, const QWidget *window)
{
    return QRect(child->mapTo(window, QPoint(0, 0)), child->size());
}

// Keeps the event loop running for at least the given time, so that layout, painting and timers go
// on. A plain sleep would leave the window undrawn; the short sleep in each round keeps the loop
// from using a whole processor.
void settle(int msecs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < msecs) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // QApplication has already taken out the arguments meant for Qt, so what remains is the
    // program's name and its three words.
    if (argc != 4) {
        std::fprintf(stderr, "usage: find_keywords_shot dark|light dialog|question OUT.json\n");
        return 2;
    }
    // Any word other than "dark" means light, and below any word other than "question" means the
    // dialog.
    const bool dark = QByteArray(argv[1]) == "dark";
    const bool question = QByteArray(argv[2]) == "question";
    const QString out = QString::fromLocal8Bit(argv[3]);
    registerAppFonts();
    QApplication::setFont(LogicalFont(13, 400).font());

    QWidget window;
    window.setWindowTitle("find_keywords_shot");
    ThemeScope::install(&window, buildAppTheme(dark, false));
    window.setAutoFillBackground(true);
    QPalette colours = window.palette();
    colours.setColor(QPalette::Window, paletteBackground(&window));
    window.setPalette(colours);
    window.resize(1000, 820);
    window.show();
    // The window handle exists only once the window has been created, so this follows show().
    // Position 0, 0 lets the account's coordinates serve as screen pixels.
    window.windowHandle()->setPosition(0, 0);
    settle(300);

    AppSettings settings = defaultSettings();
    // The question is shown over default settings, while the dialog gets a connection. The smart
    // role points to it by id, so both must say "c1".
    if (!question) {
        settings.aiMode = EAiMode::ai;
        settings.aiConnections = {AiConnection{.id = "c1",
                                               .service = EAiService::openAi,
                                               .name = "Main",
                                               .address = {},
                                               .context = 0,
                                               .keySavedAt = std::nullopt}};
        settings.aiSmart = AiRoleChoice{.connectionId = "c1", .model = "gpt-test"};
    }
    ReactiveValue<AppSettings> shared(settings);
    FindKeywordsDialogOptions options;
    options.appMarkets = {"us", "de", "fr"};
    options.preselected = {"us", "de"};
    options.sources = {{"ideas-a", "Phrase ideas"}};
    options.hintsAvailable = true;
    options.seedText = "for nurses";
    DialogLayer *layer = buildFindKeywordsDialog(&window, options, &shared);
    layer->show();
    auto *body = layer->findChild<FindKeywordsDialogBody *>();
    // The test counts the separators with the details open; for the question they stay closed.
    body->setDetailsOpen(!question);
    settle(500);

    QJsonObject account;
    if (question) {
        // The question goes on the same window, over the find-keywords dialog, and the account
        // then describes only the question.
        DialogLayer *asked = buildNoAiDialog(&window, EStore::appStore, true, true);
        asked->show();
        settle(600);
        account["panel"] = rectJson(asked->panelRect());
        account["text"] = rectJson(inWindow(asked->findChild<QLabel *>("noAiText"), &window));
    } else {
        account["panel"] = rectJson(layer->panelRect());
        QJsonArray separators;
        for (const QWidget *separator : layer->findChildren<QWidget *>("optionsSeparator"))
            separators.append(rectJson(inWindow(separator, &window)));
        account["separators"] = separators;
        account["summary"] = rectJson(inWindow(body->summaryLabel(), &window));
    }
    QFile file(out);
    // On failure the program leaves without saying "ready", which ends the test's wait and shows
    // it this message.
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(account).toJson()) < 0) {
        std::fprintf(stderr, "find_keywords_shot: cannot write %s\n", argv[3]);
        return 1;
    }
    // Closing writes out what is still buffered, so a reader that has seen "ready" finds the whole
    // account.
    file.close();
    std::printf("ready\n");
    // Standard output into a pipe is buffered in blocks. Without the flush the word would stay
    // here while the program waits for a file that the test creates only after reading it.
    std::fflush(stdout);
    QElapsedTimer waiting;
    waiting.start();
    // The wait ends after a minute, so a test that died leaves no program behind. Using settle
    // keeps the window painted meanwhile.
    while (!QFile::exists(out + ".done") && waiting.elapsed() < 60000)
        settle(50);
    return 0;
}
