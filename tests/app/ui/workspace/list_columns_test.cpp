// The keyword list's columns on an open app's page over a real database file: header cells
// over their line cells to the pixel, the cells' values and a sort by the rank header.
#include "app/core/db/keyword_stores.h"
#include "app/keywords/numbers/verdict_look.h"
#include "app/ui/controls/sortable_header.h"
#include "app/ui/keywords/keyword_list_columns.h"
#include "app/ui/keywords/keyword_marks.h"
#include "app/ui/keywords/keyword_row_cells.h"
#include "app/ui/keywords/keyword_table_line.h"
#include "app/ui/keywords/keyword_table_view.h"
#include "app/ui/keywords/keyword_trend_cell.h"
#include "app/ui/keywords/phrase_history_dialog.h"
#include "app/core/util/clock.h"
#include <QPointer>
#include <QScrollBar>
#include "app/ui/core/theme_scope.h"
#include "tests/app/ui/workspace/page_world.h"
#include "tests/support/await_task.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Seeds dated search readings into the app's SnapshotsStore, opens the keywords page over them and
// measures the widgets that appear. The bulk storing helpers run before the page opens, so its
// first load finds the readings; storeAlphaReading writes while the list is on screen, to exercise
// the reload. Page work finishes asynchronously, so the tests poll with spinUntil and reach the
// lines through rowLines, which orders them as they stand on screen. A ranking is filler ids with
// this id inserted at index place - 1, so the expected rank, move and trend values are known
// beforehand. The trend tests also set the app clock, because the history read ends on the clock's
// day.
constexpr const char *ownStoreId = "1234567890";

// Three phrases read on two days; the app climbs on "alpha", falls on "beta", is not
// listed on "gamma".
void storeReadings(PageWorld &p)
{
    auto &snapshots = p.w.container->resolve<SnapshotsStore>();
    // The pair holds the place on the 29th, then on the 30th, counted from 1; 0 stands for not
    // listed. A smaller number is a better place, so 5 to 2 is a rise and 3 to 9 a fall.
    const std::pair<QString, std::pair<int, int>> places[] = {{"alpha", {5, 2}}, {"beta", {3, 9}}, {"gamma", {0, 0}}};
    for (const int day : {29, 30})
        for (const auto &[phrase, at] : places) {
            SearchSnapshot snapshot;
            snapshot.phrase = phrase;
            snapshot.marketCode = "us";
            snapshot.source = "apple";
            snapshot.day = QDate(2026, 12, day).toString(Qt::ISODate);
            // The filler ids run from 200001 to 200010 and cannot equal ownStoreId. Ten of them
            // keep the largest place, 9, a valid insert position at index 8.
            for (int i = 1; i <= 10; ++i)
                snapshot.ranking << QString::number(200000 + i);
            const int place = day == 29 ? at.first : at.second;
            // Places count from 1 and list indexes from 0: place 2 goes in at index 1, behind one
            // filler. A place of 0 skips the insert, which leaves a reading that exists but does
            // not list the app.
            if (place > 0)
                snapshot.ranking.insert(place - 1, ownStoreId);
            snapshot.takenAt = QDateTime(QDate(2026, 12, day), QTime(6, 0), Qt::UTC);
            awaitTask(snapshots.storeSnapshotRow(snapshotToRow(snapshot)));
        }
    WorkspaceWorld::deliverAnnouncements();
}

// The lines bound to a row, top first.
QList<KeywordTableLine *> rowLines(const KeywordTableView *table)
{
    // A null table gives an empty list, so a caller can poll before the page has made its table.
    // Lines without a row are dropped, so callers may dereference entry().row on what they get.
    QList<KeywordTableLine *> bound;
    if (table)
        for (KeywordTableLine *line : table->lines())
            if (line->entry().row && line->isVisible())
                bound << line;
    // Sorted by position on screen because the order of lines() is not relied on; first() is then
    // the topmost line, which the sort and scroll checks depend on.
    std::sort(bound.begin(), bound.end(), [](KeywordTableLine *a, KeywordTableLine *b) {
        return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y();
    });
    return bound;
}

// The left edge in the ancestor's coordinates, so widgets with different parents, such as a header
// and a line's cell, can be compared. QWidget::mapTo needs the ancestor to be a real parent, at
// some depth, of the widget.
int leftIn(const QWidget *widget, const QWidget *ancestor)
{
    return widget->mapTo(ancestor, QPoint(0, 0)).x();
}

TEST(ListColumns, HeadersOverCellsTheirValuesAndTheRankSort)
{
    // Each width gets a fresh PageWorld, so the sort set at the end of one pass does not carry
    // over into the next.
    for (const int width : {1400, 1200, 1023}) {
        SCOPED_TRACE(width);
        PageWorld p;
        const TrackedApp app = addStoreApp(p.w, "a", ownStoreId, {"us"});
        p.w.track("a", "us", {"alpha", "beta", "gamma"});
        // The phrases and the market code match those just tracked, and the rows are in the store
        // before the page opens.
        storeReadings(p);
        ASSERT_TRUE(p.open(app, QSize(width, 800)));
        KeywordsPage *page = p.keywords();
        ASSERT_TRUE(spinUntil([&] { return page->table() && rowLines(page->table()).size() == 3; }));
        // The rows can be on screen while their history is still loading, so the test waits for
        // the load as well before it measures.
        ASSERT_TRUE(spinUntil([&] { return !p.controller->historyLoadRunning(); }));
        p.settle();
        KeywordTableView *table = page->table();
        ASSERT_TRUE(spinUntil([&] { return page->table() && rowLines(page->table()).size() == 3; }));
        // Events have run since the pointer was first taken, so it is read again to measure the
        // table the page holds now.
        table = page->table();

        QList<SortableHeader *> headers;
        for (SortableHeader *header : table->findChildren<SortableHeader *>())
            if (header->width() < 200) // the keyword header stretches
                headers << header;
        std::sort(headers.begin(), headers.end(),
                  [&](SortableHeader *a, SortableHeader *b) { return leftIn(a, table) < leftIn(b, table); });
        KeywordTableLine *line = rowLines(table).first();
        ASSERT_TRUE(spinUntil([&] { return rowLines(page->table()).size() == 3; }));
        // Emptied before gathering again, or the headers found earlier would be in the list twice
        // and the pairing with the cells would break.
        headers.clear();
        for (SortableHeader *header : table->findChildren<SortableHeader *>())
            if (header->width() < 200)
                headers << header;
        std::sort(headers.begin(), headers.end(),
                  [&](SortableHeader *a, SortableHeader *b) { return leftIn(a, table) < leftIn(b, table); });
        line = rowLines(table).first();

        // Each header starts where the first line's cell of its column starts.
        auto columnCells = [&](KeywordTableLine *of) {
            // A column's cell is recognised by its fixed width, where minimum and maximum are
            // equal and above zero. A stretching cell has differing limits and is left out, as the
            // stretching header is left out by its width. Sorting by x gives the left to right
            // order the headers have.
            QList<QWidget *> found;
            for (QWidget *child : of->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                if (child->minimumWidth() > 0 && child->minimumWidth() == child->maximumWidth())
                    found << child;
            std::sort(found.begin(), found.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
            return found;
        };
        // The columns end the line: compare from the right.
        const QList<QWidget *> lineCells = columnCells(line);
        // Keeps skip from going negative, which would index before the start of the cell list.
        ASSERT_GE(lineCells.size(), headers.size());
        // Fixed-width pieces at the left of a line may have no header above them. With 8 cells and
        // 6 headers, skip is 2: header 0 is compared with cell 2 and header 5 with cell 7.
        const qsizetype skip = lineCells.size() - headers.size();
        for (qsizetype i = 0; i < headers.size(); ++i) {
            SCOPED_TRACE(i);
            // The left edges may differ by one pixel, while the widths below must match exactly.
            EXPECT_NEAR(leftIn(headers[i], table), leftIn(lineCells[skip + i], table), 1);
            EXPECT_EQ(headers[i]->width(), lineCells[skip + i]->width());
        }

        // The rank column of each line shows the row's rank; the move its arrow.
        for (KeywordTableLine *each : rowLines(table)) {
            const KeywordRow &row = *each->entry().row;
            auto *badge = each->findChild<RankBadge *>();
            ASSERT_NE(badge, nullptr);
            // An empty rank shows as a dash. From the stored readings of the 30th, "alpha" reads
            // #2, "beta" #9 and "gamma" the dash.
            EXPECT_EQ(badge->text(), row.rank() ? QString("#%1").arg(*row.rank()) : QString("–"));
            auto *move = each->findChild<RankChangeCell *>();
            ASSERT_NE(move, nullptr);
            // The place went from 5 to 2, and a falling number is a rise. The badge pointer is
            // tested first, so a missing badge fails the check instead of crashing it.
            if (row.keyword.phrase == "alpha")
                EXPECT_TRUE(move->badge() && move->badge()->isRise());
            if (row.keyword.phrase == "beta")
                EXPECT_TRUE(move->badge() && !move->badge()->isRise());
            EXPECT_NE(each->findChild<VerdictChip *>(), nullptr);
        }

        // A press on the rank header sorts ascending, again descending.
        SortableHeader *rank = headers.front();
        clickCentre(rank);
        ASSERT_TRUE(spinUntil([&] { return p.controller->keywords().sort().sortKey == KeywordColumn::rank; }));
        EXPECT_TRUE(p.controller->keywords().sort().sortAscending);
        // Ascending by rank puts "alpha" at 2 before "beta" at 9. The table is looked up anew on
        // each poll, because the order is applied to the page after the controller has taken the
        // sort.
        ASSERT_TRUE(spinUntil([&] {
            return page->table() && rowLines(page->table()).size() == 3 &&
                rowLines(page->table()).first()->entry().row->keyword.phrase == "alpha";
        }));
    }
}

// Twenty days of "alpha" up to the clock's day: the place falls from 20 on the first day to
// 1 on the last, so each day's place tells the day.
constexpr int trendReadingDays = 20;
// Both the last stored reading and the clock in the trend tests are taken from this date, so the
// readings fall within the history the page reads.
const QDate lastReadingDay(2026, 12, 31);

void storeDailyReadings(PageWorld &p)
{
    auto &snapshots = p.w.container->resolve<SnapshotsStore>();
    for (int d = 0; d < trendReadingDays; ++d) {
        // With 20 days, d = 0 gives 31 - 19, the 12th of December, and d = 19 gives the 31st.
        const QDate day = lastReadingDay.addDays(d - trendReadingDays + 1);
        SearchSnapshot snapshot;
        snapshot.phrase = "alpha";
        snapshot.marketCode = "us";
        snapshot.source = "apple";
        snapshot.day = day.toString(Qt::ISODate);
        // Thirty fillers leave room for the deepest place, 20, which is inserted at index 19.
        for (int i = 1; i <= 30; ++i)
            snapshot.ranking << QString::number(200000 + i);
        // d = 0 inserts at index 19, place 20; d = 19 inserts at index 0, place 1.
        snapshot.ranking.insert(trendReadingDays - d - 1, ownStoreId);
        snapshot.takenAt = QDateTime(day, QTime(6, 0), Qt::UTC);
        awaitTask(snapshots.storeSnapshotRow(snapshotToRow(snapshot)));
    }
    WorkspaceWorld::deliverAnnouncements();
}

// The width left for the trend beside every other column of the list.
int trendRoom(const KeywordListColumns &columns)
{
    // The trend's own width is taken out of the total when it is shown, so the answer does not
    // depend on whether it is. With 500 of room and 400 of other columns, a hidden trend gives 500
    // - 400 = 100 and a shown one 500 - (484 - 84) = 100.
    return columns.roomLeft() - (columns.totalWidth() - (columns.trendShown() ? KeywordListColumns::trendWidth : 0));
}

TEST(ListColumns, TheTrendShowsWhenTheHistoryCameBeforeTheListWasLaidOut)
{
    PageWorld p;
    // static_cast checks nothing at run time, so the app clock must really be a ManualClock here.
    // It is set before the page opens, so the first history read already ends on the last
    // reading's day.
    static_cast<ManualClock &>(appClock()).set(QDateTime(lastReadingDay, QTime(12, 0), Qt::UTC));
    const TrackedApp app = addStoreApp(p.w, "a", ownStoreId, {"us"});
    p.w.track("a", "us", {"alpha"});
    storeDailyReadings(p);
    // The rows and their history load behind the overview; the list is made on the first
    // visit to its tab, before its body has its width.
    ASSERT_TRUE(p.open(app, QSize(1600, 800),
                       [&](KeywordsPageServices &) { p.controller->selectTab(EWorkspaceTab::overview); }));
    // All twenty days must have arrived while another tab is selected; that is the order this test
    // is about. Selecting the keywords tab sooner could let the list be laid out first.
    ASSERT_TRUE(spinUntil([&] { return p.controller->keywords().historyDays().size() == trendReadingDays; }));
    p.controller->selectTab(EWorkspaceTab::keywords);
    ASSERT_TRUE(spinUntil([&] { return p.keywords() && p.keywords()->table(); }));
    KeywordsPage *page = p.keywords();
    // Settles that there is enough room for the trend, so a failure of the next check means the
    // trend was not shown despite the space.
    ASSERT_TRUE(spinUntil([&] { return trendRoom(*page->listColumns(false)) >= KeywordListColumns::trendWidth; }));
    EXPECT_TRUE(spinUntil([&] { return page->shownColumns() && page->shownColumns()->trendShown(); }));
}

TEST(ListColumns, TheTrendShowsFromEightyFourPixelsLeftWithItsNewestDaysAndOpensTheChart)
{
    PageWorld p;
    // The history reads the 30 days up to the clock's day.
    static_cast<ManualClock &>(appClock()).set(QDateTime(lastReadingDay, QTime(12, 0), Qt::UTC));
    const TrackedApp app = addStoreApp(p.w, "a", ownStoreId, {"us"});
    p.w.track("a", "us", {"alpha"});
    storeDailyReadings(p);
    ASSERT_TRUE(p.open(app, QSize(1400, 800)));
    KeywordsPage *page = p.keywords();
    ASSERT_TRUE(spinUntil([&] { return page->table() && rowLines(page->table()).size() == 1; }));
    ASSERT_TRUE(spinUntil([&] { return p.controller->keywords().historyDays().size() == trendReadingDays; }));

    // Find the window width that leaves exactly 84 for the trend.
    int windowWidth = 1400;
    // Each try corrects the window by the remaining error: with 100 left for the trend, the width
    // changes by 84 - 100 = -16. It repeats because a new window width may change the other
    // columns too, and it stops after six tries so that a layout that does not converge ends in
    // the assertion below.
    for (int tries = 0; tries < 6 && trendRoom(*page->listColumns(false)) != KeywordListColumns::trendWidth; ++tries) {
        windowWidth += KeywordListColumns::trendWidth - trendRoom(*page->listColumns(false));
        p.window.widget()->resize(windowWidth, 800);
        // A resize may be applied by the window system later, so the width is confirmed before the
        // room is measured again.
        ASSERT_TRUE(spinUntil([&] { return p.window.widget()->width() == windowWidth; }));
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(trendRoom(*page->listColumns(false)), KeywordListColumns::trendWidth);
    ASSERT_TRUE(spinUntil([&] { return page->shownColumns() && page->shownColumns()->trendShown(); }));
    // Looks the cell up afresh on every call, so no pointer is kept while the lines are rebuilt.
    // It gives null when there is no table, when the list does not have exactly one line, or when
    // the line has no trend cell.
    const auto trendCell = [&]() -> KeywordTrendCell * {
        const QList<KeywordTableLine *> lines = page->table() ? rowLines(page->table()) : QList<KeywordTableLine *>();
        return lines.size() == 1 ? lines.front()->findChild<KeywordTrendCell *>() : nullptr;
    };
    ASSERT_TRUE(spinUntil([&] { return trendCell() != nullptr; }));
    // The trend header is recognised by its width. Hidden headers are not counted, so the count
    // drops to 0 whether the header is removed or merely hidden.
    const auto trendHeaders = [&] {
        int count = 0;
        for (SortableHeader *header : page->table()->findChildren<SortableHeader *>())
            count += header->isVisible() && header->width() == KeywordListColumns::trendWidth;
        return count;
    };
    EXPECT_EQ(trendHeaders(), 1);

    // The newest 14 of the 20 days: places 14 down to 1.
    KeywordTrendCell *trend = trendCell();
    ASSERT_EQ(trend->values().size(), KeywordListColumns::trendDaysShown);
    // The days must end on the newest reading; taking the oldest 14 instead would end on the 25th.
    EXPECT_EQ(page->shownColumns()->trendDays().last(), lastReadingDay.toString(Qt::ISODate));
    // Value 0 is place 14, stored on the 18th, and value 13 is place 1, stored on the 31st. The
    // values are optional, so a day without a place would not equal the expected number.
    for (qsizetype i = 0; i < trend->values().size(); ++i)
        EXPECT_EQ(trend->values()[i], std::optional<double>(KeywordListColumns::trendDaysShown - i)) << i;
    // Compared through rgba() because QColor's equality also looks at the colour spec, so two
    // equal looking colours could differ. The places fall from 14 to 1, which counts as a climb
    // and takes the high score colour.
    EXPECT_EQ(trend->colour().rgba(), paletteScoreHigh(trend).rgba()) << "a climb in place";
    // Drawn whole inside its column.
    EXPECT_TRUE(trend->isVisible());
    EXPECT_EQ(trend->size(), QSize(KeywordTrendCell::lineWidth + 6, KeywordTrendCell::lineHeight + 8));
    // geometry() is in the parent's coordinates, as rect() of the parent is, so this catches a
    // cell that would be clipped at its column's edge.
    EXPECT_TRUE(trend->parentWidget()->rect().contains(trend->geometry()));

    // A press on the trend opens the keyword's chart.
    clickCentre(trend);
    ASSERT_TRUE(spinUntil([&] { return p.window.widget()->findChild<PhraseHistoryBody *>() != nullptr; }));
    EXPECT_EQ(p.window.widget()->findChild<PhraseHistoryBody *>()->row().keyword.phrase, "alpha");

    // One pixel less and the trend goes, header and cells.
    p.window.widget()->resize(windowWidth - 1, 800);
    ASSERT_TRUE(spinUntil([&] { return page->shownColumns() && !page->shownColumns()->trendShown(); }));
    // Room of 83 proves that the trend went because of the single missing pixel and not because
    // another column changed its width.
    EXPECT_EQ(trendRoom(*page->listColumns(false)), KeywordListColumns::trendWidth - 1);
    ASSERT_TRUE(spinUntil([&] { return page->table() && rowLines(page->table()).size() == 1; }));
    // The line must have no trend cell at all, not merely a hidden one, since findChild also finds
    // hidden children.
    EXPECT_EQ(rowLines(page->table()).front()->findChild<KeywordTrendCell *>(), nullptr);
    EXPECT_EQ(trendHeaders(), 0);
}

// A reading of "alpha" as a scan stores it: the app at the place, taken at the time.
void storeAlphaReading(PageWorld &p, const QDateTime &takenAt, int place)
{
    SearchSnapshot snapshot;
    snapshot.phrase = "alpha";
    snapshot.marketCode = "us";
    snapshot.source = "apple";
    snapshot.day = takenAt.date().toString(Qt::ISODate);
    for (int i = 1; i <= 30; ++i)
        snapshot.ranking << QString::number(200000 + i);
    snapshot.ranking.insert(place - 1, ownStoreId);
    snapshot.takenAt = takenAt;
    awaitTask(p.w.container->resolve<SnapshotsStore>().storeSnapshotRow(snapshotToRow(snapshot)));
    WorkspaceWorld::deliverAnnouncements();
}

// A scan on the next day, then a rescan the same day: the shown trend ends on each new place
// without the list being opened again, as the rank beside it does.
TEST(ListColumns, TheTrendFollowsANextDayScanAndASameDayRescan)
{
    PageWorld p;
    auto &clock = static_cast<ManualClock &>(appClock());
    clock.set(QDateTime(lastReadingDay, QTime(12, 0), Qt::UTC));
    const TrackedApp app = addStoreApp(p.w, "a", ownStoreId, {"us"});
    p.w.track("a", "us", {"alpha"});
    storeDailyReadings(p);
    ASSERT_TRUE(p.open(app, QSize(1600, 800)));
    KeywordsPage *page = p.keywords();
    const auto trendCell = [&]() -> KeywordTrendCell * {
        const QList<KeywordTableLine *> lines = page->table() ? rowLines(page->table()) : QList<KeywordTableLine *>();
        return lines.size() == 1 ? lines.front()->findChild<KeywordTrendCell *>() : nullptr;
    };
    // Asks for the full 14 values as well as the last one, so a trend that is still partly filled,
    // or whose last day has no place, does not pass.
    const auto trendEndsAt = [&](int place) {
        KeywordTrendCell *trend = trendCell();
        return trend && trend->values().size() == KeywordListColumns::trendDaysShown &&
            trend->values().last() == std::optional<double>(place);
    };
    // Gives an empty rank while the list has no single line, so a poll during a rebuild compares
    // as unequal and goes on waiting.
    const auto shownRank = [&]() -> std::optional<int> {
        const QList<KeywordTableLine *> lines = page->table() ? rowLines(page->table()) : QList<KeywordTableLine *>();
        return lines.size() == 1 ? lines.front()->entry().row->rank() : std::nullopt;
    };
    // The starting state must be the stored place 1 first; otherwise the later waits would not
    // show a change made by the scans.
    ASSERT_TRUE(spinUntil([&] { return trendEndsAt(1); }));

    // The 1st of January 2027, so the new day also crosses a month and a year.
    const QDate nextDay = lastReadingDay.addDays(1);
    clock.set(QDateTime(nextDay, QTime(7, 0), Qt::UTC));
    const struct
    {
        const char *name;
        QTime takenAt;
        int place;
    } scans[] = {{"the next day's scan", QTime(6, 0), 4}, {"the same day's rescan", QTime(9, 0), 7}};
    for (const auto &scan : scans) {
        // One minute after the reading, 06:01 and then 09:01, so the reading is not in the clock's
        // future and its day is the last day the history covers.
        clock.set(QDateTime(nextDay, scan.takenAt.addSecs(60), Qt::UTC));
        storeAlphaReading(p, QDateTime(nextDay, scan.takenAt, Qt::UTC), scan.place);
        // The page reads the file again a little after a scan's last reading.
        p.w.clock->advance(std::chrono::milliseconds(WorkspaceController::historyReloadWaitMs));
        // The rank is waited for first: once it shows the scan's place, the row has been updated
        // and a stale trend below is a fault of the trend alone.
        ASSERT_TRUE(spinUntil([&] { return shownRank() == scan.place; })) << scan.name;
        // In the failure message, -1 is a last day without a place and -2 means there is no trend
        // cell or it has no values.
        EXPECT_TRUE(spinUntil([&] { return trendEndsAt(scan.place); }))
            << scan.name << ": the trend ends at "
            << (trendCell() && !trendCell()->values().isEmpty() ? trendCell()->values().last().value_or(-1) : -2);
        // The date is the same after both scans: the rescan changes the last value from 4 to 7 and
        // adds no further day.
        EXPECT_EQ(page->shownColumns()->trendDays().last(), nextDay.toString(Qt::ISODate)) << scan.name;
    }
}

// With more lines than the body shows, its scroll bar takes room from the lines: the headers
// still start where their cells start.
TEST(ListColumns, HeadersStayOverTheirCellsBesideTheScrollBar)
{
    PageWorld p;
    const TrackedApp app = addStoreApp(p.w, "a", ownStoreId, {"us"});
    QStringList phrases;
    for (int i = 0; i < 40; ++i)
        phrases << QStringLiteral("phrase %1").arg(i);
    p.w.track("a", "us", phrases);
    ASSERT_TRUE(p.open(app, QSize(1400, 800)));
    KeywordsPage *page = p.keywords();
    ASSERT_TRUE(spinUntil([&] { return page->table() && rowLines(page->table()).size() > 5; }));
    KeywordTableView *table = page->table();
    // Without a visible scroll bar the lines would not be narrowed and the comparison below would
    // prove nothing about it.
    ASSERT_TRUE(spinUntil([&] { return table->body()->verticalScrollBar()->isVisible(); }));
    p.settle();
    table = page->table();
    QList<SortableHeader *> headers;
    for (SortableHeader *header : table->findChildren<SortableHeader *>())
        if (header->width() < 200)
            headers << header;
    std::sort(headers.begin(), headers.end(),
              [&](SortableHeader *a, SortableHeader *b) { return leftIn(a, table) < leftIn(b, table); });
    // With no headers the loop below would pass without comparing a single pair.
    ASSERT_FALSE(headers.isEmpty());
    KeywordTableLine *line = rowLines(table).first();
    QList<QWidget *> cells;
    for (QWidget *child : line->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (child->minimumWidth() > 0 && child->minimumWidth() == child->maximumWidth())
            cells << child;
    std::sort(cells.begin(), cells.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    ASSERT_GE(cells.size(), headers.size());
    // The columns are paired from the right end, so extra fixed-width pieces at the left of the
    // line are passed over.
    const qsizetype skip = cells.size() - headers.size();
    for (qsizetype i = 0; i < headers.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(leftIn(headers[i], table), leftIn(cells[skip + i], table), 1);
    }
}

} // namespace

namespace {

// Forty phrases, each listed on the second day at a place that tells the phrase: "p07" at 8,
// one place lower the day before; every fifth not listed that day.
void storeManyReadings(PageWorld &p, const QStringList &phrases)
{
    auto &snapshots = p.w.container->resolve<SnapshotsStore>();
    for (const int day : {29, 30})
        for (qsizetype i = 0; i < phrases.size(); ++i) {
            SearchSnapshot snapshot;
            snapshot.phrase = phrases[i];
            snapshot.marketCode = "us";
            snapshot.source = "apple";
            snapshot.day = QDate(2026, 12, day).toString(Qt::ISODate);
            // Sixty fillers keep the deepest place in range: the last phrase, i = 39, stands at
            // place 41 on the 29th, index 40.
            for (int r = 1; r <= 60; ++r)
                snapshot.ranking << QString::number(200000 + r);
            const int place = day == 30 ? int(i) + 1 : int(i) + 2;
            // Phrases 4, 9, 14 and so on are listed on the 29th and absent on the 30th, so the
            // list mixes rows with and without a rank. Reused cells therefore have to switch
            // between both looks.
            if (day == 29 || i % 5 != 4)
                snapshot.ranking.insert(place - 1, ownStoreId);
            snapshot.takenAt = QDateTime(QDate(2026, 12, day), QTime(6, 0), Qt::UTC);
            awaitTask(snapshots.storeSnapshotRow(snapshotToRow(snapshot)));
        }
    WorkspaceWorld::deliverAnnouncements();
}

} // namespace

// Scrolling and sorting rebind the lines to other rows: they keep their cell widgets, and the
// cells show the rows they are bound to now.
TEST(ListColumns, ScrolledAndSortedLinesKeepTheirCellsAndShowTheirNewRows)
{
    PageWorld p;
    const TrackedApp app = addStoreApp(p.w, "a", ownStoreId, {"us"});
    QStringList phrases;
    // Padded to two digits, so sorting by text gives the same order as sorting by number, and the
    // index can be read back from the phrase later.
    for (int i = 0; i < 40; ++i)
        phrases << QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0'));
    p.w.track("a", "us", phrases);
    storeManyReadings(p, phrases);
    ASSERT_TRUE(p.open(app, QSize(1400, 800)));
    KeywordsPage *page = p.keywords();
    ASSERT_TRUE(spinUntil([&] { return page->table() && rowLines(page->table()).size() >= 5; }));
    ASSERT_TRUE(spinUntil([&] { return !p.controller->historyLoadRunning(); }));
    p.settle();
    KeywordTableView *table = page->table();
    // The bar needs a range, or the scroll steps would leave the same rows in view.
    ASSERT_TRUE(spinUntil([&] { return table->body()->verticalScrollBar()->maximum() > 0; }));

    // A QPointer turns null when its widget is destroyed, so this list reveals any of these cells
    // that a later step deletes and makes again. It takes in the pieces of all lines, including
    // those without a row.
    QList<QPointer<QWidget>> before;
    for (KeywordTableLine *line : table->lines())
        for (QWidget *piece : line->findChildren<QWidget *>())
            if (qobject_cast<RankBadge *>(piece) || qobject_cast<VerdictChip *>(piece) ||
                qobject_cast<NumberCell *>(piece))
                before << piece;
    ASSERT_FALSE(before.isEmpty());

    QScrollBar *bar = table->body()->verticalScrollBar();
    // The inner function keeps its own copy of lines, because the parameter is gone by the time a
    // step runs; the bar is a local of the test and may be held by reference. The distance is in
    // pixels, a whole number of line heights.
    const auto scrollBy = [&](int lines) {
        return [&, lines] {
            bar->setValue(std::min(bar->maximum(), bar->value() + lines * KeywordTableLine::lineHeight));
        };
    };
    const auto sortBy = [&](KeywordColumn column) {
        return [&, column] { p.controller->keywords().setKeywordSort(column); };
    };
    // The steps build on one another: the scrolls add up to 3, 10 and 12 lines unless the bar's
    // end is reached, and the second sort by rank reverses the first.
    const struct
    {
        const char *name;
        std::function<void()> act;
    } steps[] = {
        {"3 lines down", scrollBy(3)},
        {"7 more", scrollBy(7)},
        {"2 more", scrollBy(2)},
        {"by rank", sortBy(KeywordColumn::rank)},
        {"by rank, flipped", sortBy(KeywordColumn::rank)},
        {"by keyword", sortBy(KeywordColumn::keyword)},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        // The uid is copied before the step runs, since the line will be bound to another row
        // afterwards.
        const QString firstBefore = rowLines(table).first()->entry().row->keyword.uid;
        step.act();
        p.settle();
        // A replaced table would leave table and the scroll bar pointer dangling, so the test
        // stops here before using them again.
        ASSERT_EQ(page->table(), table) << "the same table shows the new order";
        EXPECT_NE(rowLines(table).first()->entry().row->keyword.uid, firstBefore) << "other rows in view";
        for (const QPointer<QWidget> &piece : std::as_const(before))
            EXPECT_FALSE(piece.isNull());
        const QList<KeywordTableLine *> lines = rowLines(table);
        ASSERT_FALSE(lines.isEmpty());
        for (KeywordTableLine *line : lines) {
            const KeywordRow &row = *line->entry().row;
            SCOPED_TRACE(row.keyword.phrase.toStdString());
            const QList<RankBadge *> badges = line->findChildren<RankBadge *>();
            // Exactly one badge: a rebind that added a new cell beside the old one would keep the
            // old pointers alive and still fail here.
            ASSERT_EQ(badges.size(), 1);
            EXPECT_EQ(badges.front()->text(), row.rank() ? QString("#%1").arg(*row.rank()) : QString("–"));
            // "p07" without its first letter is "07", which reads as 7, so the expected rank is 8
            // wherever the row now stands.
            const int index = row.keyword.phrase.mid(1).toInt();
            if (index % 5 != 4) {
                EXPECT_EQ(row.rank(), index + 1);
            }
            const QList<RankChangeCell *> moves = line->findChildren<RankChangeCell *>();
            ASSERT_EQ(moves.size(), 1);
            // An unlisted phrase has no rise to draw and must show a word instead. The listed ones
            // each moved up one place, "p07" from 9 to 8.
            if (index % 5 == 4) {
                EXPECT_FALSE(moves.front()->word().isEmpty());
            } else {
                EXPECT_TRUE(moves.front()->badge() && moves.front()->badge()->isRise());
            }
            const QList<VerdictChip *> chips = line->findChildren<VerdictChip *>();
            ASSERT_EQ(chips.size(), 1);
            // The expected label is worked out from the row bound now, so a chip still showing its
            // former row's verdict fails when the two differ.
            EXPECT_EQ(chips.front()->label(), verdictIconAndLabel(row.verdict, false).label);
            for (NumberCell *number : line->findChildren<NumberCell *>())
                EXPECT_LE(number->width(), number->parentWidget()->width());
        }
    }
}
