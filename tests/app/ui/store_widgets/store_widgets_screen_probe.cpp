// The store widgets in a real window on the X server the test runs: a card whose menu
// copies its link or opens its store page, or the market picker, opened and left for
// the test to read. Prints one line when ready ("copied LINK", "opened 1", "picker JSON")
// and keeps running until "quit" arrives on its standard input, so that the clipboard
// stays served and the window stays up for a screenshot.
// Usage: store_widgets_screen_probe copy|store|picker [dark]
#include "app/texts/translation_settings.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/app_menu.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/desktop_opener.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/store_widgets/app_card_menu.h"
#include "app/ui/store_widgets/market_row.h"
#include "app/ui/store_widgets/market_search_field.h"
#include "app/ui/store_widgets/store_market_picker.h"
#include "app/ui/shared/translation_provider.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <unistd.h>

using namespace quorvel;

namespace {

// Standard output into a pipe is buffered in blocks, so without the flush the line would stay in
// the process while the reading test waits for it.
void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Gives up after 1000 rounds of 10 ms, about ten seconds. Each wait runs the event loop, without
// which menus, dialogs and clipboard changes would not arrive. The condition is asked once more at
// the end and may run many times, so it must bear repetition.
bool waitFor(const std::function<bool()> &done)
{
    for (int i = 0; i < 1000 && !done(); ++i)
        QTest::qWait(10);
    return done();
}

QJsonObject boxOf(QWidget *widget)
{
    // Screen coordinates, because the reader looks the box up in a picture of the whole screen.
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    return {{"x", at.x()}, {"y", at.y()}, {"w", widget->width()}, {"h", widget->height()}};
}

// Opens the card's menu and picks the entry with the text.
bool pickFromCardMenu(QWidget *window, AppCardMenu *menu, const QString &text)
{
    QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(20, menu->height() / 2));
    MenuLayer *layer = nullptr;
    if (!waitFor([&] { return (layer = MenuLayer::openIn(window)) != nullptr; }))
        return false;
    for (MenuEntryRow *row : layer->body()->rows())
        if (row->entry().text == text) {
            // The function returns straight after this click, so the loop never touches the rows
            // of a menu that is closing.
            QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
            // True means only that the menu has closed; callers wait for the effect of the entry
            // themselves.
            return waitFor([&] { return MenuLayer::openIn(window) == nullptr; });
        }
    return false;
}

} // namespace

// Exit code 2 stands for an unknown mode or a window that was never exposed, 3 for a menu entry or
// dialog that did not appear. In both cases no ready line is printed.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    registerAppFonts();
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool dark = argc > 2 && QByteArray(argv[2]) == "dark";

    QWidget window;
    window.setWindowTitle(QStringLiteral("Pieces probe"));
    // The theme must be installed before the background colour is read from the window below.
    ThemeScope::install(&window, buildAppTheme(dark, false));
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, paletteBackground(&window));
    window.setPalette(palette);
    auto *provider = new texts::TranslationProvider(&window);
    QWidget *host = nullptr;
    // The builder hands the content widget out through host, which the code below uses as a
    // parent, so it must have run by then. The reference stays valid because host lives until main
    // returns.
    provider->setContentBuilder([&host](const texts::Translations &) { return host = new QWidget; });
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(provider);

    AppCardMenuInputs inputs;
    inputs.card.id = QStringLiteral("com.pocket.plan");
    inputs.card.name = QStringLiteral("Pocket Plan");
    inputs.marketCode = QStringLiteral("gp-de");
    auto *card = new AppCardMenu(inputs, {}, new QLabel(QStringLiteral("Pocket Plan — Budget")));
    if (mode != QLatin1String("picker")) {
        auto *hostColumn = new QVBoxLayout(host);
        hostColumn->addWidget(card);
        hostColumn->addStretch();
    } else {
        // Without a layout the card has no parent to delete it. Only the copy and store branches
        // use the pointer afterwards.
        delete card;
    }
    window.resize(900, 700);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 2;

    if (mode == QLatin1String("copy")) {
        if (!pickFromCardMenu(&window, card, QStringLiteral("Copy link")))
            return 3;
        // The entry runs once the menu's answer arrives, a turn after the menu closed.
        const QString link = *cardStorePageLink(inputs.card, inputs.marketCode);
        // The result is not checked: after a timeout the line reports whatever the clipboard
        // holds, and the reader sees the difference.
        waitFor([&] { return QGuiApplication::clipboard()->text() == link; });
        say(QStringLiteral("copied ") + QGuiApplication::clipboard()->text());
    } else if (mode == QLatin1String("store")) {
        std::optional<bool> opened;
        // Copied before the replacement, which calls it; going through urlOpener() again would
        // make the new opener call itself.
        const UrlOpener real = urlOpener();
        // Stores the real opener's result for the wait below and passes the same value back to the
        // caller.
        urlOpener() = [&](const QUrl &url) { return *(opened = real(url)); };
        if (!pickFromCardMenu(&window, card, QStringLiteral("Open in Google Play")))
            return 3;
        waitFor([&] { return opened.has_value(); });
        // If no call came in time, this prints 0, the same as a failed opening.
        say(QStringLiteral("opened %1").arg(opened.value_or(false) ? 1 : 0));
    } else if (mode == QLatin1String("picker")) {
        QStringList codes = {QStringLiteral("us"), QStringLiteral("gb"), QStringLiteral("de")};
        // The answer is not used, as the picker is meant to stay open.
        pickStoreMarkets(host, std::move(codes), QStringLiteral("Countries of Pocket Plan"));
        DialogLayer *layer = nullptr;
        if (!waitFor([&] { return (layer = DialogLayer::openIn(&window)) != nullptr; }))
            return 3;
        auto *picker = layer->findChild<StoreMarketPicker *>();
        window.activateWindow();
        QTest::qWaitForWindowActive(&window);
        QTest::qWait(300); // the panel's first frames
        // The panel's rectangle is relative to the window, so the window's position is added;
        // boxOf already gives screen positions. us is the first code and therefore main, so the
        // end of its row carries the main label, while af is not among the chosen codes.
        QJsonObject account{{"panel",
                             QJsonObject{{"x", layer->panelRect().x() + window.geometry().x()},
                                         {"y", layer->panelRect().y() + window.geometry().y()},
                                         {"w", layer->panelRect().width()},
                                         {"h", layer->panelRect().height()}}},
                            {"main", boxOf(picker->rowOf(QStringLiteral("us"))->endWidget())},
                            {"unticked", boxOf(picker->rowOf(QStringLiteral("af")))},
                            {"focused", window.focusWidget() == picker->searchField()}};
        // Compact JSON has no line breaks, so a reader that takes one line gets the whole account.
        say(QStringLiteral("picker ") + QString::fromUtf8(QJsonDocument(account).toJson(QJsonDocument::Compact)));
    } else {
        return 2;
    }

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        // End of input or a read error also quits, so the probe ends when the other side closes
        // the pipe without sending the word.
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0 || QByteArray(buffer, 4) == "quit")
            app.quit();
    });
    QTimer::singleShot(60000, &app, &QApplication::quit); // never outlive a lost test
    return app.exec();
}
