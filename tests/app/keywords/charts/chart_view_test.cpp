// The view of one chart over its readings, an app's standings across its charts, the
// charts one call reads, and the queueing of a charts task. Numbers worked out by hand.
#include "app/core/util/failures.h"
#include "app/keywords/charts/chart_groups.h"
#include "app/keywords/charts/chart_standings.h"
#include "app/keywords/charts/chart_view.h"
#include "app/keywords/charts/charts_task_queue.h"
#include "tests/support/await_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace quorvel;

namespace {

const ChartRef freeChart{QStringLiteral("us"), QStringLiteral("6000"), EChartKind::free};

ChartSnapshot reading(const QString &day, QStringList ranking, ChartRef ref = freeChart)
{
    return {ref, day, QStringLiteral("src"), std::move(ranking), QDateTime()};
}

ChartEntry entry(const QString &id, std::optional<int> place, std::optional<int> before, bool entered, int daysIn,
                 std::optional<int> grossing = std::nullopt)
{
    return {id, place, before, entered, daysIn, grossing};
}

} // namespace

// Against 03-02 (B, A, D) the latest reading (A, E, B) gives A 2 to 1, B 1 to 3 and E new. Days in
// the chart count all three readings: A and B 3, E 1. The second argument adds the grossing places
// by id, E 1 and A 3; its X is not in the chart and makes no entry.
TEST(ChartView, EntriesPlacesBeforeEnteredFellOutAndGrossing)
{
    // Given out of order: 03-03 is the latest, 03-02 the one before.
    const auto view = chartViewOf({reading("2026-03-03", {"A", "E", "B"}), reading("2026-03-01", {"A", "B", "C"}),
                                   reading("2026-03-02", {"B", "A", "D"})},
                                  reading("2026-03-03", {"E", "X", "A"}));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->ref, freeChart);
    EXPECT_EQ(view->day, "2026-03-03");
    EXPECT_EQ(view->dayBefore, "2026-03-02");
    EXPECT_EQ(view->daysRead, 3);
    EXPECT_EQ(view->entries,
              (std::vector<ChartEntry>{entry("A", 1, 2, false, 3, 3), entry("E", 2, {}, true, 1, 1),
                                       entry("B", 3, 1, false, 3)}));
    // C left on 03-02 already: only what the reading before listed falls out.
    EXPECT_EQ(view->fellOut, (std::vector<ChartEntry>{entry("D", {}, 3, false, 1)}));
}

TEST(ChartView, OneReadingHasNothingBeforeIt)
{
    const auto view = chartViewOf({reading("2026-03-03", {"A", "B"})});
    ASSERT_TRUE(view);
    EXPECT_EQ(view->dayBefore, std::nullopt);
    // The place before is empty for A and B, yet entered is false: an app counts as entered
    // against an earlier reading that lacked it, and there is none.
    EXPECT_EQ(view->entries, (std::vector<ChartEntry>{entry("A", 1, {}, false, 1), entry("B", 2, {}, false, 1)}));
    EXPECT_TRUE(view->fellOut.empty());
    EXPECT_FALSE(chartViewOf({}));
}

TEST(ChartView, DaysBackComparesWithAnOlderReading)
{
    // Two days before 03-03 is 03-01, so the reading of 03-02 is skipped for the comparison: B,
    // listed on that day alone, does not count as fallen out.
    const std::vector<ChartSnapshot> readings = {reading("2026-03-01", {"C", "A"}), reading("2026-03-02", {"B"}),
                                                 reading("2026-03-03", {"A"})};
    const auto view = chartViewOf(readings, std::nullopt, 2);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->dayBefore, "2026-03-01");
    EXPECT_EQ(view->entries, (std::vector<ChartEntry>{entry("A", 1, 2, false, 2)}));
    EXPECT_EQ(view->fellOut, (std::vector<ChartEntry>{entry("C", {}, 1, false, 1)}));
    // None read three days before: the oldest reading stands in.
    EXPECT_EQ(chartViewOf(readings, std::nullopt, 3)->dayBefore, "2026-03-01");
}

TEST(ChartStandings, OnePerChartInTheOrderTheyCome)
{
    const ChartRef paid{QStringLiteral("us"), QStringLiteral("6000"), EChartKind::paid};
    // The free chart comes first because its first placement does, and its days are given as 01,
    // 03, 02, so the latest has to be found by date. That day has no place; the place before, 3,
    // is from 03-02, and the best is the smaller of 5 and 3.
    const std::vector<ChartPlacement> placements = {{freeChart, "2026-03-01", 5},
                                                    {paid, "2026-03-03", 7},
                                                    {freeChart, "2026-03-03", std::nullopt},
                                                    {freeChart, "2026-03-02", 3}};
    const auto standings = chartStandingsOf(placements);
    ASSERT_EQ(standings.size(), 2u);
    const ChartStanding &free = standings[0];
    EXPECT_EQ(free.ref, freeChart);
    EXPECT_EQ(free.day, "2026-03-03");
    EXPECT_EQ(free.place, std::nullopt);
    EXPECT_EQ(free.dayBefore, "2026-03-02");
    EXPECT_EQ(free.placeBefore, 3);
    EXPECT_EQ(free.best, 3);
    EXPECT_EQ(free.daysIn, 2);
    EXPECT_EQ(free.daysRead, 3);
    // The trail is 30 days long and ends on the latest reading. It holds the place alone, so the
    // 27 unread days and the read but unplaced 03-03 look the same in it; daysRead is what shows
    // the difference.
    std::vector<std::optional<int>> trail(27, std::nullopt);
    trail.insert(trail.end(), {5, 3, std::nullopt});
    EXPECT_EQ(free.trail, trail);
    const ChartStanding &top = standings[1];
    EXPECT_EQ(top.ref, paid);
    EXPECT_EQ(top.place, 7);
    EXPECT_EQ(top.dayBefore, std::nullopt);
    EXPECT_EQ(top.placeBefore, std::nullopt);
    EXPECT_EQ(top.best, 7);
    EXPECT_EQ(top.daysIn, 1);
    EXPECT_EQ(top.daysRead, 1);
    EXPECT_TRUE(chartStandingsOf({}).empty());
}

TEST(ChartGroups, TogetherOneGroupPerCategoryElseOnePerKind)
{
    TrackedApp app;
    app.store = EStore::googlePlay;
    app.markets = {QStringLiteral("gp-us"), QStringLiteral("gp-de")};
    const auto groups = chartGroupsOf(app, {QStringLiteral("c1"), QStringLiteral("c2")},
                                      [](const QString &market) { return market == QStringLiteral("gp-us"); });
    const QList<EChartKind> all = chartKindsOfStore(EStore::googlePlay);
    // For gp-us, read together, each of the two categories is one group with all kinds, which
    // makes 2. For gp-de each category takes one group per kind, and the store has 5 kinds: 2 x 5
    // = 10.
    ASSERT_EQ(groups.size(), 12u);
    EXPECT_EQ(groups[0], (ChartGroup{"c1", all, "gp-us"}));
    EXPECT_EQ(groups[1], (ChartGroup{"c2", all, "gp-us"}));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(groups[size_t(2 + i)], (ChartGroup{"c1", {all[i]}, "gp-de"}));
        EXPECT_EQ(groups[size_t(7 + i)], (ChartGroup{"c2", {all[i]}, "gp-de"}));
    }
    EXPECT_EQ(chartKindsOfStore(EStore::appStore),
              (QList<EChartKind>{EChartKind::free, EChartKind::paid, EChartKind::grossing}));
    EXPECT_EQ(chartKindsOfStore(EStore::ruStore), (QList<EChartKind>{EChartKind::free, EChartKind::paid}));
}

TEST(ChartsTaskQueue, QueuesOnceInTheSourcesLaneOrRefusesWithoutASource)
{
    TaskQueue queue;
    TrackedApp app;
    app.id = QStringLiteral("a1");
    app.name = QStringLiteral("Notes");
    app.store = EStore::googlePlay;
    app.markets = {QStringLiteral("gp-de")};
    int runs = 0;
    QString ranFor;
    // The body waits for the stop signal, so the task is still unfinished when the queue is
    // drained. It holds references to runs and ranFor and lives in a local closure, so the drain
    // has to end before the test returns.
    const ChartsTaskBody body = [&](QString appId, TaskHandle handle) -> QCoro::Task<TaskOutcome> {
        ++runs;
        ranFor = appId;
        co_await handle.stopped();
        co_return TaskOutcome{};
    };
    // The refusal comes at the call itself, not as a failed task: nothing is left in the queue
    // afterwards, and the message names the store.
    try {
        queueChartsTask(queue, app, std::nullopt, body);
        ADD_FAILURE() << "queued without a source";
    } catch (const SourceError &error) {
        EXPECT_EQ(error.kind(), StoreFailure::unusable);
        EXPECT_NE(error.message().indexOf(QStringLiteral("Google Play")), -1) << error.message().toStdString();
    }
    EXPECT_TRUE(queue.currentTaskList().isEmpty());
    const TaskRecord first = queueChartsTask(queue, app, QStringLiteral("python-store"), body, EActionOrigin::agent);
    // The second call finds the app's unfinished charts task and returns its record, so the id is
    // the same and the body runs once.
    const TaskRecord again = queueChartsTask(queue, app, QStringLiteral("python-store"), body);
    EXPECT_EQ(first.kind, ETaskKind::charts);
    EXPECT_EQ(first.sourceId, QStringLiteral("python-store"));
    EXPECT_EQ(first.origin, EActionOrigin::agent);
    EXPECT_EQ(again.id, first.id);
    EXPECT_EQ(queue.currentTaskList().size(), 1);
    QCoreApplication::processEvents();
    quorvel::test::awaitTask(queue.drainTaskQueue());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ranFor, "a1");
}

TEST(ChartView, TheDayComparedForEachPeriod)
{
    struct Case
    {
        std::vector<QString> days;
        int period;
        std::optional<size_t> compared;
    };
    std::vector<QString> month;
    for (int day = 1; day <= 30; ++day)
        month.push_back(QDate(2026, 3, day).toString(Qt::ISODate));
    // For a period above 0 the newest reading on or before the latest day minus the period is
    // taken, else the first one. With 02-20, 02-27 and 03-02 and 7 days the limit is 02-23, which
    // gives 02-20. For the month, 30 March minus 7 is the 23rd, at index 22. A single reading has
    // nothing to compare with.
    const Case cases[] = {
        {{"2026-03-02"}, 0, std::nullopt},
        {{"2026-03-02"}, 7, std::nullopt},
        {{"2026-02-01", "2026-03-02"}, 0, 0}, // the reading before, however old
        {{"2026-02-20", "2026-02-27", "2026-03-02"}, 7, 0}, // D-10, D-3, D: D-10
        {{"2026-02-27", "2026-03-02"}, 7, 0}, // D-3, D: the first, none is 7 days old
        {{"2026-02-22", "2026-02-23", "2026-03-02"}, 7, 1}, // exactly 7 days before qualifies
        {month, 30, 0}, // 30 days read: none lies 30 back
        {month, 7, 22},
    };
    for (const Case &c : cases)
        EXPECT_EQ(comparedReadingIndex(c.days, c.period), c.compared) << c.days.back().toStdString() << " " << c.period;
    // The standings and the view use the same day.
    const auto view = chartViewOf({reading("2026-02-27", {"A"}), reading("2026-03-02", {"B", "A"})}, std::nullopt, 7);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->dayBefore, QStringLiteral("2026-02-27"));
    // B leads the latest reading and is missing on 02-27, which serves as the compared day
    // although it is just 3 days older.
    EXPECT_TRUE(view->entries[0].entered);
}
