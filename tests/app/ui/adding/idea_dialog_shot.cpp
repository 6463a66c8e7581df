// Shows the idea dialog in a real window (its further fields open, a sample app and counts
// carried over), takes the window with ImageMagick's `import` before and after an about
// text is given, and writes a JSON account of where the panel and its pieces lie.
// Usage: idea_dialog_shot dark|light OFF.png ON.png OUT.json
#include "app/ui/adding/idea_dialog.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/overlay.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/shared/translation_provider.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QProcess>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>

using namespace quorvel;

namespace {

QJsonObject rectJson(const QRect &rect)
{
    return {{"x", rect.x()}, {"y", rect.y()}, {"w", rect.width()}, {"h", rect.height()}};
}

// main never enters exec(), so painting, timers and window events move on only while this runs. It
// returns no sooner than msecs, and the short sleep keeps the wait from spinning the processor.
void settle(int msecs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < msecs) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// winId() is the X window id, which `import` takes as its target. The call blocks without handling
// events, so the picture holds what was painted before it: settle first. A tool that cannot start
// or crashes gives a negative code, which counts as failure like any other non-zero one.
bool importWindow(QWidget *window, const char *path)
{
    const int code =
        QProcess::execute(QStringLiteral("import"),
                          {QStringLiteral("-window"), QString::number(window->winId()), QString::fromLocal8Bit(path)});
    return code == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: idea_dialog_shot dark|light OFF.png ON.png OUT.json\n");
        return 2;
    }
    // Any word other than dark gives the light look.
    const bool dark = qstrcmp(argv[1], "dark") == 0;
    registerAppFonts();
    QApplication::setFont(LogicalFont(13, 400).font());

    QWidget window;
    window.setWindowTitle(QStringLiteral("idea_dialog_shot"));
    ThemeScope::install(&window, buildAppTheme(dark, false));
    window.setAutoFillBackground(true);
    QPalette colours = window.palette();
    colours.setColor(QPalette::Window, paletteBackground(&window));
    window.setPalette(colours);
    QWidget *page = nullptr;
    auto *provider = new texts::TranslationProvider(&window);
    // The dialog is opened from this page, which exists once the provider has run the builder; the
    // captured reference is how it gets out to main.
    provider->setContentBuilder([&page](const texts::Translations &) {
        page = new QWidget;
        return page;
    });
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(provider);
    window.resize(900, 860);
    window.show();
    // windowHandle() is there only after the native window has been made, here by show(). At the
    // corner, 900 by 860 lies wholly inside the 1024 by 900 screen the test sets up.
    window.windowHandle()->setPosition(0, 0);
    settle(300);

    IdeaDialogServices services;
    services.settings = defaultSettings();
    // A store needs a findApps route to count as having sources; without one the dialog has no
    // create button and the check below would fail.
    services.settings.sourceRoles[EStore::appStore][ESourceOperation::findApps] = SourceRoute{"fake", {}};
    services.settings.sourceRoles[EStore::googlePlay][ESourceOperation::findApps] = SourceRoute{"fake", {}};
    services.aiReady = true;
    services.categoriesOf = [](EStore) { return std::vector<IdeaCategoryOption>{{"6013", "Health & Fitness"}}; };
    services.pickMarkets = [](QWidget *, QStringList, QString, EStore) -> QCoro::Task<std::optional<QStringList>> {
        co_return std::nullopt;
    };
    services.pickBasedOn = [](QWidget *, QString) -> QCoro::Task<std::optional<IdeaBasedOn>> {
        co_return std::nullopt;
    };
    IdeaDialogPresets presets;
    presets.preferredStore = EStore::appStore;
    presets.category = QStringLiteral("6013");
    presets.markets = {QStringLiteral("us"), QStringLiteral("de")};
    presets.keywordCount = 12;
    presets.rivalCount = 3;
    // The returned task is dropped: a QCoro task starts at once and runs on without its handle,
    // and nothing here reads the dialog's answer.
    openIdeaDialog(page, presets, services);
    settle(800);
    // A missing layer leaves both pointers null, so one check covers a dialog that did not open, a
    // body of another type and a missing button.
    DialogLayer *layer = DialogLayer::openIn(page);
    auto *body = layer ? qobject_cast<IdeaDialogBody *>(layer->dialog()->body()) : nullptr;
    auto *create = layer ? layer->findChild<PillButton *>(QStringLiteral("createButton")) : nullptr;
    if (!body || !create) {
        std::fprintf(stderr, "idea_dialog_shot: the dialog did not open\n");
        return 1;
    }
    if (!importWindow(&window, argv[2])) {
        std::fprintf(stderr, "idea_dialog_shot: import failed\n");
        return 1;
    }
    const bool enabledBefore = create->isEnabled();
    body->aboutField()->setPlainText(QStringLiteral("Plans night shifts & swaps for nurses 🩺"));
    settle(600);
    if (!importWindow(&window, argv[3])) {
        std::fprintf(stderr, "idea_dialog_shot: import failed\n");
        return 1;
    }
    // Boxes are in the window's own coordinates, the same as the picture's pixels while the scale
    // is 1, which the test asserts before probing.
    const auto boxOf = [&window](const QWidget *widget) {
        return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
    };
    const QJsonObject account{
        {"panel", rectJson(layer->panelRect())},
        {"create", rectJson(boxOf(create))},
        {"about", rectJson(boxOf(body->aboutField()->parentWidget()))},
        {"phrases", rectJson(boxOf(body->phrasesField()->parentWidget()))},
        {"createBefore", enabledBefore},
        {"createAfter", create->isEnabled()},
        {"scale", window.devicePixelRatio()},
    };
    QFile out(QString::fromLocal8Bit(argv[4]));
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(account).toJson()) < 0) {
        std::fprintf(stderr, "idea_dialog_shot: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
