// The app's and its competitors' chart standings as the composition reads them over the
// real container and a real database file: what a load holds, the 500 ms wait before a
// reload, one more load when asked during one, an idea, and the order of the rows.
#include "tests/app/ui/charts/charts_world.h"

#include "app/keywords/rivals/rival_charts_state.h"
#include "app/ui/charts/charts_tab_rows.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

const ChartRef usFree{QStringLiteral("us"), QStringLiteral("6000"), EChartKind::free};
const ChartRef deFree{QStringLiteral("de"), QStringLiteral("6000"), EChartKind::free};

struct RivalCharts : ::testing::Test
{
    // In us, "own" stands third in reading 1 and first in reading 0, so reading 1 is the earlier
    // one: the tests get place 1 with placeBefore 3. In de, "own" is missing and r1 stands second.
    void SetUp() override
    {
        app =
            world.addApp(QStringLiteral("a1"), {QStringLiteral("6000")}, {QStringLiteral("us"), QStringLiteral("de")});
        // r1 is the one app followed. "x" stands in the charts too but is no competitor, which is
        // why a load holds placements for two apps and not three.
        world.follow(QStringLiteral("a1"), QStringLiteral("r1"));
        world.storeReading(usFree, 1, {"r1", "x", "own"});
        world.storeReading(usFree, 0, {"own", "r1"});
        world.storeReading(deFree, 0, {"x", "r1"});
        // Cards are stored for us alone, so the de entry of cardsByMarket is there but empty.
        world.storeCards(QStringLiteral("us"), {"own", "r1"});
        workspace = world.openWorkspace(app);
    }

    std::shared_ptr<RivalChartsState> open()
    {
        RivalChartsServices services = rivalChartsServicesOf(*world.container);
        // The world's clock replaces the container's, so the wait before a reload passes only when
        // a test advances it.
        services.clock = world.waits.get();
        auto state = std::make_shared<RivalChartsState>(workspace, std::move(services));
        // A value alone is not enough, since a load may still be running. A failed wait is
        // recorded with EXPECT because ASSERT cannot be used in a function that returns something.
        EXPECT_TRUE(spinUntil([&] {
            world.deliverAnnouncements();
            return state->rivalChartStandings.value().has_value() && !state->isLoading();
        }));
        return state;
    }

    // Declared first, so it is destroyed last, after the workspace opened from it.
    ChartsWorld world;
    TrackedApp app;
    std::shared_ptr<WorkspaceController> workspace;
};

} // namespace

TEST_F(RivalCharts, ALoadHoldsThePlacementsOfTheAppAndItsCompetitorsAndTheirCards)
{
    auto state = open();
    const RivalChartPlaces &places = *state->rivalChartStandings.value();
    ASSERT_EQ(places.placementsByApp.size(), 2u);
    const RivalChartGroups groups = rivalChartGroups(app, places, app.markets, 0, {"r1"});
    // Both charts share the category 6000 and the free kind, so they make one group with a row for
    // each market, us before de as in app.markets.
    ASSERT_EQ(groups.groups.size(), 1u);
    ASSERT_EQ(groups.groups[0].rows.size(), 2u);
    const RivalChartRow &us = groups.groups[0].rows[0];
    EXPECT_EQ(us.chart, usFree);
    EXPECT_EQ(placeOfApp(us, "own"), 1);
    EXPECT_EQ(placeOfApp(us, "r1"), 2);
    EXPECT_EQ(us.standings.at("own").placeBefore, 3);
    EXPECT_EQ(placeOfApp(groups.groups[0].rows[1], "r1"), 2);
    EXPECT_EQ(rivalChartTally(groups, "r1", "own"), (RivalChartTally{1, 2}));
    EXPECT_EQ(places.cardsByMarket.at("us").count("r1"), 1u);
    EXPECT_TRUE(places.cardsByMarket.at("de").empty());
}

TEST_F(RivalCharts, ReadingsInHalfASecondReloadOnceAndOneDuringALoadOnceMore)
{
    auto state = open();
    const int before = state->loadCount();
    for (int i = 0; i < 3; ++i) {
        world.storeReading(deFree, 0, {"own"});
        world.waits->advance(150ms);
    }
    // The clock stands 450 ms after the first reading and 150 ms after the last, so no reload is
    // due yet.
    EXPECT_EQ(state->loadCount(), before) << "the wait restarts with each reading";
    world.waits->advance(500ms);
    EXPECT_TRUE(spinUntil([&] { return state->loadCount() == before + 1 && !state->isLoading(); }));
    // A chart of a category the app is not in waits for nothing.
    world.storeReading({QStringLiteral("us"), QStringLiteral("6017"), EChartKind::free}, 0, {"own"});
    // 600 ms is longer than the wait, so a reload set off by this reading would have been counted
    // by now.
    world.waits->advance(600ms);
    world.deliverAnnouncements();
    EXPECT_EQ(state->loadCount(), before + 1);

    // The first call starts a load and the two made during it fold into one more: before + 1 from
    // the readings, then two loads, gives before + 3 and not before + 4.
    state->reload();
    state->reload();
    state->reload();
    EXPECT_TRUE(spinUntil([&] { return state->loadCount() == before + 3; }));
    world.deliverAnnouncements();
    EXPECT_EQ(state->loadCount(), before + 3);
}

TEST_F(RivalCharts, AnIdeaHasNothingToCompare)
{
    // The fixture's workspace must be replaced before open(), which builds the state over whatever
    // workspace holds then.
    workspace = world.openWorkspace(
        world.addApp(QStringLiteral("i1"), {QStringLiteral("6000")}, {QStringLiteral("us")}, EAppKind::idea));
    auto state = open();
    // Loaded and empty differ from not loaded: the optional holds a default RivalChartPlaces, or
    // the wait in open() would not end.
    EXPECT_EQ(*state->rivalChartStandings.value(), RivalChartPlaces{});
}

TEST_F(RivalCharts, AColumnCyclesAscendingDescendingOffAndAnotherStartsAscending)
{
    auto state = open();
    struct Step
    {
        const char *press;
        std::optional<QString> column;
        bool ascending;
    };
    // The steps share one state, so their order matters. The third press on "own" clears the
    // column and puts the direction back to ascending, which is where the fourth starts.
    for (const Step &step : {Step{"own", QStringLiteral("own"), true}, Step{"own", QStringLiteral("own"), false},
                             Step{"own", std::nullopt, true}, Step{"own", QStringLiteral("own"), true},
                             Step{"r1", QStringLiteral("r1"), true}}) {
        state->toggleChartSort(QString::fromLatin1(step.press));
        EXPECT_EQ(state->sortColumn.value(), step.column) << step.press;
        EXPECT_EQ(state->sortAscending.value(), step.ascending) << step.press;
    }
    // Only the column in force has a direction; the one it replaced gives nullopt.
    EXPECT_EQ(state->sortDirectionFor("r1"), true);
    EXPECT_EQ(state->sortDirectionFor("own"), std::nullopt);
    state->toggleGroupExpanded({QStringLiteral("6000"), EChartKind::free});
    EXPECT_EQ(state->expandedGroups.value().size(), 1u);
    state->toggleGroupExpanded({QStringLiteral("6000"), EChartKind::free});
    EXPECT_TRUE(state->expandedGroups.value().empty());
}
