// An open app's page offscreen over the real services and a real database file, driven
// with QTest input: the tabs and the header, the add popover and its closing, adding
// phrases (read back by sqlite3), the empty page, and the detail panel and the toolbar
// following the page's width.
#include "app/core/settings/notice_service.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/filters_button.h"
#include "app/ui/glass/surface_panel.h"
#include "app/ui/keywords/keyword_detail_panel.h"
#include "app/ui/keywords/keyword_table_view.h"
#include "app/ui/marks/empty_states.h"
#include "app/ui/workspace/add_popover.h"
#include "app/ui/workspace/keyword_add_line.h"
#include "app/ui/workspace/keywords_page.h"
#include "app/ui/workspace/workspace_header.h"
#include "app/ui/workspace/workspace_scan_control.h"
#include "app/ui/workspace/workspace_page.h"
#include "tests/app/keywords/workspace/workspace_world.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/workspace/page_world.h"

#include <QApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace std::chrono_literals;

namespace {

// One app's page in a window, laid out at the widths a test asks for.
struct Page : test::PageWorld
{
    static void click(QWidget *widget) { test::clickCentre(widget); }
    // The page as laid out at a width, the height kept.
    void resizePage(int width)
    {
        // Posted layout work is done before this returns, so callers can read geometry straight
        // after. A widget that is rebuilt on a width change may need one more pass, as in the
        // detail panel test below.
        window.widget()->resize(width, window.widget()->height());
        QCoreApplication::processEvents();
    }
};

// Two markets are tracked and one of them has a keyword, so the page opens full and on all
// markets, which gives the chip checks at the end a state to switch away from.
TEST(WorkspacePage, OpensOnKeywordsWithTheOtherTabsDisabledAndSaid)
{
    Page p;
    const TrackedApp app = p.w.addApp("a", {"us", "de"});
    p.w.track("a", "us", {"chess"});
    ASSERT_TRUE(p.open(app, QSize(1200, 700)));
    WorkspaceHeader *header = p.page->header();
    EXPECT_EQ(p.controller->tab.value(), EWorkspaceTab::keywords);
    EXPECT_EQ(p.page->tabStack()->currentWidget(), p.keywords());
    // Compared as a list, so the order of the tabs counts as much as which ones are there.
    const QList<EWorkspaceTab> expected = {EWorkspaceTab::overview, EWorkspaceTab::keywords, EWorkspaceTab::rivals,
                                           EWorkspaceTab::listing, EWorkspaceTab::drafts};
    EXPECT_EQ(header->shownTabs(), expected); // no chart source: no charts tab
    // Each entry here goes through the whole loop below: the tab is disabled, carries this
    // tooltip, ignores a click and has no page built. A tab that gets its page must leave this
    // map.
    const std::map<EWorkspaceTab, QString> tooltips = {
        {EWorkspaceTab::overview, "The app's overview is not in this version yet"},
    };
    for (const auto &[tab, tip] : tooltips) {
        SegmentTab *button = header->tabButton(tab);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->isEnabled()) << enumName(tab).toStdString();
        EXPECT_EQ(button->toolTip(), tip);
        p.click(button); // a disabled tab does nothing
        EXPECT_EQ(p.controller->tab.value(), EWorkspaceTab::keywords);
        EXPECT_EQ(p.page->tabPage(tab), nullptr); // never shown: never built
    }
    EXPECT_TRUE(header->tabButton(EWorkspaceTab::keywords)->isSelected());
    EXPECT_TRUE(header->tabButton(EWorkspaceTab::listing)->isEnabled()) << "the listing tab has its page";
    EXPECT_TRUE(header->tabButton(EWorkspaceTab::rivals)->isEnabled()) << "the competitors tab has its page";
    // No scan of the app is under way: the control offers to start one.
    ASSERT_NE(header->scanControl()->scanNowButton(), nullptr);
    EXPECT_TRUE(header->scanControl()->scanNowButton()->isEnabled());
    EXPECT_EQ(header->scanControl()->scanNowButton()->label(), "Scan now");
    EXPECT_EQ(header->titleLabel()->text(), "App a");
    EXPECT_EQ(header->titleLabel()->toolTip(), "App a\nApp Store");

    // The market chips: all markets on the keywords tab, then one market.
    ASSERT_TRUE(header->allMarketsChip());
    EXPECT_TRUE(header->allMarketsChip()->isSelected());
    p.click(header->marketChip("de"));
    // Picking a market has to move two values, the market's code and the all markets flag. The
    // chips are then read separately, since exactly one of the two may look selected.
    EXPECT_EQ(p.controller->marketCode.value(), "de");
    EXPECT_FALSE(p.controller->allMarkets.value());
    EXPECT_TRUE(header->marketChip("de")->isSelected());
    EXPECT_FALSE(header->allMarketsChip()->isSelected());
}

// The counts are checked twice: once as the page opens, then again after one more keyword is
// tracked behind the open page, to show that the chips follow the data and are not filled just
// once.
TEST(WorkspacePage, MarketChipsCountEachMarketsKeywordsAndShowTheirLabelsWhole)
{
    Page p;
    // "gb" gets no keywords on purpose, so that a chip with a count of 0 is covered too.
    const TrackedApp app = p.w.addApp("a", {"us", "de", "gb"});
    p.w.track("a", "us", {"chess", "checkers", "go"});
    p.w.track("a", "de", {"schach"});
    ASSERT_TRUE(p.open(app, QSize(1200, 700)));
    ASSERT_TRUE(p.settle());
    WorkspaceHeader *header = p.page->header();
    // A picture for people to look at; no check below reads it.
    test::saveShot(header->grab().toImage(), "workspace_header_markets");
    struct Case
    {
        QString code; // empty: all countries
        QString label;
        int count;
    };
    // The total is the sum over the markets: 3 + 1 + 0 = 4. Each flag is a pair of regional
    // indicator letters, followed by two spaces and the country's code.
    const std::vector<Case> cases = {
        {QString(), "All countries", 4},
        {"us", QString::fromUtf8("\U0001F1FA\U0001F1F8") + "  US", 3},
        {"de", QString::fromUtf8("\U0001F1E9\U0001F1EA") + "  DE", 1},
        {"gb", QString::fromUtf8("\U0001F1EC\U0001F1E7") + "  GB", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        MarketChip *chip = c.code.isEmpty() ? header->allMarketsChip() : header->marketChip(c.code);
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->label(), c.label);
        // The equality works in both directions: a chip stretched wider than its hint fails as
        // well as one squeezed below it.
        EXPECT_EQ(chip->count(), c.count);
        // Laid out at the width its label and count need: nothing is cut.
        EXPECT_EQ(chip->width(), chip->sizeHint().width());
        EXPECT_TRUE(chip->isVisible());
    }
    // A keyword more in Germany: its chip and the total follow.
    p.w.track("a", "de", {"dame"});
    ASSERT_TRUE(p.settle());
    // The chip follows the change with a delay, so its count is waited for; the total is read
    // right after and must already have moved with it, from 4 to 5.
    ASSERT_TRUE(test::spinUntil([&] { return header->marketChip("de")->count() == 2; }));
    EXPECT_EQ(header->allMarketsChip()->count(), 5);
    // The hint is asked for again because it depends on the count; a chip that kept its old width
    // after a count change would fail here.
    EXPECT_EQ(header->marketChip("de")->width(), header->marketChip("de")->sizeHint().width());
}

// One popover is taken through a chain of openings and closings. After every step the popover, its
// button's selected look and, when it is open, the focus and the position are checked together.
TEST(WorkspacePage, AddPopoverOpensFocusedAndClosesByEscapeOrAPressOutside)
{
    Page p;
    const TrackedApp app = p.w.addApp("a", {"us"});
    p.w.track("a", "us", {"chess"});
    ASSERT_TRUE(p.open(app, QSize(1200, 700)));
    ASSERT_EQ(p.keywords()->layoutShown(), KeywordsPage::Layout::full);
    AddPopover *popover = p.keywords()->addPopover();
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->button()->text(), "Add");

    struct Step
    {
        const char *what;
        std::function<void()> act;
        bool open;
    };
    // The order matters: each step starts from the state the one before it left, so the same click
    // on the button opens in one step and closes in another. Escape is sent to the window and not
    // to the field, so it takes the route a real key press takes through the window to whatever
    // has the focus.
    const Step steps[] = {
        {"button opens", [&] { p.click(popover->button()); }, true},
        {"press inside stays", [&] { p.click(popover->dropDown()); }, true},
        {"button closes", [&] { p.click(popover->button()); }, false},
        {"button opens again", [&] { p.click(popover->button()); }, true},
        {"Escape closes", [&] { QTest::keyClick(p.window.widget()->windowHandle(), Qt::Key_Escape); }, false},
        {"button opens a third time", [&] { p.click(popover->button()); }, true},
        {"Escape closes under a notice",
         [&] {
             // The window's widget owns the notice, and nothing takes it down, so it also stands
             // during the last two steps. It is made after the popover opened: if Escape reached
             // just the newest overlay, the popover would stay open here.
             auto *notice = new OverlayLayer(p.window.widget(), OverlayLayer::Kind::passive); // as a notice is
             notice->setGeometry(10, 600, 200, 40);
             notice->show();
             QTest::keyClick(p.window.widget()->windowHandle(), Qt::Key_Escape);
         },
         false},
        {"button opens a fourth time", [&] { p.click(popover->button()); }, true},
        {"press outside closes", [&] { p.click(p.page->header()->titleLabel()); }, false},
    };
    for (const Step &step : steps) {
        step.act();
        QCoreApplication::processEvents();
        EXPECT_EQ(popover->isOpen(), step.open) << step.what;
        EXPECT_EQ(popover->button()->isSelected(), step.open) << step.what;
        if (step.open) {
            auto *line = qobject_cast<KeywordAddLine *>(popover->content());
            ASSERT_NE(line, nullptr);
            // This holds after the press inside as well: a click on the popover's own surface must
            // not take the focus from the field.
            EXPECT_TRUE(line->field()->hasFocus()) << step.what;
            // Its top right corner 6 below the button's bottom right.
            const QPoint buttonCorner =
                popover->button()->mapTo(p.window.widget(), popover->button()->rect().bottomRight());
            // geometry() is relative to the parent while the button's corner is mapped to the
            // window's widget, so the two compare only as long as the drop down is a direct child
            // of that widget.
            const QRect drop = popover->dropDown()->geometry();
            EXPECT_EQ(drop.right(), buttonCorner.x()) << step.what;
            // QRect::bottom() is the last row inside the rectangle, hence the + 1. With a button
            // whose last row is 99 and a gap of 6, the drop down starts at row 106.
            EXPECT_EQ(drop.top(), buttonCorner.y() + 1 + AddPopover::dropGap) << step.what;
            EXPECT_EQ(drop.width(), 620);
        }
    }
}

// Follows the same two phrases through three adds: new in one market, already there, then spread
// to all five markets. The notice and the rows in the file are checked against each other each
// time.
TEST(WorkspacePage, TypedPhrasesAreStoredOnceAndTheNoticesSaySo)
{
    Page p;
    const TrackedApp app = p.w.addApp("a", {"us", "gb", "au", "de", "fr"});
    p.w.track("a", "us", {"chess"});
    ASSERT_TRUE(p.open(app, QSize(1200, 700)));
    // The page opens on all markets; picking one makes it the add line's target, so the first add
    // writes rows for "us" alone.
    p.click(p.page->header()->marketChip("us"));
    const QString file = p.w.databaseFile();
    // Opens the popover when it is closed, types into its line and presses Return, then returns
    // that line. An open popover is left as it is, since a click on the button would close it and
    // lose a target choice made on the line.
    const auto typeAndAdd = [&](const QString &text) {
        AddPopover *popover = p.keywords()->addPopover();
        if (!popover->isOpen())
            p.click(popover->button());
        auto *line = qobject_cast<KeywordAddLine *>(popover->content());
        EXPECT_TRUE(line && line->field()->hasFocus());
        // The add runs asynchronously, and a new notice is the sign that it has ended. The count
        // is taken before the typing so that a notice from an earlier add can't be mistaken for
        // this one.
        const int before = int(p.notices.size());
        QTest::keyClicks(line->field(), text);
        QTest::keyClick(line->field(), Qt::Key_Return);
        EXPECT_TRUE(test::spinUntil([&] { return p.notices.size() > before; }));
        EXPECT_TRUE(line->field()->text().isEmpty());
        return line;
    };
    typeAndAdd("recipe book, grocery list");
    EXPECT_EQ(p.notices.last().text, "Added: 2. Scan to measure them.");
    // "chess" was tracked by the setup and not typed, so it is left out. The sorting gives the
    // rows a fixed order, and sqlite3 prints them with | between the columns.
    const QString rows = "SELECT market_code, phrase, origin, proof, muted FROM d_b_keyword_items "
                         "WHERE phrase <> 'chess' ORDER BY phrase";
    EXPECT_EQ(test::sqliteOf(file, rows), "us|grocery list|typed|unchecked|0\nus|recipe book|typed|unchecked|0");

    typeAndAdd("recipe book, grocery list");
    EXPECT_EQ(p.notices.last().text, "These keywords are tracked already.");
    // "chess" and the two phrases of the first add: 1 + 2 = 3, so the second add wrote no row.
    EXPECT_EQ(test::sqliteOf(file, "SELECT count(*) FROM d_b_keyword_items"), "3");

    // "All countries · 5": the other four markets get them.
    KeywordAddLine *line = qobject_cast<KeywordAddLine *>(p.keywords()->addPopover()->content());
    ASSERT_NE(line->targetButton(), nullptr);
    EXPECT_EQ(line->targetButton()->text(), QString::fromUtf8("\xF0\x9F\x87\xBA\xF0\x9F\x87\xB8  United States"));
    // Set on the line in the popover that is still open, which the next typeAndAdd then uses
    // without reopening.
    line->setTargetChoice(KeywordTargetChoice::all);
    EXPECT_EQ(line->targetButton()->text(), "All 5 countries");
    typeAndAdd("recipe book, grocery list");
    // Two phrases in five markets make 10 pairs; the 2 in "us" exist already, so 8 are new and the
    // notice counts just those.
    EXPECT_EQ(p.notices.last().text, "Added: 8. Scan to measure them.");
    // The inner query drops repeats and sorts, so the markets come back as one string that can be
    // compared whole.
    EXPECT_EQ(test::sqliteOf(file,
                             "SELECT group_concat(market_code, ',') FROM (SELECT DISTINCT market_code FROM "
                             "d_b_keyword_items WHERE phrase = 'recipe book' ORDER BY market_code)"),
              "au,de,fr,gb,us");
    EXPECT_EQ(test::sqliteOf(file, "PRAGMA integrity_check"), "ok");

    // Spaces alone add nothing and keep the text.
    QTest::keyClicks(line->field(), "   ");
    QTest::keyClick(line->field(), Qt::Key_Return);
    EXPECT_EQ(line->field()->text(), "   ");
}

// The page's add service is replaced by one that fails every time, so what happens to the typed
// text can be checked without having to break a real database.
TEST(WorkspacePage, AFailedAddPutsTheTextBackWhileTheFieldIsEmpty)
{
    Page p;
    const TrackedApp app = p.w.addApp("a", {"us"});
    p.w.track("a", "us", {"chess"});
    // Empty during the first add and filled before the second; the replaced service reads it at
    // the moment it is called, so one lambda serves both halves of the test.
    std::shared_ptr<QString> typedMeanwhile = std::make_shared<QString>();
    // Captured by reference below because the service has to be handed over while the page opens,
    // before any add line exists. It is set once the popover is open.
    KeywordAddLine *line = nullptr;
    ASSERT_TRUE(p.open(app, QSize(1200, 700), [&](KeywordsPageServices &services) {
        services.add = [&line, typedMeanwhile](QString, QStringList, QStringList, bool) -> QCoro::Task<int> {
            if (!typedMeanwhile->isEmpty() && line)
                line->field()->setText(*typedMeanwhile);
            // Setting the field's text just before the throw stands for a user who typed on while
            // the add was under way.
            throw std::runtime_error("The keywords could not be written: the disk is full");
            // Never reached, yet needed: co_return is what makes the lambda a coroutine. The
            // exception is then kept in the Task and rethrown where it is awaited, instead of
            // leaving the call itself.
            co_return 0;
        };
    }));
    p.click(p.keywords()->addPopover()->button());
    line = qobject_cast<KeywordAddLine *>(p.keywords()->addPopover()->content());
    ASSERT_NE(line, nullptr);
    QTest::keyClicks(line->field(), "recipe book");
    QTest::keyClick(line->field(), Qt::Key_Return);
    ASSERT_TRUE(test::spinUntil([&] { return !p.notices.isEmpty(); }));
    EXPECT_EQ(p.notices.last().kind, NoticeKind::error);
    // The field was empty when the failure came back, so the phrase returns for another try.
    EXPECT_EQ(line->field()->text(), "recipe book");

    // Typed over while the add ran: the new text stays.
    line->field()->clear();
    *typedMeanwhile = "grocery list";
    QTest::keyClicks(line->field(), "recipe book");
    // This time the add goes through the button; the first one used Return.
    p.click(line->addButton());
    // Both failures must be told, one notice each, so the second add has ended when there are two.
    ASSERT_TRUE(test::spinUntil([&] { return p.notices.size() == 2; }));
    EXPECT_EQ(line->field()->text(), "grocery list");
}

// Starts with no keywords at all, goes from all markets to one, then adds from the empty page and
// waits for the page to change its layout around the user.
TEST(WorkspacePage, AnEmptyAppShowsTheAddLineOverNoKeywordsAndTurnsFullOnAnAdd)
{
    Page p;
    const TrackedApp app = p.w.addApp("a", {"us", "de"});
    ASSERT_TRUE(p.open(app, QSize(1200, 700)));
    KeywordsPage *page = p.keywords();
    ASSERT_EQ(page->layoutShown(), KeywordsPage::Layout::empty);
    auto *state = qobject_cast<EmptyState *>(page->emptyState());
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(p.controller->allMarkets.value());
    EXPECT_EQ(state->titleLabel()->property("plainText").toString(), "No keywords yet");
    KeywordAddLine *line = page->addLine();
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->field()->hasFocus()); // no autofocus on the empty page
    // The add line stands over the empty state, which is centred in the rest.
    EXPECT_LT(line->mapTo(page, QPoint(0, line->height())).y(), state->mapTo(page, QPoint(0, 0)).y());
    const QPoint titleCentre = state->titleLabel()->mapTo(page, state->titleLabel()->rect().center());
    // Only the horizontal centre is checked; 2 px of slack absorb the rounding of halves in the
    // centring.
    EXPECT_NEAR(titleCentre.x(), page->column()->geometry().center().x(), 2);

    // One market: the empty country names it.
    p.click(p.page->header()->marketChip("de"));
    // Asked for again after the switch of market instead of reusing the earlier pointer, as the
    // page may have built a new state for the country. The add line is fetched anew below for the
    // same reason.
    auto *country = qobject_cast<EmptyState *>(page->emptyState());
    ASSERT_NE(country, nullptr);
    EXPECT_EQ(country->titleLabel()->property("plainText").toString(), "No keywords in Germany yet");

    line = page->addLine();
    // The empty page does not focus its field by itself, as checked above, so the test does it
    // before typing.
    line->field()->setFocus();
    QTest::keyClicks(line->field(), "rezeptbuch, einkaufsliste");
    QTest::keyClick(line->field(), Qt::Key_Return);
    // The waits follow the chain of effects: the add reports, the data settles, the page turns
    // full, and its popover opens. The table and the popover are not there to be read before that.
    ASSERT_TRUE(test::spinUntil([&] { return !p.notices.isEmpty(); }));
    ASSERT_TRUE(p.settle());
    ASSERT_TRUE(test::spinUntil([&] { return page->layoutShown() == KeywordsPage::Layout::full; }));
    // The full page opens its popover at once, its field focused, and the flag goes off.
    ASSERT_TRUE(test::spinUntil([&] { return page->addPopover() && page->addPopover()->isOpen(); }));
    auto *popped = qobject_cast<KeywordAddLine *>(page->addPopover()->content());
    ASSERT_NE(popped, nullptr);
    EXPECT_TRUE(test::spinUntil([&] { return popped->field()->hasFocus(); }));
    EXPECT_FALSE(page->reopenAdd());
    ASSERT_NE(page->table(), nullptr);
    // Germany is still the picked market and got both phrases, so the table has exactly two
    // entries.
    EXPECT_EQ(page->table()->entries().entries.size(), 2u);
}

// The field's hint tells how phrases are typed, so it stays whole at every width the
// page takes: on the empty page and in the popover, with and without the market choice.
TEST(WorkspacePage, TheAddLinesHintStaysWholeWithItsButtonsInReach)
{
    struct Case
    {
        const char *what;
        QSize window;
        QStringList markets;
        bool tracked; // keywords tracked: the line opens in the popover
    };
    // The empty page is tried at two window sizes because its line follows the page's width, while
    // the popover has a width of its own.
    const QList<Case> cases = {
        {"empty page, wide, one market", QSize(1200, 700), {"us"}, false},
        {"empty page, wide, two markets", QSize(1200, 700), {"us", "de"}, false},
        {"empty page, narrow, two markets", QSize(640, 480), {"us", "de"}, false},
        {"empty page, narrow, one market", QSize(640, 480), {"us"}, false},
        {"popover, two markets", QSize(1200, 700), {"us", "de"}, true},
        {"popover, one market", QSize(1200, 700), {"us"}, true},
    };
    for (const Case &c : cases) {
        // A new world for each case, so that no markets or keywords carry over from the one
        // before.
        Page p;
        const TrackedApp app = p.w.addApp("a", c.markets);
        if (c.tracked)
            p.w.track("a", "us", {"chess"});
        ASSERT_TRUE(p.open(app, c.window)) << c.what;
        KeywordsPage *page = p.keywords();
        // The page's own add line belongs to the empty layout. With keywords tracked the line is
        // taken from the opened popover instead.
        KeywordAddLine *line = page->addLine();
        if (c.tracked) {
            p.click(page->addPopover()->button());
            line = qobject_cast<KeywordAddLine *>(page->addPopover()->content());
        }
        ASSERT_NE(line, nullptr) << c.what;
        QCoreApplication::processEvents();
        const QLineEdit *field = line->field();
        const QMargins margins = field->textMargins();
        // What is left for text: a field 300 wide with margins of 10 on each side leaves 300 - 20
        // - 4 = 276 px, and the hint's measured width must not exceed that.
        const int room = field->width() - margins.left() - margins.right() - 4;
        EXPECT_GE(room, field->fontMetrics().horizontalAdvance(field->placeholderText()))
            << c.what << ": the field is " << field->width() << " px wide";
        // The buttons stay inside the line, clear of the field and of each other.
        const QRect fieldBox = field->geometry();
        // Kept in order from left to right, the target button first when there is one, so that
        // each button can be compared with its neighbour in the loop.
        QList<QWidget *> buttons = {line->addButton()};
        if (line->targetButton())
            buttons.prepend(line->targetButton());
        // The market choice is there exactly when the app has more than one market.
        EXPECT_EQ(line->targetButton() != nullptr, c.markets.size() > 1) << c.what;
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            const QRect box = buttons[i]->geometry();
            EXPECT_TRUE(line->rect().contains(box)) << c.what;
            EXPECT_FALSE(box.intersects(fieldBox)) << c.what;
            // Catches a button that keeps clear of the others only because it was squeezed below
            // what its content needs.
            EXPECT_GE(box.width(), buttons[i]->minimumSizeHint().width()) << c.what;
            if (i > 0)
                EXPECT_FALSE(box.intersects(buttons[i - 1]->geometry())) << c.what;
        }
        // And the line is inside the window, where it can be clicked.
        const QRect onWindow(line->mapTo(p.window.widget(), QPoint(0, 0)), line->size());
        EXPECT_TRUE(p.window.widget()->rect().contains(onWindow)) << c.what;
    }
}

// Checks both sides of two width limits, 900 for the toolbar and 1000 for the detail panel, one
// pixel apart, so that moving either limit by a pixel fails.
TEST(WorkspacePage, DetailPanelAndToolbarFollowThePagesWidth)
{
    Page p;
    const TrackedApp app = p.w.addApp("a", {"us"});
    p.w.track("a", "us", {"chess", "checkers"});
    ASSERT_TRUE(p.open(app, QSize(1200, 700)));
    KeywordsPage *page = p.keywords();
    ASSERT_NE(page->table(), nullptr);

    // The toolbar: compact below 900 (the column's margins are 16 each side).
    struct Width
    {
        int toolbar;
        bool compact;
    };
    for (const Width &c : {Width{899, true}, Width{900, false}}) {
        // The two margins are added back to get the page's width: 931 gives a toolbar of 899, 932
        // one of 900.
        p.resizePage(c.toolbar + 32);
        EXPECT_EQ(page->toolbar()->width(), c.toolbar);
        EXPECT_EQ(page->toolbarCompact(), c.compact) << c.toolbar;
        EXPECT_EQ(page->filtersButton()->isCompact(), c.compact) << c.toolbar;
        EXPECT_EQ(page->addPopover()->button()->text(), c.compact ? QString("+") : QString("Add")) << c.toolbar;
    }

    // A row selected by a click on its line.
    p.resizePage(1200);
    const QList<KeywordTableLine *> lines = page->table()->lines();
    ASSERT_FALSE(lines.isEmpty());
    p.click(lines.first());
    ASSERT_TRUE(p.controller->selectedRow.value());
    ASSERT_NE(page->detailPanel(), nullptr);

    struct Case
    {
        int width;
        bool floats;
        int panelWidth;
    };
    // The first width comes back at the end, so the panel crosses the limit in both directions
    // with the same row selected.
    for (const Case &c : {Case{999, true, 388}, Case{1000, false, 404}, Case{999, true, 388}}) {
        p.resizePage(c.width);
        QCoreApplication::processEvents(); // a panel crossing the width is made again
        ASSERT_EQ(page->width(), c.width);
        // Fetched in every round, because the panel of the round before may be gone once the width
        // has crossed the limit.
        auto *panel = qobject_cast<KeywordDetailPanel *>(page->detailPanel());
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->isFloating(), c.floats) << c.width;
        // The selection has to survive the rebuilding: the new panel shows the row the controller
        // still holds.
        EXPECT_EQ(panel->row().keyword.uid, p.controller->selectedRow.value()->keyword.uid);
        const QRect box = panel->geometry();
        EXPECT_EQ(page->detailFloats(), c.floats) << c.width;
        EXPECT_EQ(box.width(), c.panelWidth) << c.width;
        EXPECT_EQ(box.top(), 16) << c.width;
        // QRect::right() is the last column inside, so the page's last column is width - 1. At
        // 1000 the panel covers columns 580 to 983, and 999 - 983 = 16.
        EXPECT_EQ(page->width() - 1 - box.right(), 16) << c.width;
        EXPECT_EQ(page->height() - 1 - box.bottom(), 16) << c.width;
        const int columnWidth = page->column()->width();
        // Docked at 1000, the column gives up the panel and its margin: 1000 - 404 - 16 = 580, and
        // the table gets 580 - 32 = 548. Floating at 999, the column keeps all 999 and the table
        // 967.
        EXPECT_EQ(columnWidth, c.floats ? c.width : c.width - 404 - 16) << c.width;
        EXPECT_EQ(page->table()->width(), columnWidth - 32) << c.width; // floating leaves the table as it was
        // The panel's border (the light theme draws one) against the surface inside it.
        SurfacePanel *surface = panel->surface();
        const QRect drawn = surface->rect();
        const double middle = drawn.center().y();
        // right() + 0.5 is the middle of the surface's last pixel column, where the border is, and
        // the second sample lies well inside. Half the height keeps both away from the corners.
        const QRgb border = p.window.pixelOf(surface, QPointF(drawn.right() + 0.5, middle));
        const QRgb inside = p.window.pixelOf(surface, QPointF(drawn.right() - 10, middle));
        EXPECT_FALSE(test::nearColour(border, inside, 3)) << c.width << " " << test::colourText(border).toStdString()
                                                          << " " << test::colourText(inside).toStdString();
    }
    // The close button clears the selection and the panel goes.
    p.click(qobject_cast<KeywordDetailPanel *>(page->detailPanel())->piece("close"));
    EXPECT_FALSE(p.controller->selectedRow.value());
    EXPECT_EQ(page->detailPanel(), nullptr);
}

} // namespace

// The line under the page's header, kept across a switch of the window's theme, is drawn
// as on a page opened in the theme switched to.
TEST(WorkspacePage, TheHeadersLineFollowsASwitchOfTheme)
{
    // Takes the middle of the divider's first pixel row, found by its object name, so the colour
    // is what was really drawn and not what the theme says.
    const auto lineColour = [](test::PageWorld &p) {
        const QWidget *line = p.page->findChild<QWidget *>(QStringLiteral("headerDivider"));
        return line ? p.window.pixelOf(line, QPointF(line->width() / 2.0, 0.5)) : QRgb(0);
    };
    // Returns the result instead of asserting, since the fatal gtest macros work only in functions
    // that return void.
    const auto opened = [](test::PageWorld &p) {
        const TrackedApp app = p.w.addApp("a", {"us"});
        p.w.track("a", "us", {"chess"});
        return p.open(app, QSize(1000, 600));
    };
    // The plain round changes one of the two theme flags of the kept page, the glass round changes
    // both at once.
    for (const bool glass : {false, true}) {
        SCOPED_TRACE(glass ? "glass" : "plain");
        test::PageWorld kept(QString(), true, false);
        ASSERT_TRUE(opened(kept));
        // As the root does on a pick: the theme in force at the window changes.
        ThemeScope::install(kept.window.widget(), buildAppTheme(false, glass));
        kept.window.advance(400);
        // Opened with the same flags that were given to buildAppTheme, in a world of its own, so
        // this page has never seen another theme and serves as the reference.
        test::PageWorld made(QString(), false, glass);
        ASSERT_TRUE(opened(made));
        // Advanced by the same amount as the kept window, so both are sampled equally long after
        // their theme came into force.
        made.window.advance(400);
        EXPECT_TRUE(test::nearColour(lineColour(kept), lineColour(made), 2))
            << test::colourText(lineColour(kept)).toStdString() << " where a page opened in this theme draws "
            << test::colourText(lineColour(made)).toStdString();
    }
}
