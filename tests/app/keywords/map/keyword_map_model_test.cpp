/*
 * Checks buildKeywordMapModel and mapTrails on small hand-built groups whose volumes, difficulties
 * and ranks give results that can be worked out on paper. The helpers fix the bars and the view,
 * and each test builds a model from its groups, then compares points and counts. Points lead back
 * to their groups by index, so mapTrails gets the same groups in the same order as the model did.
 */
#include "app/keywords/map/keyword_map_model.h"

#include <gtest/gtest.h>

#include <deque>

using namespace quorvel;

namespace {

VerdictRules rules()
{
    VerdictRules r;
    r.lowDemand = 20;
    r.solidDemand = 40;
    r.hardDifficulty = 50;
    r.topRank = 10;
    return r;
}

KeywordRow row(const char *uid, const char *market, std::optional<int> volume, std::optional<int> difficulty,
               EStance verdict = EStance::push, std::optional<int> rank = std::nullopt)
{
    KeywordRow r;
    r.keyword.uid = uid;
    r.keyword.marketCode = market;
    r.keyword.phrase = QStringLiteral("budget");
    r.builtIn.volume = volume;
    r.builtIn.difficulty = difficulty;
    r.verdict = verdict;
    r.editSearch().rank = rank;
    // The day the point shows; the trail test expects the history entry of this same date to be
    // left out.
    r.editSearch().day = QStringLiteral("2026-03-02");
    return r;
}

// A group points at its rows: they are kept here for the whole run.
KeywordGroup group(const char *phrase, std::vector<KeywordRow> rows)
{
    // A deque keeps its elements in place as it grows at the end, where a vector could move them
    // and leave earlier groups pointing at freed rows.
    static std::deque<KeywordRow> kept;
    KeywordGroup g;
    g.phrase = phrase;
    for (auto &r : rows) {
        r.keyword.phrase = phrase;
        kept.push_back(std::move(r));
        g.rows.push_back(kept.back());
    }
    return g;
}

KeywordMapInput inputOf(bool merge)
{
    KeywordMapInput input;
    input.rules = rules();
    input.merge = merge;
    input.allMarketsView = true;
    input.selectedMarket = QStringLiteral("us");
    // Only de has a bar of its own. For the other markets 0 means none, and the model falls back
    // to hardDifficulty, 50.
    input.difficultyBarOf = [](const QString &market) { return market == QLatin1String("de") ? 70 : 0; };
    return input;
}

} // namespace

TEST(KeywordMapModel, RowsWithoutNumbersAreCountedNotPlaced)
{
    const std::vector<KeywordGroup> groups = {
        group("budget",
              {row("b-us", "us", 60, 30, EStance::target, 3), row("b-de", "de", std::nullopt, 40),
               row("b-fr", "fr", 50, 80, EStance::hard, 12)}),
        group("no numbers", {row("n-us", "us", std::nullopt, std::nullopt), row("n-de", "de", 30, std::nullopt)}),
        group("single", {row("s-us", "us", 10, 20, EStance::keep), row("s-de", "de", std::nullopt, 5)}),
    };
    struct Case
    {
        const char *name;
        bool merge;
        size_t points;
        int placed;
        int withoutNumbers;
        int inTopTen;
    };
    // Merged: budget is one point over us and fr, "no numbers" one phrase without numbers,
    // "single" has one row with numbers and shows as that market point.
    // Not merged: every row with both numbers is a point; each other row is counted.
    const std::vector<Case> cases = {{"merged", true, 2, 2, 1, 1}, {"by market", false, 3, 3, 4, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = buildKeywordMapModel(inputOf(c.merge), groups);
        EXPECT_EQ(model.points.size(), c.points);
        EXPECT_EQ(model.sources.size(), c.points);
        EXPECT_EQ(model.placed, c.placed);
        EXPECT_EQ(model.withoutNumbers, c.withoutNumbers);
        EXPECT_EQ(model.inTopTen, c.inTopTen);
        for (const auto &point : model.points) {
            EXPECT_GE(point.volume, 0);
            EXPECT_LE(point.difficulty, 100);
        }
    }
    const auto merged = buildKeywordMapModel(inputOf(true), groups);
    // A source is a group index and, for a single row's point, its row index. Group 1 placed
    // nothing, so the second point comes from group 2.
    EXPECT_EQ(merged.sources[0], (MapPointSource{0, std::nullopt}));
    // (60 + 50) / 2 and (30 + 80) / 2: the de row has no volume, so its difficulty of 40 stays out
    // of the mean too.
    EXPECT_DOUBLE_EQ(merged.points[0].volume, 55);
    EXPECT_DOUBLE_EQ(merged.points[0].difficulty, 55);
    EXPECT_EQ(merged.points[0].verdict, EStance::target); // the first verdict of its rows
    EXPECT_EQ(merged.points[0].rankBadge, "#3");
    EXPECT_DOUBLE_EQ(merged.points[0].rankStrength, 1.0 / 3.0);
    EXPECT_EQ(merged.sources[1], (MapPointSource{2, 0}));
    EXPECT_EQ(merged.points[1].label, "single");
}

TEST(KeywordMapModel, ZonesBarsAndCountsByVerdict)
{
    const std::vector<KeywordGroup> groups = {
        group("a", {row("a-us", "us", 60, 45, EStance::target, 1)}), // in zone: 45 <= hard bar 50
        group("b", {row("b-us", "us", 60, 55, EStance::hard)}), // too hard for us
        group("c", {row("c-de", "de", 60, 65, EStance::push, 11)}), // within de's own bar 70
        group("d", {row("d-de", "de", 39, 10, EStance::dead)}), // too little volume
        group("e", {row("e-fr", "fr", 45, 50, EStance::push)}), // fr has the hard bar
    };
    const auto model = buildKeywordMapModel(inputOf(false), groups);
    EXPECT_EQ(model.volumeBar, 40);
    EXPECT_EQ(model.hardBar, 50);
    EXPECT_EQ(model.selectedBar, 50);
    EXPECT_EQ(model.otherBars, std::vector<int>{70}); // fr's equals the selected bar
    std::vector<bool> zones;
    for (const auto &point : model.points)
        zones.push_back(point.inZone);
    // e, with a difficulty of exactly 50, shows that the bar itself is still inside; d misses the
    // volume bar of 40 by one.
    EXPECT_EQ(zones, (std::vector<bool>{true, false, true, false, true}));
    EXPECT_EQ(model.inZone, 3);
    EXPECT_EQ(model.inTopTen, 1);
    // The order is not that of first appearance: b's hard comes before c's push in the groups yet
    // after it here. Verdicts that no row has are left out.
    EXPECT_EQ(model.verdictCounts,
              (std::vector<std::pair<EStance, int>>{
                  {EStance::target, 1}, {EStance::push, 2}, {EStance::hard, 1}, {EStance::dead, 1}}));
    EXPECT_EQ(model.points[2].label, "c · DE");
    EXPECT_EQ(model.points[2].barLabel, "DE 70");
    EXPECT_EQ(model.points[0].layer, MapLayer::main);
    EXPECT_EQ(model.points[1].layer, MapLayer::aside);
    EXPECT_EQ(model.points[3].layer, MapLayer::backdrop);
    EXPECT_DOUBLE_EQ(model.points[0].rankStrength, 1.0);
    // Rank 11 is past topRank, so it gets no badge.
    EXPECT_EQ(model.points[2].rankBadge, "");
}

TEST(KeywordMapModel, AnOpenedPhraseAddsAHubAndKeepsItsCounts)
{
    const std::vector<KeywordGroup> groups = {
        group("budget", {row("b-us", "us", 60, 30, EStance::hold, 5), row("b-de", "de", 40, 50, EStance::keep)})};
    auto input = inputOf(true);
    const auto closed = buildKeywordMapModel(input, groups);
    // Changed only after closed was built, so the two models differ by the opened phrase and the
    // selection alone.
    input.expandedPhrases.insert(QStringLiteral("budget"));
    input.selectedUid = QStringLiteral("b-de");
    const auto open = buildKeywordMapModel(input, groups);
    ASSERT_EQ(open.points.size(), 3u);
    // The hub stands for the phrase at the mean of its rows, (60 + 40) / 2 for volume, ahead of
    // the two market points.
    EXPECT_TRUE(open.points[0].hub);
    EXPECT_DOUBLE_EQ(open.points[0].volume, 50);
    EXPECT_EQ(open.points[1].layer, MapLayer::main);
    EXPECT_EQ(open.points[2].layer, MapLayer::main); // keep would be backdrop, but the phrase is open
    EXPECT_TRUE(open.points[2].selected);
    EXPECT_EQ(open.points[2].label, "budget · DE");
    // Three points are drawn, but the phrase still counts once, as when closed.
    EXPECT_EQ(open.placed, closed.placed);
    EXPECT_EQ(open.verdictCounts, closed.verdictCounts);
    EXPECT_EQ(open.placed, 1);
}

TEST(KeywordMapModel, TrailsKeepTheSixMostRecentEarlierDays)
{
    const std::vector<KeywordGroup> groups = {group("budget", {row("b-us", "us", 60, 30)})};
    const auto model = buildKeywordMapModel(inputOf(false), groups);
    // Volume and difficulty both equal the day number in February, so a trail point names its day.
    // Nine such days compete for six places.
    const auto trails = mapTrails(model, groups, [](const KeywordRow &) {
        std::vector<MapTrailDay> days;
        for (int d = 20; d <= 28; ++d)
            days.push_back({QStringLiteral("2026-02-%1").arg(d), double(d), d});
        days.push_back({QStringLiteral("2026-03-01"), std::nullopt, 5}); // no volume
        days.push_back({QStringLiteral("2026-03-02"), 99.0, 99}); // the day the point shows
        return days;
    });
    ASSERT_EQ(trails.size(), 1u);
    const auto &trail = trails.at(0);
    ASSERT_EQ(trail.size(), 6u);
    // Oldest first, 23 to 28. Had March 1 used up a place, the trail would hold only five points;
    // had the shown day been kept, it would end at 99.
    EXPECT_EQ(trail.front(), (std::pair<double, double>{23, 23}));
    EXPECT_EQ(trail.back(), (std::pair<double, double>{28, 28}));
    // A row without history gets no entry, rather than an entry with an empty trail.
    EXPECT_TRUE(mapTrails(model, groups, [](const KeywordRow &) { return std::vector<MapTrailDay>{}; }).empty());
}
