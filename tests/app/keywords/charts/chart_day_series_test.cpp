// The selected chart day by day: the grids of readings and placements, the lines and the
// entries never in the chart, and the app's best standing in another chart. Cases worked
// out by hand.
#include "app/keywords/charts/chart_day_series.h"
#include "app/sources/markets/market_names.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

const ChartRef usFree{QStringLiteral("us"), QStringLiteral("6000"), EChartKind::free};

ChartSnapshot reading(const QString &day, QStringList ranking, ChartRef ref = usFree)
{
    return {ref, day, QStringLiteral("src"), std::move(ranking), QDateTime()};
}

QString march(int day)
{
    // The day is padded to two digits, so march(5) gives 2026-03-05. The grids hold their days as
    // text and the tests look them up with indexOf, which would give -1 for 2026-03-5 and turn
    // into a huge index after the cast.
    return QStringLiteral("2026-03-%1").arg(day, 2, 10, QLatin1Char('0'));
}

// The default store id equals the "own" entry of the rankings, which is how the app is found in a
// reading; std::nullopt makes an app that no ranking can hold.
TrackedApp appOf(QStringList markets, std::optional<QString> storeId = QStringLiteral("own"))
{
    TrackedApp app;
    app.id = QStringLiteral("a");
    app.name = QStringLiteral("Own app");
    app.storeId = std::move(storeId);
    app.categories = {QStringLiteral("6000")};
    app.markets = std::move(markets);
    return app;
}

DBRivalItem rival(const QString &id, std::optional<QString> categories = std::nullopt)
{
    DBRivalItem item;
    item.forAppId = QStringLiteral("a");
    item.appId = id;
    item.name = QStringLiteral("Name ") + id;
    item.categories = std::move(categories);
    return item;
}

QStringList labelsOf(const ChartDaySeries &series)
{
    QStringList labels;
    for (const ChartDayLine &line : series.lines)
        labels.append(line.label);
    return labels;
}

QStringList neverOf(const ChartDaySeries &series)
{
    QStringList labels;
    for (const NeverInChart &entry : series.never)
        labels.append(entry.label + (entry.competitor ? QStringLiteral("*") : QString()));
    return labels;
}

ChartStanding standing(ChartRef ref, std::optional<int> place, std::optional<int> best)
{
    ChartStanding row;
    row.ref = std::move(ref);
    row.place = place;
    row.best = best;
    return row;
}

} // namespace

TEST(ChartDayGrid, ThirtyDaysEndingOnTheLatestReadingWithPlacesOnReadDaysOnly)
{
    // Three readings given out of order; the 10th is read twice and the later one counts.
    const ChartDayGrid grid = dayGridFromSnapshots({reading(march(20), {"x", "own"}), reading(march(10), {"own"}),
                                                    reading(march(2), {"y"}), reading(march(10), {"y", "x", "own"})},
                                                   {"own", "x", "nobody"});
    ASSERT_EQ(grid.days.size(), 30);
    // March gives 20 of the 30 days, 1 to 20, and February the other 10, 19 to 28, as 2026 is no
    // leap year.
    EXPECT_EQ(grid.days.first(), QStringLiteral("2026-02-19"));
    EXPECT_EQ(grid.days.last(), march(20));
    EXPECT_EQ(std::count(grid.read.begin(), grid.read.end(), true), 3);
    struct Case
    {
        const char *id;
        QString day;
        std::optional<int> place;
    };
    // The 10th was read as {own} and then as {y, x, own}: place 3 shows that the second reading
    // replaced the first, which would give 1. The 2nd was read without "own" and the 15th not at
    // all, and both give no place, so it takes grid.read to tell them apart.
    for (const Case &c : {Case{"own", march(20), 2}, Case{"own", march(10), 3}, Case{"x", march(20), 1},
                          Case{"own", march(2), std::nullopt}, Case{"own", march(15), std::nullopt},
                          Case{"nobody", march(20), std::nullopt}}) {
        // at() throws for a missing key, so this also checks that "nobody", an id in no ranking,
        // still gets a full row of 30 empty places.
        const auto &places = grid.places.at(QString::fromLatin1(c.id));
        ASSERT_EQ(places.size(), 30u);
        EXPECT_EQ(places[size_t(grid.days.indexOf(c.day))], c.place) << c.id << " " << c.day.toStdString();
    }
    EXPECT_FALSE(grid.read[size_t(grid.days.indexOf(march(15)))]);
    // With no readings there is no latest day to end on, so the grid stays as default built and
    // gets no row even for the id asked for.
    EXPECT_EQ(dayGridFromSnapshots({}, {"own"}), ChartDayGrid{});
}

TEST(ChartDayGrid, ChartGridsShareTheDaysEndingOnTheLatestPlacementOfAny)
{
    const ChartRef deFree{QStringLiteral("de"), QStringLiteral("6000"), EChartKind::free};
    const auto grids =
        dayGridsByChart({{usFree, march(5), 4}, {deFree, march(9), std::nullopt}, {usFree, march(8), 2}});
    ASSERT_EQ(grids.size(), 2u);
    const ChartDayGrid &us = grids.at(chartKeyOf(usFree));
    const ChartDayGrid &de = grids.at(chartKeyOf(deFree));
    EXPECT_EQ(us.days, de.days);
    // On the 9th the German chart alone was read, and without a place. It still sets the end of
    // the window for both charts, so one index means the same day in either grid.
    EXPECT_EQ(us.days.last(), march(9));
    EXPECT_EQ(us.places.size(), 1u);
    EXPECT_EQ(us.places.at(chartKeyOf(usFree))[size_t(us.days.indexOf(march(5)))], 4);
    EXPECT_EQ(us.places.at(chartKeyOf(usFree))[29], std::nullopt);
    EXPECT_FALSE(us.read[29]);
    EXPECT_TRUE(de.read[29]) << "read, without a place";
    EXPECT_TRUE(dayGridsByChart({}).empty());
}

TEST(ChartDaySeries, OneMarketDrawsTheAppAndTheFirstSevenRivalsWithPlaces)
{
    // The ranking puts "own" at place 1 and rival number i at place i + 1. With the app and at
    // most seven rivals drawn, r7 at place 8 is the last line, while r8 and r9 have places 9 and
    // 10 and are still left out.
    std::vector<DBRivalItem> rivals;
    QStringList ranking{"own"};
    for (int i = 1; i <= 9; ++i) {
        rivals.push_back(rival(QStringLiteral("r%1").arg(i)));
        ranking.append(QStringLiteral("r%1").arg(i));
    }
    const ChartDaySeries series =
        buildChartDaySeries(appOf({"us"}), usFree, {reading(march(3), ranking)}, {false, {}, rivals});
    EXPECT_EQ(labelsOf(series),
              (QStringList{"Own app", "Name r1", "Name r2", "Name r3", "Name r4", "Name r5", "Name r6", "Name r7"}));
    for (int i = 0; i < int(series.lines.size()); ++i) {
        EXPECT_EQ(series.lines[size_t(i)].colourIndex, i);
        EXPECT_EQ(series.lines[size_t(i)].places[29], i + 1);
    }
    EXPECT_TRUE(series.never.empty()) << "the eighth and ninth appear nowhere";
}

TEST(ChartDaySeries, NeverInTheChartLeavesOutRivalsOfOtherCategories)
{
    struct Case
    {
        const char *name;
        std::optional<QString> categories;
        bool listed;
    };
    // The rival "r" is absent from the ranking each time. Missing or empty categories say nothing
    // against the chart, so the rival is listed; a filled list without 6000, the chart's category,
    // keeps it out.
    for (const Case &c : {Case{"not stored", std::nullopt, true}, Case{"empty list", QStringLiteral("[]"), true},
                          Case{"holds the chart's", QStringLiteral("[\"6000\",\"6001\"]"), true},
                          Case{"other categories", QStringLiteral("[\"6014\"]"), false}}) {
        const ChartDaySeries series = buildChartDaySeries(appOf({"us"}), usFree, {reading(march(3), {"x", "own"})},
                                                          {false, {}, {rival(QStringLiteral("r"), c.categories)}});
        EXPECT_EQ(labelsOf(series), QStringList{"Own app"}) << c.name;
        EXPECT_EQ(neverOf(series), c.listed ? QStringList{"Name r*"} : QStringList{}) << c.name;
    }
    // The app itself out of the chart is listed first, not as a competitor.
    const ChartDaySeries out = buildChartDaySeries(appOf({"us"}), usFree, {reading(march(3), {"r"})},
                                                   {false, {}, {rival(QStringLiteral("r"))}});
    EXPECT_EQ(labelsOf(out), QStringList{"Name r"});
    // Colours count the lines drawn: with no line for the app, the first rival takes index 0
    // instead of leaving it free.
    EXPECT_EQ(out.lines.front().colourIndex, 0);
    EXPECT_EQ(neverOf(out), QStringList{"Own app"});
    // An app without a store id has no line of its own.
    EXPECT_EQ(neverOf(buildChartDaySeries(appOf({"us"}, std::nullopt), usFree, {reading(march(3), {"x"})}, {})),
              QStringList{});
}

TEST(ChartDaySeries, SeveralMarketsDrawAMarketLineInTheColourOfItsPosition)
{
    const auto chartIn = [](const char *market) {
        return ChartRef{QString::fromLatin1(market), QStringLiteral("6000"), EChartKind::free};
    };
    const std::vector<ChartPlacement> placements = {
        {chartIn("us"), march(4), 3},
        {chartIn("fr"), march(4), std::nullopt}, // read, never placed
        {chartIn("de"), march(4), 12},
        {{QStringLiteral("de"), QStringLiteral("6000"), EChartKind::paid}, march(4), 1}, // another kind
    };
    // "gb" has no grid: neither a line nor a never entry, but it keeps its position.
    const ChartDaySeries series = buildChartDaySeries(appOf({"us", "gb", "de", "fr"}), chartIn("us"), {},
                                                      {true, placements, {rival(QStringLiteral("r"))}});
    ASSERT_EQ(series.lines.size(), 2u);
    EXPECT_EQ(series.lines[0].label, QStringLiteral("US · ") + countryDisplayName(QStringLiteral("us")));
    EXPECT_EQ(series.lines[0].colourIndex, 0);
    // Colours go by position in the app's markets: us 0, gb 1, de 2, fr 3. The German line is the
    // second drawn but keeps colour 2, since gb holds 1 even without data.
    EXPECT_EQ(series.lines[1].colourIndex, 2);
    EXPECT_EQ(series.lines[1].places[29], 12);
    // The rival is passed in as well, yet it gets neither a line nor an entry here: with several
    // markets the series is about the app alone.
    ASSERT_EQ(series.never.size(), 1u);
    EXPECT_EQ(series.never[0].marketCode, QStringLiteral("fr"));
    EXPECT_EQ(series.never[0].label, countryDisplayName(QStringLiteral("fr")));
    EXPECT_FALSE(series.never[0].competitor);
    EXPECT_EQ(series.days.last(), march(4));
}

TEST(ChartDaySeries, BestOtherChartPrefersAPlaceNowThenTheSmallerPlace)
{
    const ChartRef usPaid{QStringLiteral("us"), QStringLiteral("6000"), EChartKind::paid};
    const ChartRef usGrossing{QStringLiteral("us"), QStringLiteral("6000"), EChartKind::grossing};
    const ChartRef deFree{QStringLiteral("de"), QStringLiteral("6000"), EChartKind::free};
    const ChartRef usOther{QStringLiteral("us"), QStringLiteral("6001"), EChartKind::free};
    struct Case
    {
        const char *name;
        std::vector<ChartStanding> rows;
        std::optional<OtherChartStanding> best;
    };
    // A row counts if it is in the selected market and is not the selected chart, so deFree is
    // dropped while usOther, of the same kind but another category, competes. The flag in the
    // result tells a place now from a past best, and the number follows it: usGrossing gives its
    // place 40, not its best 30. On a tie a later row must not replace an earlier one, so usPaid
    // stays.
    const std::vector<Case> cases = {
        {"only the selected chart", {standing(usFree, 1, 1)}, std::nullopt},
        {"the selected kind in another market", {standing(deFree, 2, 2)}, std::nullopt},
        {"neither place nor best", {standing(usPaid, std::nullopt, std::nullopt)}, std::nullopt},
        {"a place now beats a better past",
         {standing(usPaid, std::nullopt, 1), standing(usGrossing, 40, 30)},
         OtherChartStanding{usGrossing, true, 40}},
        {"past only: the best place", {standing(usPaid, std::nullopt, 9)}, OtherChartStanding{usPaid, false, 9}},
        {"smaller place now wins",
         {standing(usPaid, 8, 8), standing(usOther, 5, 5)},
         OtherChartStanding{usOther, true, 5}},
        {"a tie keeps the earlier row",
         {standing(usPaid, 5, 5), standing(usOther, 5, 5)},
         OtherChartStanding{usPaid, true, 5}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(bestOtherChartStanding(c.rows, usFree), c.best) << c.name;
}
