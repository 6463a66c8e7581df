// The picked-keywords bar and the keyword task banner, each alone in a themed window: the
// bar's wide and narrow forms by the measured labels, a covering scan shown by its mark,
// real clicks on its actions; the banner's line, its stop button and its waiting layout.
#include "app/core/tasks/task_lines.h"
#include "app/ui/core/theme_scope.h"
#include "app/keywords/table/keyword_workspace.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/keywords/keyword_task_strip.h"
#include "app/ui/keywords/page_pill.h"
#include "app/ui/keywords/picked_keywords_bar.h"
#include "app/ui/keywords/task_state_icon.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/marks/placeholders.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/keywords/keyword_page_fixture.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Fills in what the tests below need and leaves the rest at its defaults. The keyword ids matter
// for scans alone: the bar compares them with the picks to see whether a task covers them.
TaskRecord task(const char *id, ETaskKind kind, ETaskState state, QStringList keywordIds = {})
{
    TaskRecord record;
    record.id = id;
    record.kind = kind;
    record.state = state;
    record.app = "Recipe Box";
    record.markets = {"us"};
    record.keywordIds = std::move(keywordIds);
    return record;
}

} // namespace

// Each label costs its measured width plus 48, so 60 counts as 108 and 90 as 138, on top of a
// fixed 220. The sum may equal the bar's width.
TEST(PickedKeywordsBar, LabelsShowWhenTheirMeasuredWidthsFit)
{
    // 220 + 108 + 118 + 128 + 138 = 712.
    EXPECT_TRUE(pickedBarFitsLabels({60, 70, 80, 90}, 712));
    // One pixel short of the sum, and the answer is no for the labels as a whole; there is no form
    // with some of them.
    EXPECT_FALSE(pickedBarFitsLabels({60, 70, 80, 90}, 711));
    // Without labels just the fixed part has to fit.
    EXPECT_TRUE(pickedBarFitsLabels({}, 220));
}

TEST(PickedKeywordsBar, CountsThePicksRunsActionsAndDropsThePicks)
{
    ThemedWindow window(true, false);
    KeywordWorkspace workspace;
    workspace.setTable(fixtureTable({{.phrase = "recipe book"}, {.phrase = "grocery list"}, {.phrase = "meal plan"}}));
    settle(workspace);
    // Picks are named by uid, which in the fixture is the phrase and its market joined by an at
    // sign. "grocery list" stays unpicked so that a wrong selection would show.
    workspace.setPickedRows({"recipe book@us", "meal plan@us"});
    std::vector<std::pair<KeywordRowAction, QStringList>> ran;
    ReactiveValue<QList<TaskRecord>> scans;
    auto *bar = new PickedKeywordsBar(workspace,
                                      {.scanTasks = &scans,
                                       .canBring = false,
                                       .runAction =
                                           [&](KeywordRowAction action, const std::vector<KeywordRow> &rows) {
                                               // The rows are lent by reference for the length of
                                               // the call, so their uids are copied out for the
                                               // checks that follow.
                                               QStringList uids;
                                               for (const KeywordRow &row : rows)
                                                   uids << row.keyword.uid;
                                               ran.emplace_back(action, uids);
                                           }},
                                      window.widget());
    bar->setGeometry(0, 0, 1200, PickedKeywordsBar::barHeight);
    ASSERT_TRUE(window.show(QSize(1200, 80)));
    EXPECT_EQ(bar->countText(), "2 keywords picked");
    EXPECT_EQ(bar->height(), 40);
    EXPECT_TRUE(bar->isWide());
    ASSERT_TRUE(bar->actions().contains(KeywordRowAction::star));
    // The cast is itself a check of the form: a wide bar builds its actions as pills, a narrow one
    // as square icon buttons.
    auto *star = qobject_cast<PagePill *>(bar->actionButton(KeywordRowAction::star));
    ASSERT_NE(star, nullptr);
    clickWidget(star);
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0].first, KeywordRowAction::star);
    // The picked rows in the order shown.
    QStringList shownPicked;
    // The expected order is read from the workspace's shown rows, not from the order in which the
    // uids were picked, because sorting may place them differently.
    for (const KeywordRow &row : workspace.shownRows())
        if (row.keyword.phrase != "grocery list")
            shownPicked << row.keyword.uid;
    EXPECT_EQ(ran[0].second, shownPicked);
    EXPECT_EQ(ran[0].second.size(), 2);

    // Narrow: the same actions as 32 px icon buttons carrying their labels as hints.
    bar->resize(400, PickedKeywordsBar::barHeight);
    // Lets the bar handle its new width before its form is read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar->isWide());
    // The button is asked for again because the switch of form replaces the pill with another
    // class of widget; the earlier pointer must not be used from here on.
    auto *narrowStar = qobject_cast<SquareIconButton *>(bar->actionButton(KeywordRowAction::star));
    ASSERT_NE(narrowStar, nullptr);
    EXPECT_EQ(narrowStar->side(), 32);
    EXPECT_EQ(narrowStar->hint()->text(), keywordRowActionLabel(KeywordRowAction::star));

    // A queued scan of both picked phrases: its clock mark, no click; some only: the plain button.
    scans.set({task("t1", ETaskKind::scan, ETaskState::queued, {"recipe book@us", "meal plan@us"})});
    // No events are processed after the tasks are set: the bar follows the reactive value at once.
    // The button has to be fetched after each change, as its kind depends on the tasks.
    QWidget *covered = bar->actionButton(KeywordRowAction::scan);
    ASSERT_NE(covered, nullptr);
    auto *mark = covered->findChild<TaskStateIcon *>("taskMark");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->form(), TaskStateIcon::Form::clock);
    // The star click above already left an entry, so the count is compared with itself before and
    // after and not with zero.
    const std::size_t before = ran.size();
    clickWidget(covered);
    EXPECT_EQ(ran.size(), before);
    // The task now holds one of the two picked ids, so a new scan would still have work to do and
    // the button comes back.
    scans.set({task("t1", ETaskKind::scan, ETaskState::queued, {"recipe book@us"})});
    EXPECT_NE(qobject_cast<SquareIconButton *>(bar->actionButton(KeywordRowAction::scan)), nullptr);
    scans.set({});
    EXPECT_NE(qobject_cast<SquareIconButton *>(bar->actionButton(KeywordRowAction::scan)), nullptr);

    // The close button drops the picks.
    clickWidget(bar->closeButton());
    // The picks live in the workspace. The bar's button clears them there, and its count text
    // follows.
    EXPECT_TRUE(workspace.pickedRows().isEmpty());
    EXPECT_EQ(bar->countText(), "0 keywords picked");
}

TEST(PickedKeywordsBar, PlainLookFillsTheBarGlassLeavesItClear)
{
    for (const bool glass : {false, true}) {
        ThemedWindow window(true, glass);
        KeywordWorkspace workspace;
        workspace.setTable(fixtureTable({{.phrase = "recipe book"}}));
        settle(workspace);
        workspace.setPickedRows({"recipe book@us"});
        auto *bar = new PickedKeywordsBar(workspace, {}, window.widget());
        // The bar starts 20 px down, which leaves a strip of bare window above it to compare with.
        bar->setGeometry(0, 20, 1000, PickedKeywordsBar::barHeight);
        ASSERT_TRUE(window.show(QSize(1000, 80)));
        const QRgb probe = window.pixelOf(bar, QPointF(bar->width() / 2.0, 3));
        // Under glass the bar should look like the window itself, so the expected colour is
        // sampled at y = 2, above the bar. In the plain look the fill may be translucent, so it is
        // blended over the background first.
        const QRgb expected = glass ? window.pixelOf(window.widget(), QPointF(500, 2))
                                    : over(paletteFill(bar).rgba(), paletteBackground(bar).rgb());
        EXPECT_TRUE(nearColour(probe, expected, 3)) << glass << " " << colourText(probe).toStdString();
    }
}

TEST(KeywordTaskStrip, NamesTheRunningTaskCountsTheOthersAndStopsIt)
{
    ThemedWindow window(false, false);
    ReactiveValue<QList<TaskRecord>> tasks;
    ReactiveValue<bool> meanings(false);
    QStringList stopped;
    // The strip gets the addresses of the two values and watches them, so the test drives it by
    // setting them and never calls the strip to refresh.
    auto *strip = new KeywordTaskStrip(
        {.keywordTasks = &tasks, .meaningsRunning = &meanings, .stopTask = [&](const QString &id) { stopped << id; }},
        window.widget());
    strip->setGeometry(0, 0, 800, 40);
    ASSERT_TRUE(window.show(QSize(800, 80)));
    // With no task and no meanings running the strip hides itself, even though its window is
    // already on screen.
    EXPECT_FALSE(strip->isShown());
    EXPECT_FALSE(strip->isVisible());

    const TaskRecord running = task("find-1", ETaskKind::findKeywords, ETaskState::running);
    tasks.set({running});
    EXPECT_TRUE(strip->isVisible());
    // The expected line is built with the same two text functions the tasks use, so this test
    // fixes their order and the separator but not their wording.
    const QString one = taskDetailLine(running) + " · " + taskTitleLine(running);
    EXPECT_EQ(strip->text(), one);
    EXPECT_FALSE(strip->text().contains("more in the queue"));
    ASSERT_NE(strip->stopButton(), nullptr);
    EXPECT_EQ(strip->stopButton()->label(), "Stop");

    // With three tasks the count of the other two follows.
    tasks.set({running, task("bring-2", ETaskKind::bringKeywords, ETaskState::queued),
               task("find-3", ETaskKind::findKeywords, ETaskState::queued)});
    // Three tasks less the one named leave 2. With a single task the suffix is left out
    // altogether.
    EXPECT_EQ(strip->text(), one + " · 2 more in the queue");
    clickWidget(strip->stopButton());
    // The id passed on belongs to the named, running task, not to one of those queued behind it.
    EXPECT_EQ(stopped, QStringList({"find-1"}));

    // Only meanings: their text, no stop button, the same height.
    const int height = strip->sizeHint().height();
    // The height was noted while a task was shown. Clearing the tasks first leaves the meanings as
    // the sole reason for the strip to be up.
    tasks.set({});
    meanings.set(true);
    EXPECT_TRUE(strip->isVisible());
    EXPECT_EQ(strip->text(), "Writing the meanings of the phrases…");
    // Meanings have no task id to hand to stopTask, so there is nothing to press and callers must
    // expect null here.
    EXPECT_EQ(strip->stopButton(), nullptr);
    // An equal height keeps whatever lies below from jumping when the strip changes from a task to
    // meanings.
    EXPECT_EQ(strip->sizeHint().height(), height);
    meanings.set(false);
    EXPECT_FALSE(strip->isVisible());
    // A hidden strip also asks for no room, so a layout that goes by its hint leaves no gap.
    EXPECT_EQ(strip->sizeHint(), QSize(0, 0));
}

TEST(KeywordPageWaiting, ThreeBarsOverAPlaceholderTable)
{
    ThemedWindow window(true, false);
    auto *waiting = new KeywordPageWaiting(window.widget());
    waiting->setGeometry(0, 0, 1000, 600);
    ASSERT_TRUE(window.show(QSize(1000, 600)));
    auto *first = waiting->findChild<SkeletonBar *>("firstBar");
    auto *second = waiting->findChild<SkeletonBar *>("secondBar");
    auto *third = waiting->findChild<SkeletonBar *>("thirdBar");
    auto *table = waiting->findChild<TableSkeleton *>("table");
    // The parts are found by object name; stopping here keeps a renamed part from being a null
    // dereference below.
    ASSERT_TRUE(first && second && third && table);
    EXPECT_EQ(first->geometry(), QRect(0, 0, 250, 32));
    EXPECT_EQ(third->geometry(), QRect(1000 - 290, 0, 290, 32));
    // The right-hand bars are placed from the right edge inwards: the third starts at 1000 - 290 =
    // 710, and the second, after a gap of 8, at 710 - 8 - 240 = 462.
    EXPECT_EQ(second->geometry(), QRect(1000 - 290 - 8 - 240, 0, 240, 32));
    EXPECT_EQ(table->y(), 32 + 46);
    // The table takes what is left: 600 less the 32 of the bars, 46 between and 48 below gives
    // 474.
    EXPECT_EQ(table->height(), 600 - 32 - 46 - 48);
    // Narrow, the bars shrink instead of leaving the line.
    waiting->resize(500, 600);
    QCoreApplication::processEvents();
    // In a 500 px page the last pixel column is 499, which is what QRect::right() reports for a
    // bar that touches the edge.
    EXPECT_LE(third->geometry().right(), 499);
    // At full size the bars need 250 + 240 + 290 = 780, so they must have given up width to pass.
    EXPECT_LT(first->width() + second->width() + third->width(), 500);
}
