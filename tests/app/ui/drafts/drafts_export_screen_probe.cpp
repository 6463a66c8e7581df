// The drafts export dialog in a real window on the X server the test runs, opened with a
// plan holding a conflict and unchosen, refused and unplaced languages. Prints one line
// when ready: "shown JSON" with the panel's box, or "copied" once the pick was clicked and
// the text copied through the system clipboard; then keeps running until "quit" arrives
// on its standard input, so that the clipboard stays served and the window stays up.
// Usage: drafts_export_screen_probe show|copy appStore|googlePlay|ruStore [dark]
#include "app/core/settings/notice_service.h"
#include "app/core/util/enum_names.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/desktop_opener.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/exchange/drafts_export_dialog.h"
#include "tests/app/ui/drafts/drafts_export_world.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRadioButton>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

using namespace quorvel;

namespace {

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

bool waitFor(const std::function<bool()> &done)
{
    for (int i = 0; i < 1000 && !done(); ++i)
        QTest::qWait(10);
    return done();
}

// The plan of the tests moved to another store: its groups, markets and lines stay.
ChosenExportPlan planOf(EStore store)
{
    ChosenExportPlan plan = test::twoGroupPlan();
    plan.store = store;
    for (LocalizationGroup &group : plan.groups)
        group.store = store;
    return plan;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    registerAppFonts();
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const std::optional<EStore> store = tryEnumFromName<EStore>(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
    const bool dark = argc > 3 && QByteArray(argv[3]) == "dark";
    if (!store)
        return 2;

    QWidget window;
    window.setWindowTitle(QStringLiteral("Drafts export probe"));
    ThemeScope::install(&window, buildAppTheme(dark, false));
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, paletteBackground(&window));
    window.setPalette(palette);
    window.resize(1000, 860);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 2;

    NoticeService notices;
    QStringList told;
    QObject::connect(&notices, &NoticeService::noticeRequested, [&](const Notice &notice) { told << notice.text; });
    DraftsExportServices services{&notices, nullptr, [](const QString &text) { return copyToClipboard(text); }};
    openDraftsExportDialog(&window, planOf(*store), services);
    DialogLayer *layer = nullptr;
    if (!waitFor([&] { return (layer = DialogLayer::openIn(&window)) != nullptr; }))
        return 3;
    QTest::qWait(300); // the panel's first frames

    if (mode == QLatin1String("show")) {
        const QRect panel = layer->panelRect();
        const QPoint at = window.geometry().topLeft();
        const QJsonObject account{
            {"panel",
             QJsonObject{
                 {"x", panel.x() + at.x()}, {"y", panel.y() + at.y()}, {"w", panel.width()}, {"h", panel.height()}}},
            {"options", int(layer->findChildren<QRadioButton *>().size())},
            {"fastlane", layer->findChild<QWidget *>(QStringLiteral("fastlane")) != nullptr}};
        say(QStringLiteral("shown ") + QString::fromUtf8(QJsonDocument(account).toJson(QJsonDocument::Compact)));
    } else if (mode == QLatin1String("copy")) {
        auto *option = layer->findChild<QRadioButton *>(QStringLiteral("pick_1_1"));
        auto *copy = layer->findChild<PillButton *>(QStringLiteral("copyText"));
        if (!option || !copy)
            return 3;
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
        QTest::mouseClick(copy, Qt::LeftButton, {}, copy->rect().center());
        if (!waitFor([&] { return DialogLayer::openIn(&window) == nullptr; }))
            return 4;
        say(QStringLiteral("copied ") + told.join(QLatin1Char('|')));
    } else {
        return 2;
    }

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0 || QByteArray(buffer, 4) == "quit")
            app.quit();
    });
    QTimer::singleShot(60000, &app, &QApplication::quit); // never outlive a lost test
    return app.exec();
}
