// Popup menus: placement as one table, the anchor a button hands over, and real clicks and
// keys on a shown window: a pick gives its value, Escape or a click outside gives nothing,
// entries are built at the click, and nothing waits in a nested event loop.
#include "control_probes.h"

#include "app/ui/controls/app_menu.h"
#include "app/ui/controls/menu_button.h"
#include "app/ui/core/theme_scope.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Each text serves as both the shown line and the value, so a test can compare what a pick returns
// with the text it clicked.
QList<MenuEntry> entriesOf(std::initializer_list<const char *> texts)
{
    QList<MenuEntry> entries;
    for (const char *text : texts)
        entries.append({QString::fromUtf8(text), QString::fromUtf8(text)});
    return entries;
}

// Runs the task to its end without waiting in it: the caller goes on at once.
template <typename T>
std::shared_ptr<std::optional<std::optional<T>>> collect(QCoro::Task<std::optional<T>> task)
{
    // Two levels of optional keep two facts apart. The outer one is empty while the task still
    // runs; the inner one is empty when it ended without a pick. After Escape the outer has a
    // value and the inner has none.
    auto out = std::make_shared<std::optional<std::optional<T>>>();
    // The task and the result are parameters, not captures. Parameters move into the coroutine's
    // own frame, while captures would die with this temporary lambda at the end of the statement,
    // before the menu answers. A QCoro task starts at once and goes on after its handle is
    // dropped.
    [](QCoro::Task<std::optional<T>> inner,
       std::shared_ptr<std::optional<std::optional<T>>> into) -> QCoro::Task<void> {
        *into = co_await std::move(inner);
    }(std::move(task), out);
    // Shared with the coroutine, so its late write has somewhere to go even when the caller has
    // already let go of the result.
    return out;
}

} // namespace

// The numbers use a gap of 4 to the anchor and a margin of 8 to the view. Below: 100 + 32 + 4 =
// 136. Right to left: 200 - 180 = 20. Above: 650 - 4 - 200 = 446. Pushed up: 700 - 8 - 600 = 92.
// An anchor without a size gets no gap, and x is held to 1000 - 8 - 180 = 812.
TEST(MenuPlacement, PlacesBelowAboveAndInsideTheView)
{
    const QSize view(1000, 700);
    const struct
    {
        const char *name;
        QRect anchor;
        QSize menu;
        QMargins insets;
        Qt::LayoutDirection direction;
        QRect expected;
    } cases[] = {
        {"below the anchor",
         QRect(QPoint(100, 100), QPoint(199, 131)),
         {180, 200},
         {},
         Qt::LeftToRight,
         QRect(100, 136, 180, 200)},
        {"right to left ends at the anchor's right",
         QRect(QPoint(100, 100), QPoint(199, 131)),
         {180, 200},
         {},
         Qt::RightToLeft,
         QRect(20, 136, 180, 200)},
        {"no room below goes above",
         QRect(100, 650, 100, 32),
         {180, 200},
         {},
         Qt::LeftToRight,
         QRect(100, 446, 180, 200)},
        {"no room either way stays below, pushed up",
         QRect(100, 150, 100, 32),
         {180, 600},
         {},
         Qt::LeftToRight,
         QRect(100, 92, 180, 600)},
        {"a pointer position has no gap; pushed in from the right",
         QRect(990, 300, 0, 0),
         {180, 200},
         {},
         Qt::LeftToRight,
         QRect(812, 300, 180, 200)},
        {"insets count as outside the view",
         QRect(100, 600, 100, 32),
         {180, 300},
         QMargins(0, 40, 0, 24),
         Qt::LeftToRight,
         QRect(100, 296, 180, 300)},
        {"taller than the view is cut to it",
         QRect(100, 600, 100, 32),
         {180, 900},
         {},
         Qt::LeftToRight,
         QRect(100, 8, 180, 684)},
    };
    for (const auto &c : cases) {
        // The insets narrow the view before the margin applies: with 24 at the bottom a menu must
        // end by 668, and 636 + 300 does not, so that case goes above to 600 - 4 - 300 = 296.
        const QRect placed = placeMenu({view, c.insets, c.anchor, c.menu, c.direction});
        EXPECT_EQ(placed, c.expected) << c.name;
    }
    // Margins of 8 on both sides leave 984 of the width, and the insets of 40 and 24 leave 620 of
    // the height.
    EXPECT_EQ(menuSizeLimit(view, QMargins(0, 40, 0, 24)), QSize(984, 620));
}

TEST(MenuButton, HandsItsBoxAsDistancesFromTheOverlayEdges)
{
    ThemedWindow window(true, false);
    auto *button = new MenuButton(
        new QLabel(QStringLiteral("Store")), [] { return entriesOf({"a"}); }, [](const QVariant &) {}, {}, QString(),
        window.widget());
    button->setGeometry(300, 40, 120, 32);
    // Distances to the right and bottom edges need the final size of the window, which is not
    // known yet.
    EXPECT_FALSE(button->menuAnchor()) << "no anchor before the window is laid out";
    ASSERT_TRUE(window.show(QSize(1000, 700)));
    // Left and top are the button's position; right is 1000 - 300 - 120 = 580 and bottom is 700 -
    // 40 - 32 = 628. An empty anchor would also fail the comparison.
    EXPECT_EQ(button->menuAnchor(), (MenuAnchor{300, 40, 580, 628}));
}

// A button drawing its mark asks for the size and draws the pixels of one holding a label
// of that text, at its own size and fixed narrower, in either theme and after a switch of
// theme; accessibility names it by the mark.
TEST(MenuButton, DrawsItsMarkAsALabelOfItWould)
{
    const QString dots = QStringLiteral("\u22EF");
    for (const bool dark : {true, false})
        for (const int fixedWidth : {0, 32}) {
            SCOPED_TRACE(std::string(dark ? "dark" : "light") + (fixedWidth ? ", 32 wide" : ", own width"));
            ThemedWindow window(dark, false);
            const auto noEntries = [] { return entriesOf({"a"}); };
            auto *labelled = new MenuButton(
                new QLabel(dots), noEntries, [](const QVariant &) {}, {}, QString(), window.widget());
            // No content widget is passed, so the mark set below is all that this button can
            // measure and draw.
            auto *marked = new MenuButton(
                nullptr, noEntries, [](const QVariant &) {}, {}, QString(), window.widget());
            marked->setMark(dots);
            EXPECT_EQ(marked->accessibleName(), dots);
            EXPECT_EQ(marked->sizeHint(), labelled->sizeHint());
            EXPECT_EQ(marked->minimumSizeHint(), labelled->minimumSizeHint());
            // Both buttons get one size, taken from the labelled one, so the images compared below
            // match pixel for pixel.
            const QSize size(fixedWidth ? fixedWidth : labelled->sizeHint().width(), labelled->sizeHint().height());
            labelled->setGeometry(QRect(QPoint(10, 10), size));
            marked->setGeometry(QRect(QPoint(10, 60), size));
            ASSERT_TRUE(window.show(QSize(120, 110)));
            // Both buttons are cut from a single grab, so they are compared in the same state of
            // the theme. It can be called again and again, which the wait after the switch relies
            // on.
            const auto sameDrawing = [&] {
                const QImage shot = window.grab();
                const QImage a = shot.copy(labelled->geometry());
                const QImage b = shot.copy(marked->geometry());
                const QRgb ground = a.pixel(0, 0);
                bool inked = false;
                for (int y = 0; y < a.height(); ++y)
                    for (int x = 0; x < a.width(); ++x) {
                        if (a.pixel(x, y) != b.pixel(x, y))
                            return false;
                        // Two blank buttons would be equal as well. At least one pixel must differ
                        // clearly from the corner's ground, or the comparison does not count.
                        inked = inked || !nearColour(a.pixel(x, y), ground, 40);
                    }
                return inked;
            };
            EXPECT_TRUE(sameDrawing());
            // Turns to the opposite theme under buttons that have already been drawn, so colours
            // kept from the first paint would show up.
            ThemeScope::install(window.widget(), buildAppTheme(!dark, false));
            QPalette ground = window.widget()->palette();
            // Read after the new theme is installed, so the page under both buttons takes the new
            // background too.
            ground.setColor(QPalette::Window, paletteBackground(window.widget()));
            window.widget()->setPalette(ground);
            // The repaint may come later through the event loop, so the drawing is grabbed anew
            // until it matches.
            EXPECT_TRUE(spinUntil(sameDrawing)) << "after the theme switched";
        }
}

// A button's mark asks for the size a label of it asks for after its font or its mark
// changes, not the size it first measured.
TEST(MenuButton, AsksForItsMarksSizeAnewWhenItsFontOrMarkChanges)
{
    ThemedWindow window(true, false);
    const auto noEntries = [] { return entriesOf({"a"}); };
    auto *label = new QLabel(QStringLiteral("\u22EF"));
    auto *labelled = new MenuButton(
        label, noEntries, [](const QVariant &) {}, {}, QString(), window.widget());
    auto *marked = new MenuButton(
        nullptr, noEntries, [](const QVariant &) {}, {}, QString(), window.widget());
    marked->setMark(label->text());
    // This first comparison also makes both buttons measure once. Without it, a size kept from the
    // first measuring could not be caught below.
    ASSERT_EQ(marked->sizeHint(), labelled->sizeHint());
    QFont larger = marked->font();
    larger.setPixelSize(30);
    marked->setFont(larger);
    // The label is given the font directly, so the reference does not depend on how a button
    // passes its font on.
    label->setFont(larger);
    EXPECT_EQ(marked->sizeHint(), labelled->sizeHint()) << "in a larger font";
    marked->setMark(QStringLiteral("More actions"));
    label->setText(marked->mark());
    EXPECT_EQ(marked->sizeHint(), labelled->sizeHint()) << "a longer mark";
    // Equality alone would pass if neither hint had grown; the longer text at 30 pixels must
    // really take more width.
    EXPECT_GT(marked->sizeHint().width(), 60);
}

TEST(AppMenu, PickByClickOrKeysGivesTheValueWithoutANestedLoop)
{
    // A nested event loop would raise this level. It is noted before any menu opens and compared
    // once the call has returned.
    const int loopLevel = QThread::currentThread()->loopLevel();
    for (const bool byKeys : {false, true}) {
        ThemedWindow window(false, true);
        ASSERT_TRUE(window.show(QSize(600, 400)));
        // The anchor holds distances from the window's edges: in 600 by 400 it is a box 600 - 40 -
        // 460 = 100 wide and 400 - 40 - 328 = 32 high.
        auto result = collect(
            showMenuAt(window.widget(), entriesOf({"Apps", "Keywords", "Markets"}), MenuAnchor{40, 40, 460, 328}));
        // showMenuAt came back at once, with the menu open.
        EXPECT_EQ(QThread::currentThread()->loopLevel(), loopLevel);
        MenuLayer *menu = MenuLayer::openIn(window.widget());
        ASSERT_NE(menu, nullptr);
        // The outer optional is still empty: the menu is open and its task waits for a pick.
        EXPECT_FALSE(result->has_value());
        // 40 + 32 + 4 = 76.
        EXPECT_EQ(menu->menuRect().topLeft(), QPoint(40, 76)) << "4 below the anchor";
        EXPECT_GE(menu->menuRect().width(), 112);
        // The menu takes the light glass theme of its opener.
        EXPECT_EQ(themeOf(menu->body()), themeOf(window.widget()));
        MenuEntryRow *keywords = menu->body()->rows().at(1);
        if (byKeys) {
            // The first Down lands on the first entry and the second on "Keywords". The focused
            // widget is asked for anew each time, because the keys move the focus from row to row.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            ASSERT_EQ(QApplication::focusWidget(), keywords);
            QTest::keyClick(keywords, Qt::Key_Return);
        } else {
            QTest::mouseClick(keywords, Qt::LeftButton, {}, keywords->rect().center());
        }
        ASSERT_TRUE(spinUntil([&] { return result->has_value(); }));
        // The first star opens the shared pointer and the second the outer optional, leaving the
        // inner one to compare, so a menu closed without a pick fails here.
        EXPECT_EQ(**result, QVariant(QStringLiteral("Keywords"))) << (byKeys ? "keys" : "click");
        // The answer may arrive before the layer is gone, so closing is waited for separately.
        EXPECT_TRUE(spinUntil([&] { return !MenuLayer::openIn(window.widget()); }));
    }
}

TEST(AppMenu, EscapeOrAClickOutsideGivesNothing)
{
    for (const bool escape : {true, false}) {
        ThemedWindow window(true, false);
        ASSERT_TRUE(window.show(QSize(600, 400)));
        // The same anchor as in the pick test, so the menu opens near the top left and leaves the
        // far corner free for the click outside.
        auto result = collect(showMenuAt(window.widget(), entriesOf({"One", "Two"}), MenuAnchor{40, 40, 460, 328}));
        MenuLayer *menu = MenuLayer::openIn(window.widget());
        ASSERT_NE(menu, nullptr);
        if (escape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(500, 350));
        ASSERT_TRUE(spinUntil([&] { return result->has_value(); }));
        // The task has ended, yet its inner value is empty: dismissed, not still waiting.
        EXPECT_FALSE(result->value().has_value()) << (escape ? "escape" : "click outside");
    }
}

TEST(AppMenu, WithoutEntriesShowsNothing)
{
    ThemedWindow window(true, false);
    ASSERT_TRUE(window.show(QSize(400, 300)));
    // The task still has to finish on its own, or a caller waiting for an answer would hang with
    // no menu to close.
    auto result = collect(showMenuAt(window.widget(), {}, MenuAnchor{40, 40, 260, 228}));
    EXPECT_EQ(MenuLayer::openIn(window.widget()), nullptr);
    ASSERT_TRUE(spinUntil([&] { return result->has_value(); }));
    EXPECT_FALSE(result->value().has_value());
}

TEST(AppMenu, ScrollsTheCurrentEntryIntoTheMiddleAfterTheFirstPaint)
{
    ThemedWindow window(true, false);
    ASSERT_TRUE(window.show(QSize(400, 300)));
    QList<MenuEntry> entries;
    for (int i = 0; i < 40; ++i)
        entries.append({QStringLiteral("Entry %1").arg(i), i});
    // The last entry can't reach the middle because the scroll range ends first; entry 20 has
    // enough lines on both sides.
    for (const int current : {39, 20}) {
        auto result = collect(showMenuAt(window.widget(), entries, MenuAnchor{20, 20, 280, 260},
                                         MenuOptions{.current = QVariant(current), .maxSize = {}}));
        MenuLayer *menu = MenuLayer::openIn(window.widget());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->body()->currentRow(), menu->body()->rows().at(current));
        QScrollBar *bar = menu->body()->scrollArea()->verticalScrollBar();
        // The scrolling comes only after the first paint, so the bar has to be waited for and
        // still reads 0 right after opening.
        ASSERT_TRUE(spinUntil([&] { return bar->value() > 0; })) << current;
        if (current == 39) {
            EXPECT_EQ(bar->value(), bar->maximum()) << "the last entry as far as the range allows";
        } else {
            const QScrollArea *area = menu->body()->scrollArea();
            const MenuEntryRow *row = menu->body()->currentRow();
            // From the row's place in the content to its place in the viewport. The halves are
            // whole numbers, hence the tolerance of 1 below.
            const int middle = row->y() + row->height() / 2 - bar->value();
            EXPECT_NEAR(middle, area->viewport()->height() / 2, 1);
        }
        // Closes this menu before the next round opens one in the same window, so openIn can't
        // find the old one.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_TRUE(spinUntil([&] { return result->has_value(); }));
    }
}

TEST(MenuButton, BuildsEntriesAtTheClickAndCallsOnlyWhileShown)
{
    ThemedWindow window(true, false);
    int builds = 0;
    QStringList chosen;
    auto *button = new MenuButton(
        new QLabel(QStringLiteral("Sort")),
        [&] {
            ++builds;
            return entriesOf({"Name", "Rank"});
        },
        [&](const QVariant &value) { chosen.append(value.toString()); }, {}, QString(), window.widget());
    button->setGeometry(20, 20, 80, 30);
    ASSERT_TRUE(window.show(QSize(500, 400)));
    EXPECT_EQ(builds, 0);

    // Picked: the value reaches the owner.
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    // Checked with no wait in between: the entries are built during the click itself.
    ASSERT_EQ(builds, 1);
    MenuLayer *menu = MenuLayer::openIn(window.widget());
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(menu->body()->rows().at(1), Qt::LeftButton, {}, menu->body()->rows().at(1)->rect().center());
    ASSERT_TRUE(spinUntil([&] { return chosen.size() == 1; }));
    EXPECT_EQ(chosen, QStringList{QStringLiteral("Rank")});

    // Dismissed: nothing.
    ASSERT_TRUE(spinUntil([&] { return !MenuLayer::openIn(window.widget()); }));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    // A second click builds again, so entries are not kept from the time before and may change
    // between two openings.
    ASSERT_EQ(builds, 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // That nothing happens can't be waited for, so the loop runs a little to let a wrong late call
    // arrive.
    QTest::qWait(20);
    EXPECT_EQ(chosen.size(), 1);

    // Removed while open: a pick calls nothing.
    ASSERT_TRUE(spinUntil([&] { return !MenuLayer::openIn(window.widget()); }));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    menu = MenuLayer::openIn(window.widget());
    ASSERT_NE(menu, nullptr);
    // The menu belongs to the window and stays open without its button. The waiting task must
    // notice that the owner is gone before it would call back.
    delete button;
    MenuEntryRow *name = menu->body()->rows().at(0);
    QTest::mouseClick(name, Qt::LeftButton, {}, name->rect().center());
    ASSERT_TRUE(spinUntil([&] { return !MenuLayer::openIn(window.widget()); }));
    QTest::qWait(20);
    // Still only the "Rank" of the first pick, although the menu took this click and closed.
    EXPECT_EQ(chosen.size(), 1);
}

TEST(AppOverlay, AGlassMenuShowsTheFrostedPageBetweenItsRows)
{
    ThemedWindow window(false, true);
    ASSERT_TRUE(window.show(QSize(400, 300)));
    auto result = collect(showMenuAt(window.widget(), entriesOf({"One", "Two"}), MenuAnchor{20, 20, 280, 250}));
    MenuLayer *menu = MenuLayer::openIn(window.widget());
    ASSERT_NE(menu, nullptr);
    // The light page frosted under a light tint: bright, not the black of an unfilled area.
    const QImage shot = window.grab();
    const QRect box = menu->menuRect();
    // Halfway down a menu of two equal rows and 12 in from the right, so clear of the texts.
    const QRgb between = shot.pixel(box.right() - 12, box.center().y());
    EXPECT_GT(qGray(between), 200) << colourText(between).toStdString();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // Waiting for the answer lets the task end while its window still exists.
    ASSERT_TRUE(spinUntil([&] { return result->has_value(); }));
}

TEST(AppOverlay, AMenuIsDrawnInTheWindowAndKeepsAboveLaterPages)
{
    ThemedWindow window(true, false);
    ASSERT_TRUE(window.show(QSize(400, 300)));
    auto result = collect(showMenuAt(window.widget(), entriesOf({"One", "Two"}), MenuAnchor{20, 20, 280, 250}));
    MenuLayer *menu = MenuLayer::openIn(window.widget());
    ASSERT_NE(menu, nullptr);
    // A page added after the menu opened still lies under it.
    auto *page = new QWidget(window.widget());
    page->setGeometry(0, 0, 400, 300);
    // A child made after its parent was shown stays hidden until it is shown itself.
    page->show();
    EXPECT_EQ(window.widget()->childAt(menu->menuRect().center()) == page, false);
    // The window's own grab shows the menu panel's border, not the page background.
    const QImage shot = window.grab();
    const QRect box = menu->menuRect();
    // The leftmost pixel column of the panel at half height, where its border runs.
    const QRgb border = shot.pixel(box.left(), box.center().y());
    EXPECT_FALSE(nearColour(border, paletteBackground(window.widget()).rgba(), 8)) << colourText(border).toStdString();
    // Twenty to the left of the panel the page has to be untouched, so the menu's layer does not
    // tint what lies beside it.
    EXPECT_TRUE(nearColour(shot.pixel(box.left() - 20, box.center().y()), paletteBackground(window.widget()).rgba()));
    saveShot(window.grab(), QStringLiteral("menu_open"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return result->has_value(); }));
}
