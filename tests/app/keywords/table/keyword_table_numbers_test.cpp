/*
 * Checks the numbers behind the keyword table on data built in memory, with no services started.
 * Small helpers make snapshots, formula results and tracked keywords. The first tests feed them to
 * the market scale, audience size and module number functions one at a time; later ones go through
 * keywordTableNumbers, whose table carries all three results. Several tests reach one result by
 * two ways and compare them: inputs kept against inputs taken, and reused leader relevance against
 * relevance worked out from an empty cache.
 */
#include "app/keywords/table/keyword_table_numbers.h"
#include "app/keywords/matching/phrase_matching.h"
#include "app/keywords/numbers/builtin_numbers.h"
#include "app/keywords/numbers/leader_relevance.h"
#include "tests/app/keywords/numbers/numbers_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvel {
namespace {

// The ranking is made from the leaders as given, so a card's place in the list is its rank. A test
// that adds a leader afterwards has to add its id to the ranking too. The source is "apple" for
// every market, gp-us included.
SearchSnapshot searchOf(const QString &market, std::vector<AppCard> leaders, const QString &phrase = "chess",
                        const QString &day = "2026-12-30")
{
    SearchSnapshot snapshot;
    snapshot.phrase = phrase;
    snapshot.marketCode = market;
    snapshot.day = day;
    snapshot.source = "apple";
    snapshot.leaders = std::move(leaders);
    for (const AppCard &card : snapshot.leaders)
        snapshot.ranking << card.id;
    return snapshot;
}

// The pointers aim into the caller's vector and own nothing. Destroying, reallocating or erasing
// from that vector spoils them, so they have to be made again after such a change.
std::vector<const SearchSnapshot *> pointers(const std::vector<SearchSnapshot> &snapshots)
{
    std::vector<const SearchSnapshot *> out;
    for (const SearchSnapshot &s : snapshots)
        out.push_back(&s);
    return out;
}

// n apps with `usRatings` in the United States and usRatings * ratio(i) in "de".
std::vector<SearchSnapshot> scaleWorld(const std::vector<double> &ratios, qint64 usRatings = 10000)
{
    std::vector<AppCard> us;
    std::vector<AppCard> de;
    for (size_t i = 0; i < ratios.size(); ++i) {
        const QString id = QString("a%1").arg(i);
        us.push_back(test::cardOf(id, "Chess", usRatings));
        // Made so that (de + 1) / (us + 1) comes back as the wanted ratio, up to rounding. For
        // 10000 and 0.1, 10001 * 0.1 is 1000.1, which rounds to 1000 and leaves 999 ratings; 1000
        // / 10001 is then 0.09999.
        de.push_back(test::cardOf(id, "Schach", qint64(std::llround(double(usRatings + 1) * ratios[i])) - 1));
    }
    return {searchOf("us", us), searchOf("de", de)};
}

TEST(MarketScales, EnoughSharedAppsTrimmedAndClamped)
{
    struct Case
    {
        const char *what;
        std::vector<double> ratios;
        std::optional<double> scale;
    };
    // An empty scale means the market has no entry at all. The tolerance of 0.001 still tells the
    // clamps apart: an unclamped 0.0001 lies 0.0019 away from 0.002 and would fail.
    const Case cases[] = {
        {"five apps give no scale", {0.1, 0.1, 0.1, 0.1, 0.1}, std::nullopt},
        {"six apps give one", {0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, 0.1},
        // k = 2 of ten: the two smallest and two largest go, the middle six average 0.1 in logs.
        {"ten values drop two at each end", {0.000001, 0.000001, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.9, 0.9}, 0.1},
        {"a larger market is held at 1", {2, 2, 2, 2, 2, 2}, 1.0},
        {"a tiny one at 0.002", {0.0001, 0.0001, 0.0001, 0.0001, 0.0001, 0.0001}, 0.002},
    };
    for (const Case &c : cases) {
        const auto world = scaleWorld(c.ratios);
        const auto scales = marketScalesOf(pointers(world));
        const auto found = scales.find("de");
        // Has to end the test on a mismatch, since found->second below must not be read from the
        // end of the map.
        ASSERT_EQ(found != scales.end(), c.scale.has_value()) << c.what;
        if (c.scale) {
            EXPECT_NEAR(found->second, *c.scale, 1e-3) << c.what;
        }
        EXPECT_EQ(scales.count("us"), 0u) << c.what;
    }
}

TEST(MarketScales, AppsSmallInTheUnitedStatesDoNotCountAndNoUsGivesNone)
{
    // Both worlds give the German apps 19 ratings: 200 * 0.1 is 20, less 1, and 201 * 0.1 is 20.1,
    // rounded to 20, less 1. The American count alone differs, so 200 is shown to be the lowest
    // one that is taken in.
    auto world = scaleWorld({0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, 199);
    EXPECT_TRUE(marketScalesOf(pointers(world)).empty());
    world = scaleWorld({0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, 200);
    EXPECT_EQ(marketScalesOf(pointers(world)).count("de"), 1u);
    world.erase(world.begin());
    EXPECT_TRUE(marketScalesOf(pointers(world)).empty());
}

TEST(OwnAudienceSizes, LargestSeenPerMarket)
{
    const std::vector<SearchSnapshot> latest{
        searchOf("us", {test::cardOf("own", "Me", 300), test::cardOf("b", "B", 9)}),
        searchOf("us", {test::cardOf("own", "Me", 700)}, "clock"),
        searchOf("jp", {test::cardOf("b", "B", 9)}),
        searchOf("gp-us", {test::cardOf("own", "Me", 0, 1000, 5000)}),
        searchOf("de", {test::cardOf("own", "Me", 50)}),
    };
    // In us the own app has 300 ratings under "chess" and 700 under "clock", and the larger wins
    // whatever the phrase. In jp the own app was not found, which leaves no entry instead of a
    // zero.
    const auto sizes = ownAudienceSizes(pointers(latest), {"us", "jp", "gp-us"}, QString("own"));
    EXPECT_EQ(sizes.at("us"), 700);
    EXPECT_EQ(sizes.count("jp"), 0u);
    EXPECT_EQ(sizes.count("de"), 0u); // not a table market
    // With a rating count of 0 the size is the geometric mean of the card's other two counts,
    // about 2236 here.
    EXPECT_NEAR(sizes.at("gp-us"), std::sqrt(1000.0 * 5000.0), 1e-6);
    EXPECT_TRUE(ownAudienceSizes(pointers(latest), {"us"}, std::nullopt).empty());
}

FormulaResult resultOf(const QString &module, const QString &version, const QString &day, qint64 volume)
{
    FormulaResult result;
    result.module = module;
    result.version = version;
    result.marketCode = "us";
    result.phrase = "chess";
    result.day = day;
    result.volume = volume;
    return result;
}

TEST(ModuleNumbers, NewestPerSourceAndCurrentFormulaVersions)
{
    PhraseNumber older = test::phraseNumberOf("astro", "us", "chess", "2026-12-01", 10);
    PhraseNumber newer = test::phraseNumberOf("astro", "us", "chess", "2026-12-20", 20);
    PhraseNumber sameDay = test::phraseNumberOf("astro", "us", "chess", "2026-12-20", 30);
    PhraseNumber other = test::phraseNumberOf("file1", "us", "chess", "2026-11-01", 40);
    const std::vector<FormulaResult> results{
        resultOf("mod", "1.0", "2026-12-30", 50), resultOf("mod", "2.0", "2026-12-30", 60),
        resultOf("old", "0.9", "2026-12-30", 70), resultOf("gone", "1.0", "2026-12-29", 80),
        resultOf("astro", "3", "2026-12-30", 90)};
    // The version that counts as current for each module. "old" has a 0.9 result against 1.0 and
    // so is stale. "mod" also has an outdated 1.0 result, but its 2.0 result is current, which
    // keeps it out of the stale set.
    const std::map<QString, QString> versions{{"mod", "2.0"}, {"old", "1.0"}, {"gone", "1.0"}, {"astro", "3"}};
    const RowModuleNumbers out =
        moduleNumbersOfRow({older, newer, sameDay, other}, results, QString("2026-12-30"), versions);
    EXPECT_EQ(out.numbersBySource.at("file1").volume, 40);
    EXPECT_EQ(out.numbersBySource.at("mod").volume, 60);
    EXPECT_EQ(out.numbersBySource.at("astro").volume, 90); // the day's formula result replaces the stored number
    EXPECT_EQ(out.numbersBySource.count("old"), 0u);
    EXPECT_EQ(out.numbersBySource.count("gone"), 0u); // another day's result is neither used nor stale
    EXPECT_EQ(out.staleModuleFormulas, QSet<QString>{"old"});

    // With no day given, no formula result is taken and none is called stale. So astro falls back
    // from 90 to its stored numbers, where 20 and 30 share the newest day.
    const RowModuleNumbers never = moduleNumbersOfRow({older, newer, sameDay}, results, std::nullopt, versions);
    EXPECT_EQ(never.numbersBySource.at("astro").volume, 20); // the first of the newest day stays
    EXPECT_TRUE(never.staleModuleFormulas.isEmpty());
}

TrackedKeyword trackedOf(const QString &phrase, const QString &market)
{
    TrackedKeyword keyword;
    keyword.uid = phrase + "@" + market;
    keyword.appId = "app";
    keyword.phrase = phrase;
    keyword.marketCode = market;
    return keyword;
}

// The own app's "chess" in two markets and "never" in one, under the shipped rules.
KeywordTableInputs chessInputs()
{
    KeywordTableInputs inputs;
    inputs.app.id = "app";
    inputs.app.storeId = "own";
    inputs.markets = {"de", "jp"};
    inputs.keywords = {trackedOf("chess", "de"), trackedOf("never", "de"), trackedOf("chess", "jp")};
    inputs.appStoreReference = true;
    inputs.rules = test::shippedRules();
    return inputs;
}

TEST(KeywordTableNumbers, RowsInOrderWithScalesSizesAndUncheckedRows)
{
    KeywordTableInputs inputs = chessInputs();
    auto world = scaleWorld({0.1, 0.1, 0.1, 0.1, 0.1, 0.1});
    // The own app joins the German search behind the six shared apps, hence rank 7 below. It has
    // no American counterpart, so the scale stays at 0.1. Its id goes into the ranking by hand
    // because searchOf has already filled that list.
    world[1].leaders.push_back(test::cardOf("own", "Me", 77));
    world[1].ranking << "own";
    std::vector<PreviousReading> previous{{"2026-12-29", "de", "chess", {"own"}}};
    const auto pairs = snapshotPairsByKey(world, previous);
    const KeywordTable table = keywordTableNumbers(inputs, pairs);
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[0].keyword.uid, "chess@de");
    EXPECT_EQ(table.rows[0].rank(), 7);
    EXPECT_EQ(table.rows[0].rankBefore(), 1);
    EXPECT_EQ(table.rows[1].verdict, EStance::unchecked);
    EXPECT_EQ(table.rows[1].builtIn.targetingApps, 0);
    EXPECT_EQ(table.rows[2].verdict, EStance::unchecked); // no search of jp
    EXPECT_NEAR(table.marketScales.at("de"), 0.1, 1e-3);
    // Without a search there is no measured scale, and the table fills in 1, while marketScalesOf
    // by itself leaves such a market out.
    EXPECT_EQ(table.marketScales.at("jp"), 1.0);
    EXPECT_EQ(table.marketScales.count("us"), 0u); // read for the scale, not a table market
    EXPECT_EQ(table.ownSizes.at("de"), 77);

    inputs.appStoreReference = false; // another store's app: every market counts as 1
    EXPECT_EQ(keywordTableNumbers(inputs, pairs).marketScales.at("de"), 1.0);
}

// Letting the inputs' numbers go row by row makes the same rows, each with its own numbers.
TEST(KeywordTableNumbers, InputsTakenMakeTheSameRows)
{
    KeywordTableInputs inputs = chessInputs();
    inputs.numbers[phraseMarketKey("chess", "de")] = {test::phraseNumberOf("file1", "de", "chess", "2026-12-01", 10)};
    inputs.numbers[phraseMarketKey("chess", "jp")] = {test::phraseNumberOf("file1", "jp", "chess", "2026-12-02", 20)};
    const auto pairs = snapshotPairsByKey(scaleWorld({0.1, 0.1, 0.1, 0.1, 0.1, 0.1}), {});
    const KeywordTable kept = keywordTableNumbers(inputs, pairs);
    EXPECT_EQ(inputs.numbers.size(), 2) << "the kept inputs are left whole";
    // The taking call gets a copy and the kept call left its inputs alone, so both start from the
    // same numbers.
    const KeywordTable taken = keywordTableNumbersTaking(KeywordTableInputs(inputs), pairs);
    ASSERT_EQ(taken.rows.size(), 3u);
    for (size_t i = 0; i < taken.rows.size(); ++i) {
        const KeywordRow &a = taken.rows[i];
        const KeywordRow &b = kept.rows[i];
        EXPECT_EQ(a.keyword, b.keyword) << i;
        EXPECT_EQ(a.verdict, b.verdict) << i;
        EXPECT_EQ(a.builtIn, b.builtIn) << i;
        EXPECT_EQ(a.numbersBySource, b.numbersBySource) << i;
    }
    EXPECT_EQ(taken.marketScales, kept.marketScales);
    EXPECT_EQ(taken.ownSizes, kept.ownSizes);
    EXPECT_EQ(taken.rows[0].numbersBySource.at("file1").volume, 10);
    EXPECT_TRUE(taken.rows[1].numbersBySource.empty());
    EXPECT_EQ(taken.rows[2].numbersBySource.at("file1").volume, 20);
}

// Keywords let go half by half as their rows are made: every row in its place, each with its
// own numbers, for counts below, at and past the steps.
TEST(KeywordTableNumbers, KeywordsTakenInHalvesMakeEveryRowInOrder)
{
    // The larger counts are built from the constant itself, so they stay around the step if its
    // value changes.
    for (const size_t count : {size_t(3), keywordsTakenWhole, keywordsTakenWhole + 1, 5 * keywordsTakenWhole + 7}) {
        KeywordTableInputs inputs;
        inputs.app.id = "app";
        inputs.markets = {"de", "jp"};
        inputs.rules = test::shippedRules();
        for (size_t i = 0; i < count; ++i) {
            const QString phrase = QStringLiteral("phrase %1").arg(i);
            const QString market = i % 3 ? "de" : "jp";
            inputs.keywords.push_back(trackedOf(phrase, market));
            // Odd indexes get a number whose volume is the index: keyword 3 is "phrase 3" in jp
            // with volume 3, and keyword 4 has none. A row shifted by one place would show a
            // number where none belongs, or lack one.
            if (i % 2)
                inputs.numbers[phraseMarketKey(phrase, market)] = {
                    test::phraseNumberOf("file1", market, phrase, "2026-12-01", int(i))};
        }
        const KeywordTable kept = keywordTableNumbers(inputs, {});
        const KeywordTable taken = keywordTableNumbersTaking(KeywordTableInputs(inputs), {});
        ASSERT_EQ(taken.rows.size(), count);
        ASSERT_EQ(kept.rows.size(), count);
        for (size_t i = 0; i < count; ++i) {
            const KeywordRow &row = taken.rows[i];
            // Checked against the inputs as well as the kept table, because two tables with the
            // same wrong order would agree with each other.
            ASSERT_EQ(row.keyword.uid, inputs.keywords[i].uid) << count << " " << i;
            ASSERT_EQ(row.keyword, kept.rows[i].keyword) << count << " " << i;
            ASSERT_EQ(row.numbersBySource, kept.rows[i].numbersBySource) << count << " " << i;
            if (i % 2)
                ASSERT_EQ(row.numbersBySource.at("file1").volume, qint64(i)) << count << " " << i;
            else
                ASSERT_TRUE(row.numbersBySource.empty()) << count << " " << i;
        }
    }
}

TEST(NumbersBySnapshot, OldestFirstWithRanksOnlyForAnOwnApp)
{
    // The days go in newest first and come out oldest first. On 2026-12-28 the own app stands
    // alone at rank 1; two days later it is second behind "a". The ranks thus also show which day
    // a point came from.
    std::vector<SearchSnapshot> days{
        searchOf("us", {test::cardOf("a", "Chess Clock", 5000), test::cardOf("own", "Me", 10)}, "chess", "2026-12-30"),
        searchOf("us", {test::cardOf("own", "Me", 10)}, "chess", "2026-12-28"),
    };
    const auto own = numbersBySnapshot(days, QString("own"), test::shippedRules(), 1);
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0].day, "2026-12-28");
    EXPECT_EQ(own[0].rank, 1);
    EXPECT_EQ(own[1].rank, 2);
    const auto idea = numbersBySnapshot(days, std::nullopt, test::shippedRules(), 1);
    EXPECT_FALSE(idea[0].rank || idea[1].rank);
}

// Days whose leaders move, rename themselves and change their subtitle: a day must never take
// the relevance another leader had at its place, or this leader had under an older title.
std::vector<SearchSnapshot> daysOfMovingLeaders()
{
    const AppCard clock = test::cardOf("a", "Chess Clock", 90'000);
    const AppCard weather = test::cardOf("b", "Weather Radar", 60'000);
    const AppCard puzzles = test::cardOf("c", "Chess Puzzles", 30'000);
    // Same id and ratings as clock under another title, so relevance remembered by id would give
    // "Timer Pro" the weight of "Chess Clock".
    const AppCard renamed = test::cardOf("a", "Timer Pro", 90'000);
    const AppCard board = test::cardOf("d", "Board", 20'000, {}, {}, "Chess with friends");
    const AppCard boardPlain = test::cardOf("d", "Board", 20'000, {}, {}, "Play with friends");
    // Days run oldest first, the order in which numbersBySnapshot gives its points, so index i
    // means the same day in both. The last day changes the phrase, where relevance to "chess" must
    // not be reused.
    return {
        searchOf("us", {clock, weather, puzzles, board}, "chess", "2026-12-01"),
        searchOf("us", {weather, clock, board, puzzles}, "chess", "2026-12-02"),
        searchOf("us", {renamed, puzzles, weather, boardPlain}, "chess", "2026-12-03"),
        searchOf("us", {boardPlain, clock, weather, puzzles}, "chess", "2026-12-04"),
        searchOf("us", {clock, weather, puzzles, board}, "chess", "2026-12-05"),
        searchOf("us", {puzzles, board, clock}, "clock", "2026-12-06"),
    };
}

TEST(NumbersBySnapshot, LeadersWeighedOncePerPhraseGiveTheNumbersOfEachDayWeighedAnew)
{
    const VerdictRules rules = test::shippedRules();
    const std::vector<SearchSnapshot> days = daysOfMovingLeaders();
    for (const std::optional<QString> &own : {std::optional<QString>("own"), std::optional<QString>()}) {
        const auto points = numbersBySnapshot(days, own, rules, 1);
        ASSERT_EQ(points.size(), days.size());
        for (size_t i = 0; i < days.size(); ++i) {
            PhraseMatchCache fresh;
            const SearchSnapshot &day = days[i];
            const BuiltInNumbers anew =
                computeBuiltInNumbers(fresh, day.leaders, own, day.phrase, day.ranking, EStore::appStore, 1, rules);
            // Two empty volumes would compare equal below, so a value is demanded first.
            ASSERT_TRUE(anew.volume) << qPrintable(day.day);
            EXPECT_EQ(points[i].day, day.day);
            EXPECT_EQ(points[i].volume, anew.volume) << qPrintable(day.day);
            EXPECT_EQ(points[i].difficulty, anew.difficulty) << qPrintable(day.day);
            // The second volume leaves the own app out, and equals the plain volume where no such
            // value was worked out.
            EXPECT_EQ(points[i].secondVolume, anew.volumeWithoutOwn ? anew.volumeWithoutOwn : anew.volume)
                << qPrintable(day.day);
        }
    }
}

TEST(LeaderRelevance, EachLeaderTakesItsOwnTitlesRelevance)
{
    PhraseMatchCache cache;
    // One object serves all the "chess" days, which puts its memory to the test: "a" is Chess
    // Clock on the first two days, Timer Pro on the third and Chess Clock again on the fourth.
    LeaderRelevance relevance(cache, "chess", EStore::appStore);
    for (const SearchSnapshot &day : daysOfMovingLeaders()) {
        if (day.phrase != "chess")
            continue;
        const std::span<const double> known = relevance.ofLeaders(day.leaders, 3);
        ASSERT_EQ(known.size(), 3u) << "only the first leaders asked for";
        for (size_t i = 0; i < known.size(); ++i) {
            PhraseMatchCache fresh;
            const AppCard &card = day.leaders[i];
            EXPECT_EQ(known[i], titleRelevance(fresh, card.name, "chess", EStore::appStore, card.subtitle))
                << qPrintable(day.day) << " " << qPrintable(card.name) << " / " << qPrintable(card.subtitle);
        }
    }
    // Phrase and store both have to match those given at construction; a change in either one
    // gives false.
    EXPECT_TRUE(relevance.weighs("chess", EStore::appStore));
    EXPECT_FALSE(relevance.weighs("clock", EStore::appStore));
    EXPECT_FALSE(relevance.weighs("chess", EStore::googlePlay));
}

} // namespace
} // namespace quorvel
