/*
 * Checks that a list of entries becomes a menu, that running the menu gives back the index of the
 * chosen entry or nothing, and that the app icon renders at several sizes. execTrayMenu blocks
 * until the menu closes, so each test that runs it first queues a timer to act on the open menu.
 */
#include "platform/desktop/tray_menu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace quorvel::desktop;

namespace {

// Each row holds separator, id, title, enabled and checked. The tests address rows by index, so
// inserting or moving one changes their expected numbers.
const QList<TrayMenuEntry> entries{
    {true, {}, {}, true, false}, // separator
    {false, QStringLiteral("open"), QStringLiteral("Open Quorvel"), true, false},
    {false, {}, QStringLiteral("Scanning 3 apps"), true, false}, // no id: greyed
    {false, QStringLiteral("pause"), QStringLiteral("Pause"), false, true}, // disabled, checked
    {false, QStringLiteral("notices"), QStringLiteral("Notices"), true, true},
};

TEST(TrayMenu, EntriesBecomeActions)
{
    std::unique_ptr<QMenu> menu(buildTrayMenu(entries));
    const QList<QAction *> actions = menu->actions();
    ASSERT_EQ(actions.size(), 5);
    EXPECT_TRUE(actions[0]->isSeparator());
    struct Expect
    {
        const char *title;
        bool enabled;
        bool checked;
    };
    const Expect expected[] = {
        {"Open Quorvel", true, false},
        {"Scanning 3 apps", false, false},
        {"Pause", false, true},
        {"Notices", true, true},
    };
    for (int i = 0; i < 4; ++i) {
        QAction *action = actions[i + 1];
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ(action->text(), QString::fromUtf8(expected[i].title));
        EXPECT_EQ(action->isEnabled(), expected[i].enabled);
        EXPECT_EQ(action->isChecked(), expected[i].checked);
        // The action carries its place in the whole list, separator included: Open Quorvel has 1,
        // although it is the first expected title.
        EXPECT_EQ(action->data().toInt(), i + 1);
    }
}

// What a user does: highlight the entry, press Return.
void choose(QMenu *menu, int index)
{
    menu->setActiveAction(menu->actions().at(index));
    QTest::keyClick(menu, Qt::Key_Return);
}

// Runs the menu and lets `pick` act on it once it is open.
std::optional<int> runMenu(const std::function<void(QMenu *)> &pick)
{
    QTimer::singleShot(0, [pick] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu)
            pick(menu);
    });
    return execTrayMenu(entries, QPoint(5, 5));
}

TEST(TrayMenu, ReportsTheChosenEntryOrNone)
{
    EXPECT_EQ(runMenu([](QMenu *m) { choose(m, 4); }), 4);
    EXPECT_EQ(runMenu([](QMenu *m) { choose(m, 1); }), 1);
    EXPECT_EQ(runMenu([](QMenu *m) { m->close(); }), std::nullopt);
    // Greyed entries cannot be chosen: the menu stays open until dismissed.
    EXPECT_EQ(runMenu([](QMenu *m) {
                  // Were a greyed entry accepted, the menu would close and return 2 or 3. As
                  // neither is, it is still open, and closing it gives nullopt.
                  choose(m, 2);
                  choose(m, 3);
                  if (m->isVisible())
                      m->close();
              }),
              std::nullopt);
}

TEST(TrayMenu, EmptyMenuIsDismissed)
{
    QTimer::singleShot(0, [] {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    });
    EXPECT_EQ(execTrayMenu({}, QPoint(1, 1)), std::nullopt);
}

} // namespace

#include "platform/desktop/app_icon.h"

namespace {

TEST(AppIcon, RendersAtTheSizesTraysAndNoticesAsk)
{
    const QIcon icon = appIcon();
    ASSERT_FALSE(icon.isNull());
    // The sampled point scales with the size: (8, 2) for 16, (64, 16) for 128. The corner may be
    // partly covered, so it needs only to be about half see-through or more.
    for (int size : {16, 22, 24, 32, 48, 128}) {
        SCOPED_TRACE(size);
        const QImage image = icon.pixmap(size, size).toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), size);
        // The badge is opaque in its middle and its corners are see-through.
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 8)), 255);
        EXPECT_LT(qAlpha(image.pixel(0, 0)), 128);
    }
}

} // namespace
