// The open app beside its competitors chart by chart: groups, rows and quiet markets, the
// order of the rows, who stands in front, the competitors apart, and the card summary.
// Cases worked out by hand.
#include "app/keywords/rivals/rival_card_summary.h"
#include "app/keywords/rivals/rival_chart_groups.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// rivalChartGroups takes no date argument, so the days inside the readings are the only ones these
// tests hand it. Written as ISO text, they also sort in date order.
const QString today = QStringLiteral("2026-03-02");
const QString yesterday = QStringLiteral("2026-03-01");

// The kind defaults to free, so a call that leaves it out is about the free chart.
ChartRef chart(const char *market, const char *category, EChartKind kind = EChartKind::free)
{
    return {QString::fromLatin1(market), QString::fromLatin1(category), kind};
}

// Two readings of the chart: yesterday's place and today's.
std::vector<ChartPlacement> twoDays(const ChartRef &ref, std::optional<int> before, std::optional<int> now)
{
    // Yesterday comes first. An empty place means the chart was read and the app was not in it,
    // which differs from having no reading of that chart at all.
    return {{ref, yesterday, before}, {ref, today, now}};
}

void add(RivalChartPlaces &places, const QString &id, std::vector<ChartPlacement> placements)
{
    // operator[] makes the list on an app's first call, and later calls append to it, so one app
    // can gather readings of several charts.
    auto &list = places.placementsByApp[id];
    list.insert(list.end(), placements.begin(), placements.end());
}

// The app's own id and its store id differ on purpose: placements are filed under "own", so an app
// finds its places by storeId and not by id.
TrackedApp appOf(QStringList categories, QStringList markets)
{
    TrackedApp app;
    app.id = QStringLiteral("a");
    app.storeId = QStringLiteral("own");
    app.categories = std::move(categories);
    app.markets = std::move(markets);
    return app;
}

// Groups and their rows are flattened into one list, so a single comparison checks the order of
// both. Quiet markets have no row and do not show up here.
QStringList keysOf(const RivalChartGroups &groups)
{
    QStringList keys;
    for (const RivalChartGroup &group : groups.groups)
        for (const RivalChartRow &row : group.rows)
            keys.append(chartKeyOf(row.chart));
    return keys;
}

// An id mapped to nullopt gets a standing without a place, while an id left out of the map gets no
// standing. The tests use both, as they must end up equally unplaced.
RivalChartRow rowOf(const char *market, std::map<QString, std::optional<int>> places)
{
    RivalChartRow row;
    row.chart = chart(market, "6000");
    for (const auto &[id, place] : places) {
        ChartStanding standing;
        standing.ref = row.chart;
        standing.place = place;
        row.standings.emplace(id, standing);
    }
    return row;
}

// The id is the same for each card, so the summary tests tell cards apart by name and numbers
// alone. An empty name is the case summariseCards must treat as an answer without an app.
StoredAppCard card(const char *name, qint64 ratings, std::optional<double> stars = std::nullopt,
                   std::optional<qint64> installs = std::nullopt)
{
    StoredAppCard stored;
    stored.card.id = QStringLiteral("x");
    stored.card.name = QString::fromLatin1(name);
    stored.card.ratings = ratings;
    stored.card.stars = stars;
    stored.card.installs = installs;
    return stored;
}

} // namespace

TEST(RivalChartGroups, RowsQuietMarketsAndEmptyPairsInTheAppsOrder)
{
    // The order of both lists matters: groups follow the categories and rows follow the markets.
    const TrackedApp app = appOf({"6000", "6002"}, {"us", "de", "fr"});
    RivalChartPlaces places;
    // us free: the rival in, the app out; de free: nobody placed, nobody left (quiet).
    add(places, "own", twoDays(chart("us", "6000"), std::nullopt, std::nullopt));
    add(places, "r1", twoDays(chart("us", "6000"), 4, 3));
    add(places, "own", twoDays(chart("de", "6000"), std::nullopt, std::nullopt));
    // fr free: the app left since yesterday: a row.
    add(places, "own", twoDays(chart("fr", "6000"), 9, std::nullopt));
    // 6002 paid: quiet everywhere, an empty pair; 6002 free comes after 6000's kinds.
    add(places, "r1", twoDays(chart("us", "6002", EChartKind::paid), std::nullopt, std::nullopt));
    // Added after the 6002 paid chart and before 6000 grossing, so the expected order below cannot
    // come from the order of insertion.
    add(places, "own", twoDays(chart("us", "6002"), 1, 1));
    // Not among the app's categories, or a market not shown: never grouped.
    add(places, "own", twoDays(chart("us", "6017"), 1, 1));
    add(places, "own", twoDays(chart("jp", "6000"), 1, 1));
    add(places, "own", twoDays(chart("us", "6000", EChartKind::grossing), 2, 2));

    const RivalChartGroups groups = rivalChartGroups(app, places, {"us", "de", "fr"}, 0, {"r1"});
    // Within 6000 the free chart comes before the grossing one, and both come before anything of
    // 6002. In the first group de is skipped as quiet, while fr stays because the app stood at 9
    // yesterday.
    EXPECT_EQ(keysOf(groups), (QStringList{"us|6000|free", "fr|6000|free", "us|6000|grossing", "us|6002|free"}));
    ASSERT_EQ(groups.groups.size(), 3u);
    EXPECT_EQ(groups.groups[0].quietMarkets, QStringList{"de"});
    // An empty pair needs a reading. 6002 paid was read and held nobody, so it is listed; 6000
    // paid was never read, so it is neither a group nor an empty pair.
    EXPECT_EQ(groups.emptyPairs, (std::vector<ChartGroupKey>{{"6002", EChartKind::paid}}));
    // The place is today's 3, not yesterday's 4. The two checks after it show that an app read
    // without a place and an app never heard of give the same empty answer.
    EXPECT_EQ(placeOfApp(groups.groups[0].rows[0], "r1"), 3);
    EXPECT_EQ(placeOfApp(groups.groups[0].rows[0], "own"), std::nullopt);
    EXPECT_EQ(placeOfApp(groups.groups[0].rows[0], "nobody"), std::nullopt);

    // A competitor's standing counts for a row whether or not its column is shown; without
    // it in the list its placements are not read.
    EXPECT_EQ(keysOf(rivalChartGroups(app, places, {"us"}, 0, {})), (QStringList{"us|6000|grossing", "us|6002|free"}));
    // Without a store id the app has no standings of its own, and the result is empty even though
    // "r1" stands at 3 in the us free chart.
    TrackedApp idea = app;
    idea.storeId.reset();
    EXPECT_TRUE(rivalChartGroups(idea, places, {"us"}, 0, {"r1"}).empty());
    EXPECT_TRUE(rivalChartGroups(app, {}, {"us"}, 0, {"r1"}).empty());
}

TEST(RivalChartGroups, SortingByAnAppCyclesItsPlacesAndKeepsTheUnplacedBehind)
{
    // Each row is a different situation for "own": places 5, 2 and 9, a standing without a place
    // in de, and no standing at all in it.
    const std::vector<RivalChartRow> rows = {rowOf("us", {{"own", 5}}), rowOf("de", {{"own", std::nullopt}}),
                                             rowOf("fr", {{"own", 2}}), rowOf("it", {{"r", 1}}),
                                             rowOf("es", {{"own", 9}})};
    const auto marketsOf = [](const std::vector<RivalChartRow> &sorted) {
        QStringList markets;
        for (const auto &row : sorted)
            markets.append(row.chart.marketCode);
        return markets;
    };
    struct Case
    {
        // No column means no sorting, so the rows keep the order they were given in.
        std::optional<QString> column;
        bool ascending;
        QStringList markets;
    };
    // Ascending gives 2, 5, 9 and descending 9, 5, 2, but de and it stay last both ways and in
    // their given order. Simply reversing the ascending list would put them first. With "gone" no
    // row has a place, so nothing moves, which needs a stable sort.
    for (const Case &c : {Case{std::nullopt, true, {"us", "de", "fr", "it", "es"}},
                          Case{QStringLiteral("own"), true, {"fr", "us", "es", "de", "it"}},
                          Case{QStringLiteral("own"), false, {"es", "us", "fr", "de", "it"}},
                          Case{QStringLiteral("gone"), true, {"us", "de", "fr", "it", "es"}}})
        EXPECT_EQ(marketsOf(sortRowsByApp(rows, c.column, c.ascending)), c.markets)
            << c.column.value_or("none").toStdString() << c.ascending;
}

TEST(RivalChartGroups, WhoStandsInFrontCountsOnlyRowsWithAPlace)
{
    RivalChartGroup group;
    group.rows = {rowOf("us", {{"own", 5}, {"r", 3}}), // rival in front
                  rowOf("de", {{"own", 2}, {"r", 8}}), // own in front
                  rowOf("fr", {{"r", 7}}), // rival only: in front
                  rowOf("it", {{"own", 4}, {"r", 4}}), // a tie: neither
                  rowOf("es", {{"own", std::nullopt}, {"r", std::nullopt}})};
    // The first number counts the rows where "r" is in front (us and fr), the second those where
    // "own" is (de).
    EXPECT_EQ(aheadBehindCounts(group, "r", "own"), (AheadBehind{2, 1}));
    // Placed in us, de and it. The standing without a place in es must not count.
    EXPECT_EQ(marketsWithPlace(group, "own"), 3);
    // The best place is the lowest number: "own" has 5, 2 and 4, so de wins; "r" has 3, 8, 7 and
    // 4, so us wins.
    EXPECT_EQ(bestPlaceInGroup(group, "own"), std::make_pair(QStringLiteral("de"), 2));
    EXPECT_EQ(bestPlaceInGroup(group, "r"), std::make_pair(QStringLiteral("us"), 3));
    EXPECT_EQ(bestPlaceInGroup(group, "nobody"), std::nullopt);
    RivalChartGroups groups;
    // The same group twice must double each figure: 2 x 2 = 4 rows in front, and 2 x 4 = 8 rows in
    // all, where the tie counts but es, with nobody placed, does not.
    groups.groups = {group, group};
    EXPECT_EQ(rivalChartTally(groups, "r", "own"), (RivalChartTally{4, 8}));
}

TEST(RivalChartGroups, ACompetitorIsApartOnlyWithKnownOtherCategoriesAndNoPlace)
{
    RivalChartGroups groups;
    // Only "placed" stands in a chart here, at 3 in us; "r" is in none. That makes the id the way
    // to switch the no-place condition on and off.
    groups.groups.push_back({QStringLiteral("6000"), EChartKind::free, {rowOf("us", {{"placed", 3}})}, {}});
    const QStringList own{"6000"};
    struct Case
    {
        const char *name;
        // Unknown categories (nullopt) and an empty list are separate cases, and neither is enough
        // to call a competitor apart.
        std::optional<QStringList> categories;
        const char *id;
        bool apart;
    };
    // One shared category is enough to stay in, even as the second of the list. The last two cases
    // have the same categories and differ only in the place, which overrules them.
    for (const Case &c : {Case{"unknown", std::nullopt, "r", false}, Case{"empty", QStringList{}, "r", false},
                          Case{"overlapping", QStringList{"6017", "6000"}, "r", false},
                          Case{"other, never placed", QStringList{"6017"}, "r", true},
                          Case{"other, but placed", QStringList{"6017"}, "placed", false}})
        EXPECT_EQ(isApartRival(c.categories, own, groups, QString::fromLatin1(c.id)), c.apart) << c.name;
}

TEST(RivalCardSummary, StatesRatingsByStoreStarsAndPrice)
{
    // Stands for a market whose card was never fetched; each one adds to missing.
    const std::optional<StoredAppCard> none;
    struct Case
    {
        const char *name;
        EStore store;
        std::vector<std::optional<StoredAppCard>> entries;
        CardSummaryState state;
        int missing;
        qint64 ratings;
    };
    // A single answer with an empty name turns unasked into absent, and its 5 ratings are not
    // counted. The same pair of cards, 1200 and 800, gives 2000 where the store's ratings add up
    // and 1200 where the largest is kept.
    const std::vector<Case> cases = {
        {"one empty name", EStore::appStore, {card("", 5)}, CardSummaryState::absent, 0, 0},
        {"two missing, one empty", EStore::appStore, {none, card("", 5), none}, CardSummaryState::absent, 2, 0},
        {"all missing", EStore::appStore, {none, none, none}, CardSummaryState::unasked, 3, 0},
        {"App Store sums", EStore::appStore, {card("A", 1200), card("A", 800)}, CardSummaryState::known, 0, 2000},
        {"RuStore sums", EStore::ruStore, {card("A", 1200), none, card("A", 800)}, CardSummaryState::known, 1, 2000},
        {"Google Play keeps the largest",
         EStore::googlePlay,
         {card("A", 1200), card("A", 800)},
         CardSummaryState::known,
         0,
         1200},
    };
    for (const Case &c : cases) {
        const RivalCardSummary summary = summariseCards(c.store, c.entries);
        EXPECT_EQ(summary.state, c.state) << c.name;
        EXPECT_EQ(summary.missing, c.missing) << c.name;
        EXPECT_EQ(summary.ratings, c.ratings) << c.name;
    }

    // Stars of 0 are no rating; the others give the range and the average.
    const RivalCardSummary rated = summariseCards(
        EStore::appStore, {card("A", 1, 4.0, 500), card("A", 1, 0.0, 9000), card("A", 1, 4.5), card("A", 1)});
    // Only 4.0 and 4.5 count, so the average is 8.5 / 2 = 4.25. Counting the 0 as well would make
    // the low end 0 and the average about 2.83.
    EXPECT_EQ(rated.starsLow, 4.0);
    EXPECT_EQ(rated.starsHigh, 4.5);
    EXPECT_EQ(rated.starsAverage, 4.25);
    // The larger of 500 and 9000, not their sum. It comes from the card whose stars were ignored:
    // a card without a rating still gives its other numbers.
    EXPECT_EQ(rated.installs, 9000);
    EXPECT_EQ(rated.price, std::nullopt) << "more than one market";
    // Stars are compared in tenths, so 4.25 becomes 42.5; rounding half to even would give 42.
    EXPECT_EQ(starsCompareNumber(rated), 43) << "42.5 rounds away from zero";
    // A known card with only zero stars leaves the range empty instead of reporting 0.
    const RivalCardSummary zeros = summariseCards(EStore::appStore, {card("A", 1, 0.0)});
    EXPECT_EQ(zeros.starsLow, std::nullopt);
    EXPECT_EQ(starsCompareNumber(zeros), std::nullopt);

    // With a single entry there is no doubt about the market, so its price and release date pass
    // through. The release is stored with a time, and the summary keeps only the day.
    StoredAppCard priced = card("A", 1);
    priced.price = 2.99;
    priced.released = QDateTime(QDate(2021, 3, 5), QTime(0, 0));
    EXPECT_EQ(summariseCards(EStore::appStore, {priced}).price, 2.99);
    EXPECT_EQ(summariseCards(EStore::appStore, {priced}).released, QDate(2021, 3, 5));

    // Over the places: the markets' entries in order, a market without cards missing.
    RivalChartPlaces places;
    // The outer key is the market and the inner one the app. The lookup for de finds nothing and
    // counts as one missing entry.
    places.cardsByMarket["us"]["r"] = card("R", 10);
    const RivalCardSummary over = rivalCardSummary(EStore::appStore, places, "r", {"us", "de"});
    EXPECT_EQ(over.state, CardSummaryState::known);
    EXPECT_EQ(over.missing, 1);
    // The market has cards, but none for this app, which is the same as never having asked.
    EXPECT_EQ(rivalCardSummary(EStore::appStore, places, "other", {"us"}).state, CardSummaryState::unasked);
}
