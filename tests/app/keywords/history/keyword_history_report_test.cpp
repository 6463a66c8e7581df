/*
 * Builds keyword rows and histories by hand, runs them through buildKeywordHistoryReport and
 * compares the summary, the climbs and slips, the daily series and the rivals with numbers worked
 * out beforehand. The baseline for a change comes from one of two places: the previous search
 * stored on the row, as the tests that pass 0 with withBefore rows show, or the places in a
 * KeywordHistory when a number of days is given. rulesWithFade pins the fade that turns a rank
 * into a share, so the expected gains can be worked out by hand. The last tests cover the small
 * history cache and periodStartRanks, which picks the same kind of baseline for a set of rows.
 */
#include "app/keywords/history/keyword_history_report.h"
#include "tests/app/keywords/numbers/numbers_fixture.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

const QString today = "2026-12-30";

// The id serves as both uid and phrase, so a test can name a row by one word. The day is set for
// every row, even with an absent rank: that makes the row searched but unranked, unlike a default
// KeywordRow, which counts as not scanned.
KeywordRow rowOf(const QString &id, std::optional<int> rank, std::optional<int> volume, const QString &market = "us")
{
    KeywordRow row;
    row.keyword.uid = id;
    row.keyword.phrase = id;
    row.keyword.marketCode = market;
    row.editSearch().day = today;
    row.editSearch().rank = rank;
    row.builtIn.volume = volume;
    return row;
}

KeywordRow withBefore(KeywordRow row, std::optional<int> rankBefore)
{
    // Setting dayBefore is what gives the row a baseline. An absent rankBefore beside it means
    // "searched and not ranked", while a row straight from rowOf has no earlier search to compare
    // with.
    row.editSearch().dayBefore = "2026-12-29";
    row.editSearch().rankBefore = rankBefore;
    return row;
}

// With a fade of 1 a place is worth 1 divided by its rank: first 1, second 0.5, fourth 0.25,
// unranked 0. The expected gains and visibilities in this file rest on that.
VerdictRules rulesWithFade(double fade)
{
    VerdictRules rules = test::shippedRules();
    rules.calibration.visibilityFade = fade;
    return rules;
}

TEST(KeywordHistoryReport, NothingScannedCountsOnlyTheKeywords)
{
    KeywordRow never;
    never.keyword.uid = "a";
    // The same row goes in twice and counts as two keywords, so rows are counted, not distinct
    // uids. Although seven days are asked for, no start day is reported, since no row has a search
    // day to count back from.
    const HistoryReport report = buildKeywordHistoryReport({}, 7, {never, never}, rulesWithFade(1));
    HistorySummary empty;
    empty.keywords = 2;
    EXPECT_EQ(report.summary, empty);
    EXPECT_TRUE(report.perMarket.empty() && report.slipped.empty() && report.climbed.empty() && report.daily.empty() &&
                report.rivals.empty());
    EXPECT_FALSE(report.from);
    EXPECT_EQ(historySummaryJson(report.summary),
              nlohmann::ordered_json::parse(R"({"keywords":2,"scanned":0,"visibility":0.0,"visibilityBefore":0.0,
                "ranks":{"first":0,"topThree":0,"topTen":0,"topFifty":0,"beyond":0,"unranked":0},
                "ranksBefore":{"first":0,"topThree":0,"topTen":0,"topFifty":0,"beyond":0,"unranked":0},
                "climbed":0,"slipped":0})"));
}

TEST(KeywordHistoryReport, GainsAgainstThePreviousSearch)
{
    struct Case
    {
        const char *what;
        KeywordRow row;
        std::optional<double> gain; // absent: no change listed
    };
    // A gain is the share now less the share before, times the volume, where an absent or zero
    // volume weighs 0.5. From first to fourth with volume 10 gives (0.25 - 1) * 10 = -7.5; from
    // second to unranked with volume 0 gives (0 - 0.5) * 0.5 = -0.25.
    const Case cases[] = {
        {"unranked to first without volume", withBefore(rowOf("a", 1, std::nullopt), std::nullopt), 0.5},
        {"unranked to first with volume 40", withBefore(rowOf("b", 1, 40), std::nullopt), 40},
        {"first to fourth with volume 10", withBefore(rowOf("c", 4, 10), 1), (0.25 - 1) * 10},
        {"no previous search: no baseline", rowOf("d", 1, 40), std::nullopt},
        {"the same place", withBefore(rowOf("e", 3, 40), 3), std::nullopt},
        {"volume 0 counts as half", withBefore(rowOf("f", std::nullopt, 0), 2), (0 - 0.5) * 0.5},
    };
    for (const Case &c : cases) {
        const HistoryReport report = buildKeywordHistoryReport({}, 0, {c.row}, rulesWithFade(1));
        // Both lists are joined so that the count covers a change wherever it was filed; the sign
        // of the gain then decides which list must hold it.
        std::vector<KeywordRankChange> all = report.climbed;
        all.insert(all.end(), report.slipped.begin(), report.slipped.end());
        // This has to be an ASSERT, because all[0] is read right after it when a gain is expected.
        ASSERT_EQ(all.size(), c.gain ? 1u : 0u) << c.what;
        if (c.gain) {
            EXPECT_DOUBLE_EQ(all[0].gain, *c.gain) << c.what;
            EXPECT_EQ(report.climbed.size(), *c.gain > 0 ? 1u : 0u) << c.what;
        }
    }
    // Without a baseline the row's own rank stands for before: neither climbed nor slipped.
    const HistoryReport lone = buildKeywordHistoryReport({}, 0, {rowOf("d", 1, 40)}, rulesWithFade(1));
    EXPECT_EQ(lone.summary.climbed + lone.summary.slipped, 0);
    // The band before is the row's present one, first, so comparing the two sets of bands shows no
    // movement for a keyword with no earlier search.
    EXPECT_EQ(lone.summary.bandsBefore, (BandCounts{{ERankBand::first, 1}}));
}

TEST(KeywordHistoryReport, OrdersClimbsAndSlipsByGain)
{
    // The smaller climb and the larger one are given in the wrong order on purpose. "big" gains (1
    // - 1/5) * 50 = 40 and "small" (1/2 - 1/3) * 10, about 1.7; "fall" loses about 44.4 and "dip"
    // about 1.7. Each list starts with its largest change, so slips run from the most negative
    // gain up.
    const std::vector<KeywordRow> rows{withBefore(rowOf("small", 2, 10), 3), withBefore(rowOf("big", 1, 50), 5),
                                       withBefore(rowOf("fall", 9, 50), 1), withBefore(rowOf("dip", 3, 10), 2)};
    const HistoryReport report = buildKeywordHistoryReport({}, 0, rows, rulesWithFade(1));
    ASSERT_EQ(report.climbed.size(), 2u);
    EXPECT_EQ(report.climbed[0].row.keyword.uid, "big");
    ASSERT_EQ(report.slipped.size(), 2u);
    EXPECT_EQ(report.slipped[0].row.keyword.uid, "fall");
    EXPECT_EQ(rankChangeJson(report.slipped[0]),
              nlohmann::ordered_json::parse(R"({"keyword":"fall","market":"us","before":1,"after":9,"volume":50})"));
}

TEST(KeywordHistoryReport, BaselineFromTheHistoryWindow)
{
    KeywordHistory history;
    history.days = {"2026-12-20", "2026-12-25", "2026-12-28", "2026-12-30"};
    history.setPlaces("old", {{"2026-12-20", 30}, {"2026-12-25", 5}, {"2026-12-30", 2}});
    history.setPlaces("inside", {{"2026-12-28", std::nullopt}, {"2026-12-30", 1}});
    history.setPlaces("today", {{"2026-12-30", 4}});
    const std::vector<KeywordRow> rows{rowOf("old", 2, 20), rowOf("inside", 1, 20), rowOf("today", 4, 20)};
    // Seven days back from the 30th is the 23rd: "old" stood 30th then; "inside" has only
    // later entries and takes its earliest (unranked on the 28th); "today" has none before its day.
    const HistoryReport report = buildKeywordHistoryReport(history, 7, rows, rulesWithFade(1));
    ASSERT_EQ(report.climbed.size(), 2u);
    // "inside" leads because it went from unranked to first, 1 * 20 = 20, while "old" went from
    // 30th to second, (1/2 - 1/30) * 20, about 9.3.
    EXPECT_EQ(report.climbed[0].row.keyword.uid, "inside");
    EXPECT_EQ(report.climbed[0].before, std::nullopt);
    EXPECT_EQ(report.climbed[1].before, 30);
    EXPECT_TRUE(report.slipped.empty());
    EXPECT_EQ(report.from, "2026-12-23");
    // The daily series starts at the window: the 25th, 28th and 30th.
    ASSERT_EQ(report.daily.size(), 3u);
    EXPECT_EQ(report.daily[0], (DayBands{"2026-12-25", {{ERankBand::topTen, 1}}}));
    // "old" has no entry on the 28th, yet it is counted in topTen: its fifth place from the 25th
    // carries forward until a later entry replaces it. "inside" is counted as unranked from its
    // own entry that day.
    EXPECT_EQ(report.daily[1].bands, (BandCounts{{ERankBand::topTen, 1}, {ERankBand::unranked, 1}}));
    EXPECT_EQ(report.daily[2].bands,
              (BandCounts{{ERankBand::first, 1}, {ERankBand::topThree, 1}, {ERankBand::topTen, 1}}));
}

TEST(KeywordHistoryReport, FourteenDaysSpanFifteenDaysAtMost)
{
    KeywordHistory history;
    for (int back = 20; back >= 0; --back) {
        // The loop lists 21 days, from the 10th to the 30th. The place is back + 1 because 0 is
        // not a valid rank; it falls from 21 to 1 as the days go on.
        const QString day = dayMinusDays(today, back);
        history.days << day;
        history.setPlace("a", day, back + 1);
    }
    const HistoryReport report =
        buildKeywordHistoryReport(history, 0, {withBefore(rowOf("a", 1, 10), 2)}, rulesWithFade(1));
    // With 0 days asked for, the start still lies 14 days back: the 30th less 14 is the 16th. Both
    // ends count, which makes 15 days.
    EXPECT_EQ(report.from, "2026-12-16");
    EXPECT_EQ(report.daily.size(), 15u);
    // Removing the day from the list is enough to drop it from the series, even though the place
    // stored for "a" on that day stays. The series follows history.days and does not fill gaps.
    history.days.removeAt(history.days.indexOf("2026-12-20"));
    EXPECT_EQ(buildKeywordHistoryReport(history, 0, {rowOf("a", 1, 10)}, rulesWithFade(1)).daily.size(), 14u);
}

TEST(KeywordHistoryReport, VisibilityIsWeightedByVolume)
{
    struct Case
    {
        std::vector<KeywordRow> rows;
        double visibility;
        bool known;
    };
    // Here an absent or zero volume adds no weight at all, unlike in the gains, where it counts as
    // half. In the third case only 30 and 10 weigh: 100 * (30 * 1 + 10 * 0.5) / 40 = 87.5.
    const Case cases[] = {
        {{rowOf("a", 1, 10), rowOf("b", 1, 90), rowOf("c", 50, std::nullopt)}, 100, true},
        {{rowOf("a", std::nullopt, 10), rowOf("b", std::nullopt, 90)}, 0, true},
        {{rowOf("a", 1, 30), rowOf("b", 2, 10), rowOf("c", 7, 0)}, 100 * (30 + 10 * 0.5) / 40, true},
        // Two first places and no volume anywhere: no share is known, not a share of 0.
        {{rowOf("a", 1, std::nullopt), rowOf("b", 1, std::nullopt)}, 0, false},
        {{rowOf("a", 1, 0)}, 0, false},
    };
    for (const Case &c : cases) {
        const HistorySummary summary = buildKeywordHistoryReport({}, 0, c.rows, rulesWithFade(1)).summary;
        EXPECT_DOUBLE_EQ(summary.visibility, c.visibility);
        // The visibility is 0 both when nothing ranks and when no volume is known, so this flag is
        // the one thing that tells the two apart.
        EXPECT_EQ(summary.visibilityKnown, c.known);
    }
    const HistorySummary summary = buildKeywordHistoryReport({}, 0, cases[2].rows, rulesWithFade(1)).summary;
    EXPECT_EQ(historySummaryJson(summary)["visibility"], 87.5);
}

TEST(KeywordHistoryReport, PerMarketSummaries)
{
    const std::vector<KeywordRow> rows{rowOf("a", 1, 10, "us"), rowOf("b", 60, 10, "jp"), rowOf("c", 2, 10, "us")};
    const HistoryReport report = buildKeywordHistoryReport({}, 0, rows, rulesWithFade(1));
    ASSERT_EQ(report.perMarket.size(), 2u);
    EXPECT_EQ(report.perMarket.at("us").keywords, 2);
    EXPECT_EQ(report.perMarket.at("us").bands, (BandCounts{{ERankBand::first, 1}, {ERankBand::topThree, 1}}));
    // Rank 60 falls in the last ranked band, beyond, which is distinct from unranked. The two
    // markets keep separate bands, while the overall summary counts all three rows.
    EXPECT_EQ(report.perMarket.at("jp").bands, (BandCounts{{ERankBand::beyond, 1}}));
    EXPECT_EQ(report.summary.keywords, 3);
    EXPECT_EQ(report.summary.lastScan, today);
}

// A row where the rivals in `above` (new, now ahead of the app at 5) rose, and "old" stays ahead as before.
KeywordRow rivalRow(const QString &id, const QStringList &above)
{
    KeywordRow row = withBefore(rowOf(id, 5, 10), 2);
    // The app stood second behind "old", matching the rankBefore of 2 set above; the two must
    // agree if this row is changed.
    row.editSearch().rankingBefore = {"old", "own"};
    QStringList ranking{"old"};
    for (const QString &rival : above)
        ranking << rival;
    // Padding up to four entries puts "own" at place 5, the rank given to rowOf. Filler names come
    // from the position, so two rows with fewer than three rivals would share a filler, which
    // would then look like a rival that rose twice.
    while (ranking.size() < 4)
        ranking << QString("filler%1").arg(ranking.size());
    ranking << "own";
    row.editSearch().ranking = ranking;
    for (const QString &app : ranking)
        row.editSearch().leaders.push_back(test::cardOf(app, "Name " + app, 10));
    return row;
}

TEST(KeywordHistoryReport, RivalsThatRoseOnTwoRowsAtMostThree)
{
    const std::vector<KeywordRow> rows{rivalRow("k1", {"r1", "r2", "r3"}), rivalRow("k2", {"r1", "r2", "r4"}),
                                       rivalRow("k3", {"r1", "r4", "r5"}), rivalRow("k4", {"r3", "r5", "once"})};
    const HistoryReport report = buildKeywordHistoryReport({}, 0, rows, rulesWithFade(1));
    QStringList names;
    for (const RivalGain &gain : report.rivals)
        names << gain.card.id + "=" + QString::number(gain.count);
    // r1 rose on three rows, r2 to r5 on two each (by name: r2, r3 shown), "once" on one;
    // "old" was ahead before too, and the app itself never counts.
    EXPECT_EQ(names, QStringList({"r1=3", "r2=2", "r3=2"}));
    // Asked for six, every rival that rose on two rows or more comes.
    names.clear();
    // The last argument raises the limit from its default of three. Five names come back, not six,
    // because "once" rose on a single row and two are needed.
    for (const RivalGain &gain : buildKeywordHistoryReport({}, 0, rows, rulesWithFade(1), 6).rivals)
        names << gain.card.id + "=" + QString::number(gain.count);
    EXPECT_EQ(names, QStringList({"r1=3", "r2=2", "r3=2", "r4=2", "r5=2"}));
}

TEST(KeywordHistoryCache, KeepsTheLastFive)
{
    KeywordHistoryCache cache;
    for (int i = 0; i < 6; ++i)
        cacheKeywordHistory(cache, QString("app%1").arg(i), KeywordHistory{{QString::number(i)}, {}});
    EXPECT_FALSE(cache.find("app0"));
    // Storing app1 again replaces its history and makes it the newest. app2 is then the oldest of
    // the five, so adding app6 pushes out app2 rather than app1.
    cacheKeywordHistory(cache, "app1", KeywordHistory{{"again"}, {}});
    cacheKeywordHistory(cache, "app6", {});
    EXPECT_TRUE(cache.find("app1"));
    EXPECT_EQ(cache.find("app1")->days, QStringList{"again"});
    EXPECT_FALSE(cache.find("app2"));
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

TEST(KeywordHistoryReport, PeriodStartRanksOfTheSearchedRows)
{
    // An absent day makes a row that was not searched; such a row gets no start rank even when the
    // history holds places for it, as "never" shows.
    auto row = [](const char *uid, std::optional<QString> day) {
        KeywordRow r;
        r.keyword.uid = uid;
        r.editSearch().day = day;
        return r;
    };
    KeywordHistory history;
    history.setPlaces("a", {{"2026-12-20", 9}, {"2026-12-27", 2}});
    history.setPlaces("b", {{"2026-12-29", std::nullopt}});
    history.setPlaces("c", {{"2026-12-30", 4}}); // only today: no start
    history.setPlaces("never", {{"2026-12-20", 1}});
    const std::vector<KeywordRow> rows{row("a", "2026-12-30"), row("b", "2026-12-30"), row("c", "2026-12-30"),
                                       row("never", std::nullopt), row("none", "2026-12-30")};
    // Seven days back is the 23rd, so "a" takes its place from the 20th. "b" has nothing that
    // early and takes its earliest entry before today, which is unranked: present in the map with
    // no rank, whereas "c", "never" and "none" are missing from it altogether.
    const std::map<QString, std::optional<int>> week{{"a", 9}, {"b", std::nullopt}};
    EXPECT_EQ(periodStartRanks(history, 7, rows), week);
    // Two days back is the 28th, and the last entry on or before it is now the one of the 27th, so
    // "a" starts at 2 instead of 9.
    const std::map<QString, std::optional<int>> twoDays{{"a", 2}, {"b", std::nullopt}};
    EXPECT_EQ(periodStartRanks(history, 2, rows), twoDays);
    EXPECT_TRUE(periodStartRanks(history, 7, {}).empty());
}

} // namespace
} // namespace quorvel
