// The charts tab's controller over the real container, a real database file and the
// manual clocks: rows of the markets shown, the compare period, the board of the chart
// selected, the reload discipline and its failures.
#include "tests/app/ui/charts/charts_world.h"

#include "app/ai/actions/chart_queries.h"
#include "app/core/db/local_database.h"
#include "app/core/db/sqlite_session.h"
#include "app/core/util/failures.h"
#include "app/ui/charts/charts_tab_rows.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

// These charts feed a fixture that fills the database, opens a workspace on one app and then a
// controller on that workspace. Tests change the workspace or the controller and read the result
// back from the controller's values. Row changes are read at once, while boards, notices and
// reloads are waited for by turning the event loop and delivering announcements. The shared clock
// moves only when a test advances it, so waits are exact.
const ChartRef usFree{QStringLiteral("us"), QStringLiteral("6000"), EChartKind::free};
const ChartRef usPaid{QStringLiteral("us"), QStringLiteral("6000"), EChartKind::paid};
const ChartRef deFree{QStringLiteral("de"), QStringLiteral("6000"), EChartKind::free};

// Budget Buddy ("own") in the US and Germany: the US free chart read 10, 7 and 0 days
// ago, the paid one today only, the German one today.
struct ChartsTab : ::testing::Test
{
    // Readings and cards are stored before the controller opens, so the first rows already hold
    // them and tests can read rows without waiting.
    void SetUp() override
    {
        app =
            world.addApp(QStringLiteral("a1"), {QStringLiteral("6000")}, {QStringLiteral("us"), QStringLiteral("de")});
        // A place is the position in the list, counted from one: own is #2 ten days ago, #1 seven
        // days ago, missing yesterday and #3 today. The tests below rest on these four values.
        world.storeReading(usFree, 10, {"x", "own", "y"});
        world.storeReading(usFree, 7, {"own", "x"});
        world.storeReading(usFree, 1, {"x", "y", "z"});
        world.storeReading(usFree, 0, {"y", "x", "own", "n"});
        world.storeReading(usPaid, 0, {"p", "q"});
        world.storeReading(deFree, 0, {"own"});
        world.storeCards(QStringLiteral("us"), {"x", "y", "own", "n"});
        workspace = world.openWorkspace(app);
        workspace->selectMarket(QStringLiteral("us"));
        charts = world.openCharts(workspace);
    }

    // Gives null when no row has the chart. The pointer leads into the current rows, so take it
    // again after a call that replaces them.
    const ChartStanding *rowOf(const ChartRef &ref) const
    {
        for (const ChartStanding &row : charts->rows.value())
            if (row.ref == ref)
                return &row;
        return nullptr;
    }

    // Members are destroyed in reverse order, so the controllers let go of the world before it
    // goes.
    ChartsWorld world;
    TrackedApp app;
    std::shared_ptr<WorkspaceController> workspace;
    std::shared_ptr<ChartsController> charts;
};

} // namespace

TEST_F(ChartsTab, KeptReadingsOfferTheTabAndShowTheMarketInScope)
{
    // No module reads the App Store's charts; the readings kept are enough for the tab.
    EXPECT_TRUE(spinUntil([&] { return workspace->chartsState.value() == EChartsState::kept; }));
    EXPECT_TRUE(workspace->offeredTabs().contains(EWorkspaceTab::charts));
    EXPECT_FALSE(charts->canReadCharts());
    ASSERT_EQ(charts->rows.value().size(), 2u) << "only the US charts";
    // Placed rows first: the free chart (#3), then the paid one where the app is out.
    EXPECT_EQ(charts->rows.value()[0].ref, usFree);
    EXPECT_EQ(charts->rows.value()[0].place, 3);
    EXPECT_EQ(charts->rows.value()[0].placeBefore, std::nullopt) << "yesterday's reading did not hold it";
    EXPECT_EQ(charts->rows.value()[1].ref, usPaid);
    EXPECT_EQ(charts->selectedChart.value(), usFree);
    // The selection is kept as market, number and kind joined by bars, the same form that
    // chartToShow takes.
    EXPECT_EQ(workspace->chartSelection.value(), QStringLiteral("us|6000|free"));
    EXPECT_EQ(charts->latestDay(), world.today());

    workspace->setAllMarkets(true);
    // Read with no wait: the German row has to be there as soon as the setting changes.
    EXPECT_EQ(charts->rows.value().size(), 3u);
    EXPECT_TRUE(charts->showsSeveralMarkets());
    ASSERT_TRUE(rowOf(deFree));
    EXPECT_EQ(rowOf(deFree)->place, 1);
}

TEST_F(ChartsTab, ThePeriodPicksTheDayComparedWith)
{
    struct Case
    {
        int days;
        int back; // the compare day, days before today
        std::optional<int> placeBefore;
    };
    // Seven days back there is a reading, with own #1. Thirty days reach past the oldest reading,
    // so the day ten back stands in, with #2. Zero takes the reading before today's, yesterday's,
    // where own is missing.
    for (const Case &c : {Case{7, 7, 1}, Case{30, 10, 2}, Case{0, 1, std::nullopt}}) {
        charts->setCompareDays(c.days);
        const ChartStanding *row = rowOf(usFree);
        ASSERT_TRUE(row) << c.days;
        EXPECT_EQ(row->dayBefore, ChartQueries::daysBefore(world.today(), c.back)) << c.days;
        EXPECT_EQ(row->placeBefore, c.placeBefore) << c.days;
        // These counts don't depend on the period: four readings, own in three of them, best place
        // #1.
        EXPECT_EQ(row->daysRead, 4) << c.days;
        EXPECT_EQ(row->daysIn, 3) << c.days;
        EXPECT_EQ(row->best, 1) << c.days;
        // The trail has one slot a day and ends with today, so n days ago is slot 29 - n: slot 22
        // holds the #1 of a week ago, and slot 28 is empty for yesterday.
        ASSERT_EQ(row->trail.size(), 30u);
        EXPECT_EQ(row->trail.back(), 3);
        EXPECT_EQ(row->trail[size_t(29 - 7)], 1);
        EXPECT_EQ(row->trail[size_t(29 - 1)], std::nullopt);
    }
}

TEST_F(ChartsTab, OrdersStartInTheirOwnDirectionAndFlipOnASecondChoice)
{
    struct Step
    {
        EChartOrder order;
        bool ascending;
    };
    // The steps build on each other: choosing the order already in force flips it, and choosing
    // another starts in that order's own direction.
    for (const Step &step :
         {Step{EChartOrder::change, false}, Step{EChartOrder::change, true}, Step{EChartOrder::daysIn, false},
          Step{EChartOrder::place, true}, Step{EChartOrder::place, false}, Step{EChartOrder::best, true}}) {
        charts->setChartOrder(step.order);
        EXPECT_EQ(charts->order.value(), step.order);
        EXPECT_EQ(charts->ascending.value(), step.ascending) << enumName(step.order).toStdString();
    }
    // Place, descending: the placed row still before the one without a place.
    charts->setChartOrder(EChartOrder::place);
    // The loop ended on best, so the call before this one starts place ascending and this one
    // flips it.
    charts->setChartOrder(EChartOrder::place);
    ASSERT_FALSE(charts->ascending.value());
    EXPECT_EQ(charts->rows.value().front().ref, usFree);
}

TEST_F(ChartsTab, TheBoardOfTheSelectedChartWithItsCards)
{
    charts->setCompareDays(7);
    const QString weekAgo = ChartQueries::daysBefore(world.today(), 7);
    // Waits for the compare day and not just for a board, since a board made for the earlier
    // period may still be showing.
    ASSERT_TRUE(spinUntil([&] {
        world.deliverAnnouncements();
        return charts->selectedSummary.value() && charts->selectedSummary.value()->dayBefore == weekAgo;
    }));
    const auto &summary = charts->selectedSummary.value();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->day, world.today());
    ASSERT_EQ(summary->entries.size(), 4u);
    // Today reads y, x, own, n and a week ago own, x: own went from #1 to #3, y and n are new, and
    // nothing fell out.
    EXPECT_EQ(summary->entries[2].storeId, QStringLiteral("own"));
    EXPECT_EQ(summary->entries[2].placeBefore, 1);
    EXPECT_TRUE(summary->entries[0].entered) << "y was not in the chart 7 days ago";
    EXPECT_TRUE(summary->fellOut.empty());
    EXPECT_EQ(charts->boardCards.value().size(), 4u);
    EXPECT_EQ(charts->boardCards.value().at(QStringLiteral("n")).card.name, QStringLiteral("Name of n"));

    // Two selections in a row: only the last one's board shows.
    charts->selectChart(usPaid);
    charts->selectChart(usFree);
    charts->selectChart(usPaid);
    // The three selections were made without a turn of the event loop, so their loads may overlap.
    EXPECT_TRUE(spinUntil([&] {
        world.deliverAnnouncements();
        return charts->selectedSummary.value() && charts->selectedSummary.value()->ref == usPaid;
    }));
    EXPECT_EQ(charts->boardFilter.value(), EChartFilter::all);
    // One more delivery gives a late board of the free chart its chance to arrive; the paid one
    // must stay.
    world.deliverAnnouncements();
    EXPECT_EQ(charts->selectedSummary.value()->ref, usPaid);
    EXPECT_TRUE(charts->boardCards.value().empty()) << "no card of p or q was stored";
}

TEST_F(ChartsTab, StoredReadingsInHalfASecondReloadOnceAndOneDuringALoadOnceMore)
{
    const int before = *world.placementReads;
    for (int i = 0; i < 3; ++i) {
        world.storeReading(deFree, 0, {"a", "own"});
        world.waits->advance(150ms);
    }
    // 450 ms have passed since the first reading but 150 since the last, so the half second is not
    // over.
    EXPECT_EQ(*world.placementReads, before) << "the wait restarts with each reading";
    world.waits->advance(500ms);
    EXPECT_TRUE(spinUntil([&] { return *world.placementReads == before + 1; }));
    // A reading of another app's chart waits for nothing.
    world.storeReading({QStringLiteral("fr"), QStringLiteral("6000"), EChartKind::free}, 0, {"own"});
    world.waits->advance(600ms);
    ASSERT_TRUE(world.settle(*charts));
    EXPECT_EQ(*world.placementReads, before + 1);

    // Asked twice while a load runs (held until the asks are made): one more load after
    // it, not two.
    world.holdPlacementReads();
    // The count goes up when a load starts. Holding the first one keeps it running, so the other
    // two asks join into a single later load.
    charts->loadPlacements();
    charts->loadPlacements();
    charts->loadPlacements();
    EXPECT_EQ(*world.placementReads, before + 2) << "the later asks wait for the running load";
    world.releasePlacementReads();
    EXPECT_TRUE(spinUntil([&] { return *world.placementReads == before + 3; }));
    world.deliverAnnouncements();
    EXPECT_EQ(*world.placementReads, before + 3);
    workspace->setAllMarkets(true);
    // The German chart was stored again for today with own second, so the #1 from the set-up must
    // be gone.
    EXPECT_EQ(rowOf(deFree)->place, 2);
}

TEST_F(ChartsTab, AStoredRowThatDoesNotReadIsAnErrorAndThePlacesStay)
{
    const auto rowsBefore = charts->rows.value();
    // Written by SQL because 'weekly' stands where a chart's kind belongs. The insert is waited
    // for, so the load below meets the row.
    world.container->resolve<LocalDatabase>()
        .run([&](SqliteSession &s) {
            s.execute(QStringLiteral("INSERT INTO d_b_chart_items VALUES ('us', '6000', 'weekly', '%1', 'apple', "
                                     "'[\"own\"]', 0)")
                          .arg(world.today()));
        })
        .waitForFinished();
    charts->loadPlacements();
    EXPECT_TRUE(spinUntil([&] {
        world.deliverAnnouncements();
        return !world.noticesOf(NoticeKind::error).empty();
    }));
    // A failed load leaves the earlier rows in place instead of emptying the list.
    EXPECT_EQ(charts->rows.value(), rowsBefore);
}

TEST_F(ChartsTab, ReadingWithoutASourceOrWithAFullQueueSaysSo)
{
    currentServices().set(world.container);
    charts->readChartsOfOpenApp();
    ASSERT_EQ(world.noticesOf(NoticeKind::error).size(), 1u);
    EXPECT_EQ(charts->chartsTask.value(), std::nullopt);

    ChartsServices full = chartsServicesOf(*world.container);
    // Just the queueing call is replaced. Its return type is written out because a body that only
    // throws would be taken as returning void.
    full.queueCharts = [](TrackedApp) -> TaskRecord { throw TaskQueueFullError(10); };
    auto refused = std::make_shared<ChartsController>(workspace, std::move(full));
    refused->readChartsOfOpenApp();
    // A full queue is a plain notice carrying the exception's own text, unlike the missing source,
    // which is an error.
    ASSERT_EQ(world.noticesOf(NoticeKind::plain).size(), 1u);
    EXPECT_EQ(world.noticesOf(NoticeKind::plain).front().text, QString::fromUtf8(TaskQueueFullError(10).what()));
    EXPECT_EQ(world.noticesOf(NoticeKind::plain).front().length, NoticeLength::longTime);
    refused->dispose();
    // Cleared so that nothing later finds the container of this test's world.
    currentServices().set(nullptr);
}

TEST_F(ChartsTab, AChartAskedForIsShownOnceAndTheRequestCleared)
{
    workspace->setAllMarkets(true);
    workspace->chartToShow.set(QStringLiteral("de|6000|free"));
    EXPECT_EQ(charts->selectedChart.value(), deFree);
    EXPECT_EQ(workspace->chartToShow.value(), std::nullopt);
    // A request that matches no row is cleared as well, so it can't take effect when rows change
    // later, and the selection stays.
    workspace->chartToShow.set(QStringLiteral("fr|6017|free"));
    EXPECT_EQ(charts->selectedChart.value(), deFree) << "no row has it";
    EXPECT_EQ(workspace->chartToShow.value(), std::nullopt);
}
