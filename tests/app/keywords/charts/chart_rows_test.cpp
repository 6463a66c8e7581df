// The charts tab's rows: their orders, the chart that stays selected, the groups, the grid's
// market order and the chart a group shows. Cases worked out by hand.
#include "app/keywords/charts/chart_rows.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

TrackedApp appOf(QStringList categories, QStringList markets, EStore store = EStore::appStore)
{
    TrackedApp app;
    app.id = QStringLiteral("a");
    app.storeId = QStringLiteral("1");
    app.store = store;
    app.categories = std::move(categories);
    app.markets = std::move(markets);
    return app;
}

ChartRef chart(const char *market, const char *category, EChartKind kind = EChartKind::free)
{
    return {QString::fromLatin1(market), QString::fromLatin1(category), kind};
}

// A standing with a compare day unless `compared` is false.
ChartStanding standing(ChartRef ref, std::optional<int> place, std::optional<int> before, bool compared = true,
                       std::optional<int> best = std::nullopt, int daysIn = 0)
{
    ChartStanding s;
    s.ref = ref;
    s.day = QStringLiteral("2026-03-02");
    // An empty placeBefore has two meanings: with dayBefore set, the chart was read and the app
    // was not in it; without dayBefore there was nothing to compare with.
    if (compared)
        s.dayBefore = QStringLiteral("2026-03-01");
    s.place = place;
    s.placeBefore = before;
    s.best = best;
    s.daysIn = daysIn;
    return s;
}

QStringList keysOf(const std::vector<ChartStanding> &rows)
{
    QStringList keys;
    for (const auto &row : rows)
        keys.append(chartKeyOf(row.ref));
    return keys;
}

// The order of both lists matters: ties and the chart order follow it, so 6000 goes before 6002
// and us before de.
const TrackedApp app = appOf({"6000", "6002"}, {"us", "de"});

} // namespace

TEST(ChartRows, ChangeOrderPutsEnteredFirstFellOutLastAndUnchangedAfterEveryChange)
{
    // The change is the place before minus the place now, so a move up is positive: 9 - 5 = +4 and
    // 2 - 8 = -6.
    const std::vector<ChartStanding> rows = {
        standing(chart("us", "6000"), 5, 9), // +4
        standing(chart("de", "6000"), 3, std::nullopt), // entered
        standing(chart("us", "6002"), std::nullopt, 7), // fell out
        standing(chart("de", "6002"), 8, 2), // −6
        standing(chart("us", "6000", EChartKind::paid), 4, std::nullopt, false), // one reading: no change
    };
    struct Case
    {
        bool ascending;
        QStringList keys;
    };
    // Descending gives entered, +4, -6, fell out. Ascending turns these four round, but the paid
    // row, which has no day to compare with, stays at the end both ways.
    for (const Case &c : {Case{false, {"de|6000|free", "us|6000|free", "de|6002|free", "us|6002|free", "us|6000|paid"}},
                          Case{true, {"us|6002|free", "de|6002|free", "us|6000|free", "de|6000|free", "us|6000|paid"}}})
        EXPECT_EQ(keysOf(sortChartRows(app, rows, EChartOrder::change, c.ascending)), c.keys) << c.ascending;
}

TEST(ChartRows, MissingValuesGoLastBothWaysAndTiesKeepTheChartOrder)
{
    const std::vector<ChartStanding> rows = {
        standing(chart("de", "6002"), std::nullopt, std::nullopt),
        standing(chart("de", "6000"), 4, std::nullopt),
        standing(chart("us", "6000"), 4, std::nullopt),
        standing(chart("us", "6002"), 1, std::nullopt),
        standing(chart("us", "6000", EChartKind::grossing), std::nullopt, std::nullopt),
    };
    EXPECT_EQ(keysOf(sortChartRows(app, rows, EChartOrder::place, true)),
              (QStringList{"us|6002|free", "us|6000|free", "de|6000|free", "us|6000|grossing", "de|6002|free"}));
    // Turning the ascending list round would not do: us still goes before de at place 4, and the
    // two rows without a place keep both their position at the end and their order, 6000 before
    // 6002.
    EXPECT_EQ(keysOf(sortChartRows(app, rows, EChartOrder::place, false)),
              (QStringList{"us|6000|free", "de|6000|free", "us|6002|free", "us|6000|grossing", "de|6002|free"}));
    // The chart order: category, then kind, then market; an unknown category after the rest.
    const std::vector<ChartStanding> mixed = {standing(chart("us", "7000"), 1, 1), standing(chart("de", "6000"), 1, 1),
                                              standing(chart("us", "6000", EChartKind::paid), 1, 1),
                                              standing(chart("us", "6000"), 1, 1)};
    EXPECT_EQ(keysOf(sortChartRows(app, mixed, EChartOrder::chart, true)),
              (QStringList{"us|6000|free", "de|6000|free", "us|6000|paid", "us|7000|free"}));
    // Here the whole order is turned round, so the unknown category 7000 goes first: it counts as
    // a last position, not as a missing value that stays at the end.
    EXPECT_EQ(keysOf(sortChartRows(app, mixed, EChartOrder::chart, false)),
              (QStringList{"us|7000|free", "us|6000|paid", "de|6000|free", "us|6000|free"}));
}

TEST(ChartRows, TheSelectedChartAfterARefresh)
{
    // The rows are not sorted by place. That lets the first placed row (de 6002 at 6) differ from
    // the best placed one (us 6002 at 2), and de 6000 without a place come before both.
    const std::vector<ChartStanding> rows = {standing(chart("de", "6000"), std::nullopt, std::nullopt),
                                             standing(chart("de", "6002"), 6, std::nullopt),
                                             standing(chart("us", "6002"), 2, std::nullopt)};
    struct Case
    {
        const char *name;
        std::optional<QString> toOpen;
        std::optional<ChartRef> selected;
        std::optional<ChartRef> expected;
    };
    // The tries go in this order: the chart asked for, the selected chart, a row with the same
    // category and kind in another market, the first row with a place. For gb 6002 both de and us
    // would match, and the earlier row wins.
    const Case cases[] = {
        {"asked for and there", QStringLiteral("us|6002|free"), chart("de", "6000"), chart("us", "6002")},
        {"asked for, missing: the selection stays", QStringLiteral("fr|6000|free"), chart("de", "6000"),
         chart("de", "6000")},
        {"its market left: the same chart elsewhere", std::nullopt, chart("gb", "6002"), chart("de", "6002")},
        {"nowhere: the first placed row", std::nullopt, chart("gb", "6017"), chart("de", "6002")},
        {"nothing selected: the first placed row", std::nullopt, std::nullopt, chart("de", "6002")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pickShownChart(rows, c.toOpen, c.selected), c.expected) << c.name;
    EXPECT_EQ(pickShownChart({}, QStringLiteral("us|6002|free"), chart("us", "6002")), std::nullopt);
    // With no placed row at all the first row is taken, so a chart is still shown.
    const std::vector<ChartStanding> unplaced = {standing(chart("us", "6002"), std::nullopt, std::nullopt),
                                                 standing(chart("de", "6000"), std::nullopt, std::nullopt)};
    EXPECT_EQ(pickShownChart(unplaced, std::nullopt, std::nullopt), chart("us", "6002"));
}

TEST(ChartRows, GroupsFollowTheAppsCategoriesThenTheStoresKinds)
{
    const std::vector<ChartStanding> rows = {standing(chart("us", "6002", EChartKind::paid), 1, 1),
                                             standing(chart("us", "6000", EChartKind::grossing), 1, 1),
                                             standing(chart("de", "6002", EChartKind::paid), 2, 2),
                                             standing(chart("us", "6000"), 3, 3)};
    const auto groups = chartGroupsOfRows(app, rows);
    // Four rows make three groups, as the two paid rows of 6002 share one. Pairs without a row,
    // such as 6000 paid, get no group. Category goes before kind, so 6000 grossing comes ahead of
    // 6002 paid.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].first, (ChartGroupKey{"6000", EChartKind::free}));
    EXPECT_EQ(groups[1].first, (ChartGroupKey{"6000", EChartKind::grossing}));
    EXPECT_EQ(groups[2].first, (ChartGroupKey{"6002", EChartKind::paid}));
    EXPECT_EQ(keysOf(groups[2].second), (QStringList{"us|6002|paid", "de|6002|paid"}));
}

TEST(ChartRows, GridMarketOrderAndTheChartOfAGroup)
{
    const TrackedApp wide = appOf({"6000"}, {"us", "de", "fr", "gb"});
    const std::vector<ChartStanding> rows = {standing(chart("us", "6000"), 9, 1), standing(chart("de", "6000"), 3, 1),
                                             standing(chart("fr", "6000"), std::nullopt, 1),
                                             standing(chart("gb", "6000"), 3, 1)};
    const ChartGroupKey free{"6000", EChartKind::free};
    // Without a group there are no places to sort by, and the app's own market order comes back.
    EXPECT_EQ(gridMarketOrder(wide.markets, rows, std::nullopt, true), wide.markets);
    EXPECT_EQ(gridMarketOrder(wide.markets, rows, free, true), (QStringList{"de", "gb", "us", "fr"}));
    // The places are us 9, de 3, gb 3 and fr none. Descending moves us ahead, but de stays before
    // gb, as in the app's markets, and fr stays last.
    EXPECT_EQ(gridMarketOrder(wide.markets, rows, free, false), (QStringList{"us", "de", "gb", "fr"}));
    // The selected chart's market first, else the best place (the first of equals).
    EXPECT_EQ(chartOfGroup(wide, rows, free, chart("fr", "6002")), chart("fr", "6000"));
    EXPECT_EQ(chartOfGroup(wide, rows, free, std::nullopt), chart("de", "6000"));
    const std::vector<ChartStanding> unplaced = {standing(chart("gb", "6000"), std::nullopt, std::nullopt),
                                                 standing(chart("de", "6000"), std::nullopt, std::nullopt)};
    // Neither row has a place, so the app's market order decides: de comes before gb although its
    // row is given second.
    EXPECT_EQ(chartOfGroup(wide, unplaced, free, std::nullopt), chart("de", "6000"));
    EXPECT_EQ(chartOfGroup(wide, unplaced, {"6017", EChartKind::free}, std::nullopt), std::nullopt);
}

TEST(ChartRows, EnteredLeftAndChangeNeedACompareDay)
{
    EXPECT_TRUE(enteredChart(standing(chart("us", "6000"), 3, std::nullopt)));
    EXPECT_FALSE(enteredChart(standing(chart("us", "6000"), 3, std::nullopt, false)));
    EXPECT_TRUE(leftChart(standing(chart("us", "6000"), std::nullopt, 3)));
    EXPECT_EQ(chartChange(standing(chart("us", "6000"), 3, 10)), 7);
    // A chart the app left has no place now to subtract, so it gets a fixed value far below an
    // ordinary drop such as -6; this sends it to the low end of the change order.
    EXPECT_EQ(chartChangeSortValue(standing(chart("us", "6000"), std::nullopt, 3)), -1'000'000);
    EXPECT_EQ(latestChartDay({}), std::nullopt);
}
