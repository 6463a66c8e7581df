/*
 * Checks the plain calculations behind the keyword views: column widths and counts, day keys and
 * rank changes, chart slots, map zoom, section lines, pane heights and the numbers listed per
 * source. Most tests run a table of cases through one function and print the case's input when it
 * fails. The chart tests go further and feed the result of one toggle into the next, because a
 * slot depends on the picks made before. Rows come from small builders that fill in just the
 * fields these functions are tested on.
 */
#include "app/keywords/views/chart_slots.h"
#include "app/keywords/views/history_days.h"
#include "app/keywords/views/history_panes.h"
#include "app/keywords/views/map_zoom_steps.h"
#include "app/keywords/views/market_source_lines.h"
#include "app/keywords/views/markets_layout.h"
#include "app/keywords/views/markets_lines.h"
#include "app/keywords/views/top_apps_layout.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvel;

namespace {

// A null rank with searched left true is a row that was searched without the app being found. With
// searched false the rank is still written but the day stays unset, which is what marks the row as
// never searched. The uid doubles as the phrase, so sorting by phrase follows the uid unless a
// test changes it.
KeywordRow rowOf(const QString &uid, const QString &market, std::optional<int> rank, bool searched = true)
{
    KeywordRow row;
    row.keyword.uid = uid;
    row.keyword.marketCode = market;
    row.keyword.phrase = uid;
    row.editSearch().rank = rank;
    if (searched)
        row.editSearch().day = QStringLiteral("2026-03-02");
    return row;
}

} // namespace

TEST(TopAppsColumn, FitsIconsInTheRoomLeft)
{
    struct Case
    {
        int width;
        int icons;
    };
    // K 374, R 56, N 180 leave width − 624 for the icons at 34 px each.
    const Case cases[] = {{900, 8}, {400, 3}, {600, 3}, {726, 3}, {760, 4}, {1000, 10}, {2400, 10}};
    for (const Case &c : cases) {
        // The 624 is 374 + 56 + 180 plus the 14 px the column has beyond its icons. At 900 px, 276
        // remain and 276 / 34 rounds down to 8 icons, so the column is 8 × 34 + 14 = 286 wide. The
        // count stays within 3 and 10: 600 px leaves less than nothing and still gives 3, while
        // 1000 px has room for 11 and gives 10.
        const TopAppsColumn column = topAppsColumnFor(c.width, 374, 56, 180);
        EXPECT_EQ(column.icons, c.icons) << c.width;
        EXPECT_EQ(column.width, c.icons * 34 + 14) << c.width;
    }
    EXPECT_EQ(topAppsColumnFor(900, 374, 56, 180).width, 286);
}

TEST(TopAppsColumn, LowRatedLeaderNeedsAWeakRatingAndABigApp)
{
    auto card = [](std::optional<double> stars, qint64 ratings, std::optional<qint64> installs = std::nullopt) {
        AppCard c;
        c.id = QStringLiteral("x");
        c.stars = stars;
        c.ratings = ratings;
        c.installs = installs;
        return c;
    };
    struct Case
    {
        AppCard card;
        const char *market;
        bool low;
    };
    // The rating has to be above 0 and below 4.0; 0.0 and a missing rating both count as unrated.
    // What makes an app big depends on the market: 5000 ratings in "us", 1000 in "rs-ru", and in
    // "gp-us" either 100,000 installs or 5000 ratings. The cases sit on both sides of these
    // limits, such as 4999 ratings with 99,999 installs, which meets neither.
    const Case cases[] = {
        {card(3.5, 5000), "us", true},
        {card(3.5, 4999), "us", false},
        {card(4.0, 90000), "us", false},
        {card(0.0, 90000), "us", false},
        {card(std::nullopt, 90000), "us", false},
        {card(3.9, 10, 100'000), "gp-us", true},
        {card(3.9, 5000), "gp-us", true},
        {card(3.9, 4999, 99'999), "gp-us", false},
        {card(2.0, 1000), "rs-ru", true},
        {card(2.0, 999), "rs-ru", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isLowRatedLeader(c.card, c.market), c.low) << c.market << " " << c.card.ratings;
}

TEST(TopAppsColumn, RivalOutranksCountsOnlyRowsWhereItStandsAbove)
{
    // The rival stands third in every row's results.
    auto withRival = [](KeywordRow row) {
        row.editSearch().ranking = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("rival"),
                                    QStringLiteral("c")};
        return row;
    };
    struct Case
    {
        const char *what;
        KeywordRow row;
        int counted;
    };
    // This row would count by its ranks, 3 against 7, so the zero expected for it comes from muted
    // alone.
    KeywordRow hidden = withRival(rowOf("h", "us", 7));
    hidden.keyword.muted = true;
    // The results are filled in but the day is not, so the missing day by itself keeps this row
    // out.
    KeywordRow never = withRival(rowOf("n", "us", std::nullopt, false));
    KeywordRow absent = rowOf("x", "us", std::nullopt);
    absent.editSearch().ranking = {QStringLiteral("a")};
    // The rival's place is 3, so the app must rank below that or not at all for the row to count.
    // An equal place, 3 against 3, does not count.
    const Case cases[] = {
        {"app ranks 7", withRival(rowOf("k7", "us", 7)), 1},
        {"app not ranked", withRival(rowOf("kn", "us", std::nullopt)), 1},
        {"app ranks 3", withRival(rowOf("k3", "us", 3)), 0},
        {"app ranks 2", withRival(rowOf("k2", "us", 2)), 0},
        {"hidden row", hidden, 0},
        {"never searched", never, 0},
        {"another market", withRival(rowOf("gb", "gb", 7)), 0},
        {"rival not in the results", absent, 0},
    };
    // The cases are run once more as one list, where the counts have to add up: the rows at rank 7
    // and unranked in "us" give 2.
    std::vector<KeywordRow> all;
    int expected = 0;
    for (const Case &c : cases) {
        EXPECT_EQ(rivalOutranksCount({c.row}, QStringLiteral("rival"), QStringLiteral("us")), c.counted) << c.what;
        all.push_back(c.row);
        expected += c.counted;
    }
    EXPECT_EQ(rivalOutranksCount(all, QStringLiteral("rival"), QStringLiteral("us")), expected);
}

TEST(MarketsLayout, PhraseColumnIsAShareOfTheWidthWithinBounds)
{
    // The share is 28%, held between 200 and 300: 900 gives 252, 500 would give 140 and is raised
    // to 200, and 1500 would give 420 and is cut to 300.
    const std::pair<int, int> cases[] = {{900, 252}, {500, 200}, {1500, 300}, {1000, 280}, {0, 200}};
    for (const auto &[width, phrase] : cases)
        EXPECT_EQ(marketsPhraseColumnWidth(width), phrase) << width;
}

TEST(MarketsLayout, CoverageCountsTopTenMarketsOverAllOfThePhrase)
{
    const KeywordRow third = rowOf("us", "us", 3);
    const KeywordRow fifteenth = rowOf("gb", "gb", 15);
    const KeywordRow unranked = rowOf("de", "de", std::nullopt);
    const KeywordRow tenth = rowOf("fr", "fr", 10);
    const KeywordRow eleventh = rowOf("it", "it", 11);
    struct Case
    {
        // The map holds pointers, so the rows above have to outlive the cases.
        std::map<QString, const KeywordRow *> rows;
        PhraseCoverage coverage;
    };
    // The first number counts ranks up to and including 10, the second all rows of the phrase,
    // ranked or not. Ranks 3, 15 and none therefore give 1 of 3, and ranks 10 and 11 give 1 of 2.
    const Case cases[] = {
        {{{"us", &third}, {"gb", &fifteenth}, {"de", &unranked}}, {1, 3}},
        {{{"fr", &tenth}, {"it", &eleventh}}, {1, 2}},
        {{{"de", &unranked}}, {0, 1}},
        {{}, {0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(phraseCoverage(c.rows), c.coverage) << c.rows.size();
}

TEST(HistoryDays, OneColumnPer44PxOfRoomBetweenOneAndThirty)
{
    struct Case
    {
        int width;
        int columns;
    };
    // The keyword block takes 300 and the period column 68: 368 px before the days.
    const Case cases[] = {{368, 1}, {411, 1}, {200, 1}, {412, 1}, {456, 2}, {368 + 44 * 30, 30}, {5000, 30}};
    // The count is (width − 368) / 44 rounded down, then held between 1 and 30. 411 leaves 43 px,
    // not a full column, and gets the minimum of 1; 412 fits exactly one and 456 exactly two. 5000
    // would fit 105 and stops at 30.
    for (const Case &c : cases)
        EXPECT_EQ(historyDayColumnCount(c.width, 300, 68), c.columns) << c.width;
}

TEST(HistoryDays, DaysEndAtTheLatestAcrossMonthsWithTheirLabels)
{
    const QStringList days = daysEndingAt(QStringLiteral("2026-03-02"), 4);
    EXPECT_EQ(days, (QStringList{"2026-02-27", "2026-02-28", "2026-03-01", "2026-03-02"}));
    // The first day shown has a label, and so does a day whose month differs from the one before
    // it.
    EXPECT_EQ(monthLabelsShown(days), (QList<bool>{true, false, true, false}));
    EXPECT_EQ(daysEndingAt(QStringLiteral("2024-01-01"), 2), (QStringList{"2023-12-31", "2024-01-01"}));
    // Both days are in December, so the label on the second shows that the year is compared too.
    EXPECT_EQ(monthLabelsShown({"2023-12-31", "2024-12-01"}), (QList<bool>{true, true}));
    // A key that is no date gives an empty list rather than a made-up range.
    EXPECT_TRUE(daysEndingAt(QStringLiteral("not a day"), 3).isEmpty());

    struct Key
    {
        const char *key;
        int day;
        int month;
    };
    // Unreadable parts don't fail: the day falls back to 0, while the month is held within 1 and
    // 12, so "xx" gives 1 and 13 gives 12. A caller can therefore use the month to pick one of
    // twelve names without a range check.
    const Key keys[] = {{"2026-03-02", 2, 3}, {"2026-12-31", 31, 12}, {"2026-xx-yy", 0, 1}, {"2026-13-01", 1, 12}};
    for (const Key &k : keys) {
        EXPECT_EQ(dayOfMonth(k.key), k.day) << k.key;
        EXPECT_EQ(monthOfDay(k.key), k.month) << k.key;
    }
}

TEST(HistoryDays, ChangesCompareWithTheLatestEarlierEntry)
{
    // The last entry has no rank but is still an entry: the day was recorded and the app was not
    // found. The lookup has to return it as such, which differs from finding no entry at all.
    const DayPlaces entries{{"2026-03-01", 5}, {"2026-03-03", 3}, {"2026-03-04", std::nullopt}};
    EXPECT_EQ(previousEntryBefore(entries, "2026-03-03"), (HistoryEntry{"2026-03-01", 5}));
    // There is no entry for this day itself; the lookup takes the nearest one before it, however
    // many days back.
    EXPECT_EQ(previousEntryBefore(entries, "2026-03-02"), (HistoryEntry{"2026-03-01", 5}));
    EXPECT_EQ(previousEntryBefore(entries, "2026-03-05"), (HistoryEntry{"2026-03-04", std::nullopt}));
    // An entry on the asked day does not count as earlier, so the first day has nothing to compare
    // with.
    EXPECT_EQ(previousEntryBefore(entries, "2026-03-01"), std::nullopt);

    using Kind = DayRankChange::Kind;
    struct Case
    {
        std::optional<int> before;
        std::optional<int> now;
        std::optional<DayRankChange> change;
    };
    // A smaller rank is better, so 5 to 3 is up by 2. Coming into or falling out of the results
    // has no distance to give, and its places stay 0. Equal ranks, or none on both days, give no
    // change at all.
    const Case cases[] = {
        {5, 3, DayRankChange{Kind::up, 2}},
        {3, 5, DayRankChange{Kind::down, 2}},
        {4, 4, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
        {std::nullopt, 9, DayRankChange{Kind::entered, 0}},
        {9, std::nullopt, DayRankChange{Kind::droppedOut, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dayToDayChange(c.before, c.now), c.change) << c.before.value_or(-1) << " → " << c.now.value_or(-1);
}

namespace {

// Nine visible rows: r0 has the highest volume, r8 the lowest; r7 is starred.
std::vector<KeywordRow> nineRows()
{
    std::vector<KeywordRow> rows;
    for (int i = 0; i < 9; ++i) {
        KeywordRow row = rowOf(QStringLiteral("r%1").arg(i), "us", i + 1);
        row.builtIn.volume = 90 - i * 10;
        rows.push_back(row);
    }
    rows[7].keyword.favorite = true;
    return rows;
}

// Writes each charted row as "uid:slot", so one comparison covers the order of the rows and the
// slot each one holds.
QStringList idsOf(const std::vector<ChartedRow> &charted)
{
    QStringList ids;
    for (const ChartedRow &entry : charted)
        ids.append(QStringLiteral("%1:%2").arg(entry.row.keyword.uid).arg(entry.slot));
    return ids;
}

} // namespace

TEST(ChartSlots, NoPicksGivesTheFirstFiveStarredFirst)
{
    std::vector<KeywordRow> rows = nineRows();
    // r7 has a volume of just 20 and leads because it is starred; the other four follow by volume,
    // from 90 down to 60. Without picks the slots simply number the rows in that order.
    EXPECT_EQ(idsOf(chartedKeywordRows(rows, std::nullopt)), (QStringList{"r7:0", "r0:1", "r1:2", "r2:3", "r3:4"}));
    // A chosen volume counts before the built-in one; equal volumes go by phrase, then market.
    rows[8].numberResults = NumberResults{};
    // r8 has a built-in volume of 10, and the chosen 100 lifts it to the front of the unstarred
    // rows. r0 and r1, cut to 10, fall behind r2 (70), r3 (60) and r4 (50) and out of the five.
    rows[8].numberResults->volume.value = 100;
    rows[0].builtIn.volume = 10;
    rows[1].builtIn.volume = 10;
    rows[1].keyword.phrase = QStringLiteral("a");
    EXPECT_EQ(idsOf(chartedKeywordRows(rows, std::nullopt)), (QStringList{"r7:0", "r8:1", "r2:2", "r3:3", "r4:4"}));
}

TEST(ChartSlots, PicksGrowToEightReuseFreedSlotsAndRefuseTheNinth)
{
    const std::vector<KeywordRow> rows = nineRows();
    // Unset picks mean the default five. The first toggle turns them into explicit picks, so the
    // default rows stay on the chart when another one is added.
    std::optional<ChartPicks> picks;
    auto toggle = [&](const QString &id) {
        const ChartToggle result = toggleChartedKeyword(chartedKeywordRows(rows, picks), id);
        // A refused toggle must leave the picks as they are, so its result is not stored.
        if (!result.refused)
            picks = result.picks;
        return result.refused;
    };
    EXPECT_FALSE(toggle("r4"));
    EXPECT_EQ(idsOf(chartedKeywordRows(rows, picks)), (QStringList{"r7:0", "r0:1", "r1:2", "r2:3", "r3:4", "r4:5"}));
    EXPECT_FALSE(toggle("r5"));
    EXPECT_FALSE(toggle("r6"));
    // Five default rows plus r4, r5 and r6 reach the limit of eight.
    EXPECT_EQ(picks->size(), 8u);
    const ChartPicks full = *picks;
    EXPECT_TRUE(toggle("r8"));
    EXPECT_EQ(*picks, full);
    // Taking off slot 2 and adding gives the new one slot 2.
    EXPECT_FALSE(toggle("r1"));
    EXPECT_FALSE(toggle("r8"));
    // The list stays in the order of star and volume, not of slots: r8 has the lowest volume and
    // comes last, yet it holds slot 2, freed by r1.
    EXPECT_EQ(idsOf(chartedKeywordRows(rows, picks)),
              (QStringList{"r7:0", "r0:1", "r2:3", "r3:4", "r4:5", "r5:6", "r6:7", "r8:2"}));
}

TEST(ChartSlots, TakingOneOffTheDefaultLeavesFourAndHiddenPicksDrop)
{
    std::vector<KeywordRow> rows = nineRows();
    const ChartToggle off = toggleChartedKeyword(chartedKeywordRows(rows, std::nullopt), "r0");
    EXPECT_FALSE(off.refused);
    // The other rows keep their slots and slot 1 stays open; closing the gap would give rows
    // already on the chart a different slot.
    EXPECT_EQ(off.picks, (ChartPicks{{"r7", 0}, {"r1", 2}, {"r2", 3}, {"r3", 4}}));
    // A pick no longer visible is left out of the chart, and the next change drops it.
    rows.erase(rows.begin() + 2);
    const std::vector<ChartedRow> charted = chartedKeywordRows(rows, off.picks);
    // r2 was erased from the rows, so its slot 3 goes unused. No other row moves up to fill the
    // chart once there are explicit picks.
    EXPECT_EQ(idsOf(charted), (QStringList{"r7:0", "r1:2", "r3:4"}));
    // Slots 1 and 3 are free here and the new row takes the lower one. The picks are built from
    // the charted rows, which is how the hidden r2 drops out.
    EXPECT_EQ(toggleChartedKeyword(charted, "r5").picks, (ChartPicks{{"r7", 0}, {"r1", 2}, {"r3", 4}, {"r5", 1}}));
}

TEST(MapZoomSteps, FiveStepsInThenTheLimitThenOneOut)
{
    double scale = 1;
    EXPECT_FALSE(canZoomMapOut(scale));
    EXPECT_TRUE(canZoomMapIn(scale));
    // A step in multiplies by 1.5, and 1.5 to the fifth power is 7.59375, still under the limit of
    // 8.
    for (int i = 0; i < 5; ++i)
        scale = mapZoomAfter(scale, MapZoomSteps::inFactor);
    EXPECT_DOUBLE_EQ(scale, 7.59375);
    EXPECT_EQ(mapZoomPercent(scale), 759);
    EXPECT_TRUE(canZoomMapIn(scale));
    // A full step would reach about 11.39, so the scale stops at 8 and zooming in is no longer
    // offered.
    scale = mapZoomAfter(scale, MapZoomSteps::inFactor);
    EXPECT_DOUBLE_EQ(scale, 8);
    EXPECT_EQ(mapZoomPercent(scale), 800);
    EXPECT_FALSE(canZoomMapIn(scale));
    scale = mapZoomAfter(scale, MapZoomSteps::outFactor);
    // Stepping out divides the limit itself, 8 / 1.5, so the scale does not return to the 7.59375
    // it had before the shortened step.
    EXPECT_NEAR(scale, 5.333, 0.001);
    EXPECT_EQ(mapZoomPercent(scale), 533);
    // The whole map at scale 1 is the lower limit, and a further step out stays there.
    EXPECT_DOUBLE_EQ(mapZoomAfter(1, MapZoomSteps::outFactor), 1);
}

namespace {

// A phrase with a row per market; starred and in-listing as asked.
MarketsPhrase phraseOf(const QString &text, bool starred, bool listed)
{
    MarketsPhrase phrase;
    phrase.phrase = text;
    KeywordRow row = rowOf(text, "us", 5);
    row.keyword.favorite = starred;
    row.spot = listed ? EListingSpot::name : EListingSpot::none;
    // The same row goes into the shown list and under its market, so the two agree as the view
    // lines expect.
    phrase.shown.push_back(row);
    phrase.byMarket.emplace("us", row);
    phrase.starred = starred ? 1 : 0;
    return phrase;
}

QStringList linesText(const std::vector<MarketsLine> &lines, const std::vector<MarketsPhrase> &phrases)
{
    QStringList out;
    for (const MarketsLine &line : lines) {
        // A line with a phrase index of 0 or more stands for that phrase; a negative index marks a
        // section title, for which section and count are read instead.
        if (line.phrase >= 0) {
            out << phrases[std::size_t(line.phrase)].phrase;
            continue;
        }
        // Indexed by the section's enum value, so these names have to stay in the order starred,
        // listing, rest.
        const char *names[] = {"[starred", "[listing", "[rest"};
        out << QStringLiteral("%1 %2]").arg(names[int(line.section)]).arg(line.count);
    }
    return out;
}

} // namespace

TEST(MarketsLines, SectionsFollowStarredFirstAndTheKindOfApp)
{
    // "star" is starred and in the listing, "named" in the listing, "plain" and "other" neither.
    const std::vector<MarketsPhrase> phrases{phraseOf("plain", false, false), phraseOf("star", true, true),
                                             phraseOf("named", false, true), phraseOf("other", false, false)};
    struct Case
    {
        bool favoritesFirst;
        bool idea;
        QStringList lines;
    };
    // A phrase appears once, in the first section that takes it: "star" is also in the listing but
    // is not repeated there. Within a section the given order is kept. An idea has no listing
    // section, so "named" joins the rest, and without the starred section there is nothing left to
    // tell apart and no title is shown.
    const Case cases[] = {
        {true, false, {"[starred 1]", "star", "[listing 1]", "named", "[rest 2]", "plain", "other"}},
        {false, false, {"[listing 2]", "star", "named", "[rest 2]", "plain", "other"}},
        {true, true, {"[starred 1]", "star", "[rest 3]", "plain", "named", "other"}},
        {false, true, {"plain", "star", "named", "other"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(linesText(marketsViewLines(phrases, c.favoritesFirst, c.idea), phrases), c.lines)
            << c.favoritesFirst << c.idea;
    // Nothing starred with starred first on: an idea's phrases stand untitled.
    const std::vector<MarketsPhrase> none{phraseOf("a", false, true), phraseOf("b", false, false)};
    EXPECT_EQ(linesText(marketsViewLines(none, true, true), none), (QStringList{"a", "b"}));
    // A section with no phrases gets no title, so "[starred 0]" does not appear.
    EXPECT_EQ(linesText(marketsViewLines(none, true, false), none), (QStringList{"[listing 1]", "a", "[rest 1]", "b"}));
}

TEST(MarketsLines, TheActiveMarketLeadsTheColumns)
{
    const QStringList markets{"us", "gb", "de"};
    EXPECT_EQ(marketColumnsOf(markets, std::nullopt), markets);
    // The active market moves to the front and the others keep their order; it is not listed
    // twice.
    EXPECT_EQ(marketColumnsOf(markets, QStringLiteral("de")), (QStringList{"de", "us", "gb"}));
    EXPECT_EQ(marketColumnsOf(markets, QStringLiteral("us")), markets);
}

TEST(HistoryPanes, RestSplitsTheHeightAndAnEnlargedPaneTakesAll)
{
    // Progress runs from −1, the table enlarged, over 0, at rest, to 1, the chart enlarged. The
    // resting height is reported at any progress, and the chart's height moves away from it.
    struct Case
    {
        int height;
        double progress;
        int rest, chart, gap, table;
    };
    const Case cases[] = {
        // At rest: 0.55 of the height within 150…320, plus 32 for the axis (600: 320 + 32).
        {600, 0, 352, 352, 10, 238},
        {400, 0, 252, 252, 10, 138},
        {1000, 0, 352, 352, 10, 638},
        // Short: the table keeps 100 px and the gap.
        {250, 0, 140, 140, 10, 100},
        {80, 0, 0, 0, 0, 80},
        // The chart enlarged takes everything, the table enlarged leaves the chart nothing.
        {600, 1, 352, 600, 0, 0},
        {600, -1, 352, 0, 0, 600},
        // Half-way there.
        {600, 0.5, 352, 476, 10, 114},
        {600, -0.5, 352, 176, 10, 414},
        // Near the end the gap shrinks with the closing pane.
        {600, 0.99, 352, 598, 2, 0},
        // Out of range is clamped.
        {600, 3, 352, 600, 0, 0},
    };
    // Half-way to the enlarged chart, 352 + (600 − 352) × 0.5 gives 476, and the table gets 600 −
    // 476 − 10 = 114. Towards the table the chart shrinks to 352 × 0.5 = 176. At 250 px the
    // resting chart would want 150 + 32 = 182 but is held to 250 − 100 − 10 = 140.
    for (const Case &c : cases) {
        const HistoryPaneHeights heights = historyPaneHeights(c.height, c.progress);
        EXPECT_EQ(heights.restingChart, c.rest) << c.height << " " << c.progress;
        EXPECT_EQ(heights.chart, c.chart) << c.height << " " << c.progress;
        EXPECT_EQ(heights.gap, c.gap) << c.height << " " << c.progress;
        EXPECT_EQ(heights.table, c.table) << c.height << " " << c.progress;
        // The three parts must fill the height exactly, so a rounded pixel may be neither lost nor
        // added; at 0.99 the chart rounds to 598 and the gap takes the remaining 2.
        EXPECT_EQ(heights.chart + heights.gap + heights.table, c.height) << c.height << " " << c.progress;
    }
}

TEST(MarketSourceLines, EachSourceWithANumberInTheListsOrder)
{
    // The lines come out in this order, whatever the order of the stored numbers. A formula is
    // listed as "formula:" plus its id, while a row's formula results are keyed by the bare id,
    // "f1".
    const std::vector<NumberSourceChoice> sources{
        {{}, "ours", false, "O", "Built-in"},
        {{}, "alpha", false, "A", "Alpha"},
        {{}, "beta", false, "B", "Beta"},
        {{}, "formula:f1", false, "F", "My formula"},
    };
    auto stored = [](const QString &source, std::optional<qint64> volume, std::optional<qint64> difficulty,
                     const QString &day) {
        PhraseNumber number;
        number.source = source;
        number.volume = volume;
        number.difficulty = difficulty;
        number.day = day;
        return number;
    };
    auto chosen = [](NumberLead volume, NumberLead difficulty) {
        NumberResults results;
        results.volume.source = std::move(volume);
        results.difficulty.source = std::move(difficulty);
        return results;
    };
    struct Case
    {
        const char *name;
        NumbersBySource numbers;
        FormulaNumbersById formulas;
        std::optional<NumberResults> chosen;
        std::vector<MarketSourceLine> lines;
    };
    FormulaNumbers formula;
    formula.volume.value = 70;
    formula.difficulty.value = 12;
    formula.difficulty.builtIn = true; // taken over from the built-in numbers: not the formula's own
    // A stored number's empty day becomes no day, and a missing volume or difficulty stays missing
    // as long as the other one is there. The formula line shows 70 without a difficulty, since its
    // 12 is marked as built-in.
    const Case cases[] = {
        {"no source answered", {}, {}, std::nullopt, {}},
        {"built-in chosen for both: left out",
         {{"alpha", stored("alpha", 40, 20, "2026-12-01")}},
         {},
         chosen(NumberLead::ours(), NumberLead::ours()),
         {{"Alpha", 40, 20, QStringLiteral("2026-12-01")}}},
        {"another source chosen: the built-in numbers listed first",
         {{"alpha", stored("alpha", 40, std::nullopt, "")}},
         {},
         chosen(NumberLead::source("alpha"), NumberLead::ours()),
         {{"Built-in", 55, 30, std::nullopt}, {"Alpha", 40, std::nullopt, std::nullopt}}},
        {"an answer with neither number is skipped",
         {{"alpha", stored("alpha", std::nullopt, std::nullopt, "2026-12-01")},
          {"beta", stored("beta", std::nullopt, 9, "2026-11-20")}},
         {},
         chosen(NumberLead::ours(), NumberLead::ours()),
         {{"Beta", std::nullopt, 9, QStringLiteral("2026-11-20")}}},
        {"a formula gives its own number only",
         {},
         {{"f1", formula}},
         chosen(NumberLead::ours(), NumberLead::ours()),
         {{"My formula", 70, std::nullopt, std::nullopt}}},
    };
    for (const Case &c : cases) {
        KeywordRow row = rowOf("k", "us", 3);
        // Every case has the built-in numbers 55 and 30, yet they are expected in just one: where
        // another source is chosen for the volume. Choosing it for one of the two numbers is
        // enough to list both built-in ones.
        row.builtIn.volume = 55;
        row.builtIn.difficulty = 30;
        row.numbersBySource = c.numbers;
        row.formulaResults = c.formulas;
        row.numberResults = c.chosen;
        EXPECT_EQ(marketSourceLines(row, sources), c.lines) << c.name;
    }
}
