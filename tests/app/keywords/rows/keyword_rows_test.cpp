/*
 * Checks how a keyword row comes to its verdict and its rank move. stanceByRules turns demand,
 * rank, listing, reach and difficulty into a stance; buildKeywordRow derives those inputs from a
 * keyword, a listing and up to two days of search answers; keywordRankMove compares the two ranks
 * the row then holds. The row tests start from one made-up search answer and vary the app's place,
 * the listing or the cards in it. Rows of a table share a PhraseMatchCache, so one test also
 * compares rows from a shared cache with rows built alone.
 */
#include "app/keywords/rows/keyword_rows.h"
#include "tests/app/keywords/numbers/numbers_fixture.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// The default bars: no demand 4, low 10, solid 20, hold 3, top 10, hard 60.
VerdictRules defaultRules()
{
    // The cases below sit right on these bars, so a changed bar in the shared rules moves the
    // edges and their expected stances with it.
    return test::shippedRules();
}

TEST(KeywordVerdict, EdgesOfEveryBar)
{
    struct Case
    {
        // Missing demand decides before anything else: even rank 1 with the phrase in the listing
        // stays unclear.
        std::optional<int> demand;
        std::optional<int> rank;
        bool inListing;
        std::optional<EReach> reach;
        // Difficulty matters only from the solid demand bar up, and only when the reach is not
        // near: at demand 20, near with 90 is a target, while stretch with 61 is hard and with
        // exactly 60 is not. An unknown reach gets no such pass.
        std::optional<int> difficulty;
        EStance stance;
    };
    const std::optional<int> none;
    // Most cases come in pairs around one bar. At demand 9 and in the listing, rank 10 keeps and
    // 11 swaps; at demand 10, rank 3 holds and 4 pushes; with no rank and near reach, 19 is maybe
    // and 20 is target.
    const Case cases[] = {
        {none, 1, true, EReach::near, 0, EStance::unclear},
        {9, 10, true, EReach::far, 90, EStance::keep}, // rank exactly the top bar counts as in the top
        {9, 3, true, EReach::far, 90, EStance::keep}, // low demand never holds
        {9, 11, true, EReach::far, 90, EStance::swap},
        {9, 10, false, EReach::far, 90, EStance::review},
        {3, 11, true, EReach::near, 0, EStance::dead}, // dead before swap
        {3, none, false, EReach::near, 0, EStance::dead},
        {4, none, false, EReach::near, 0, EStance::review},
        {4, none, true, EReach::near, 0, EStance::swap},
        {10, 3, false, EReach::far, 90, EStance::hold}, // exactly the low bar goes up
        {10, 4, false, EReach::far, 90, EStance::push},
        {10, 10, false, EReach::far, 90, EStance::push},
        {10, 11, true, EReach::near, 0, EStance::maybe},
        {19, none, false, EReach::near, 0, EStance::maybe},
        {20, none, false, EReach::near, 90, EStance::target},
        {20, none, false, EReach::stretch, 61, EStance::hard},
        {20, none, false, EReach::stretch, 60, EStance::target},
        {20, none, false, EReach::far, none, EStance::target}, // no difficulty counts as 50
        {20, none, false, std::nullopt, 61, EStance::hard},
    };
    for (const Case &c : cases) {
        // Filled by position, and demand, rank and difficulty have the same type, so swapping two
        // of them would still compile.
        StanceInputs inputs{c.demand, c.rank, c.inListing, c.reach, c.difficulty};
        // In the failure text -1 stands for a missing number, since a real 0 occurs among the
        // difficulties.
        EXPECT_EQ(stanceByRules(inputs, defaultRules()), c.stance)
            << c.demand.value_or(-1) << " rank " << c.rank.value_or(-1) << " listing " << c.inListing << " reach "
            << (c.reach ? enumName(*c.reach).toStdString() : "-") << " difficulty " << c.difficulty.value_or(-1);
    }
}

TEST(KeywordVerdict, ForAHardBarOfFortyTheMissingDifficultyIsHard)
{
    VerdictRules rules = defaultRules();
    // A missing difficulty counts as 50, which is above 40 and so hard here, while the default bar
    // of 60 makes the same kind of phrase a target.
    rules.hardDifficulty = 40;
    EXPECT_EQ(stanceByRules({30, std::nullopt, false, EReach::stretch, std::nullopt}, rules), EStance::hard);
}

DBKeywordItem keywordOf(const QString &phrase, const QString &market)
{
    DBKeywordItem item;
    // The market is part of the uid, so one phrase in two markets gives two separate keywords.
    item.uid = phrase + "-" + market;
    item.appId = "app";
    item.marketCode = market;
    item.phrase = phrase;
    return item;
}

StoreListing listingOf(const QString &name, const QString &subtitle = {}, const QString &keywords = {})
{
    StoreListing listing;
    listing.appId = "app";
    // Fixed to us whatever keyword it is used with, so a test about another market passes no
    // listing instead.
    listing.marketCode = "us";
    listing.name = name;
    listing.subtitle = subtitle;
    listing.keywords = keywords;
    return listing;
}

// Twelve chess apps, big ones first; "own" sits at `ownPlace` (1-based) when given.
SearchSnapshot chessSearch(std::optional<int> ownPlace, const QString &day = "2026-12-30")
{
    SearchSnapshot snapshot;
    snapshot.phrase = "chess clock";
    snapshot.marketCode = "us";
    snapshot.day = day;
    snapshot.source = "apple";
    // The time stays the same even when another day is passed in; only the day field follows the
    // argument.
    snapshot.takenAt = QDateTime(QDate(2026, 12, 30), QTime(6, 0), Qt::UTC);
    for (int i = 0; i < 12; ++i) {
        // The own app takes over the slot instead of being inserted, so the answer keeps its
        // length. With place 4, i = 3 becomes "own", app3 is missing, and the title is still the
        // one for an odd index.
        const QString id = ownPlace && *ownPlace == i + 1 ? QString("own") : QString("app%1").arg(i);
        // Titles alternate: even positions are "Blitz Timer", odd ones "Chess Clock Pro". The
        // number falls from 90000 to 90000 / 12 = 7500.
        snapshot.leaders.push_back(test::cardOf(id, i % 2 ? "Chess Clock Pro" : "Blitz Timer", 90000 / (i + 1)));
        snapshot.ranking << id;
    }
    // Two more ids that have no card, so the ranking (14) is longer than the leaders (12) and
    // tests can tell which of the two a number came from.
    snapshot.ranking << "app90"
                     << "app91";
    return snapshot;
}

TEST(KeywordRowBuild, NeverSearchedKeepsOnlyTheSpot)
{
    PhraseMatchCache cache;
    // The empty SnapshotPair is what makes the row never searched. The spot still comes out
    // because it needs only the phrase and the listing.
    const KeywordRow row = buildKeywordRow(cache, keywordOf("chess clock", "us"), listingOf("Chess Clock"), 500.0,
                                           SnapshotPair{}, QString("own"), 1, defaultRules());
    EXPECT_EQ(row.spot, EListingSpot::name);
    // Unchecked is for a phrase nobody searched; a searched phrase whose demand cannot be worked
    // out is unclear instead.
    EXPECT_EQ(row.verdict, EStance::unchecked);
    EXPECT_EQ(row.answerSize, 0);
    EXPECT_EQ(row.builtIn, BuiltInNumbers());
    // The accessors must answer with empty values when the search part is absent, not fail.
    EXPECT_FALSE(row.rank() || row.rankBefore() || row.reach || row.day() || row.dayBefore() || row.takenAt() ||
                 row.source());
    EXPECT_TRUE(row.ranking().isEmpty() && row.leaders().empty() && row.leaderRelevance().empty());
    EXPECT_TRUE(row.numbersBySource.empty() && row.staleModuleFormulas.isEmpty() && !row.numberResults);
    // The search's fields are held out of line only once a search gave them.
    EXPECT_FALSE(row.searchPart.has_value());
}

TEST(KeywordRowBuild, SearchedRowCarriesRanksLeadersAndDays)
{
    PhraseMatchCache cache;
    // The app is fourth in the latest answer and sixth the day before, so the two ranks cannot be
    // mixed up unnoticed.
    SnapshotPair pair{chessSearch(4), DayRanking{"2026-12-29", {"app0", "x", "y", "z", "w", "own"}}};
    const KeywordRow row = buildKeywordRow(cache, keywordOf("chess clock", "us"), listingOf("Timer", "chess clock"),
                                           20.0, pair, QString("own"), 1, defaultRules());
    EXPECT_EQ(row.rank(), 4);
    EXPECT_EQ(row.rankBefore(), 6);
    EXPECT_EQ(row.day(), "2026-12-30");
    EXPECT_EQ(row.dayBefore(), "2026-12-29");
    EXPECT_EQ(row.source(), "apple");
    // The twelve carded apps plus the two bare ids.
    EXPECT_EQ(row.answerSize, 14);
    EXPECT_EQ(row.ranking().size(), 14);
    EXPECT_EQ(row.rankingBefore().size(), 6);
    EXPECT_EQ(row.spot, EListingSpot::subtitle);
    // The row keeps ten of the twelve leaders but the whole ranking. Relevance runs parallel to
    // the leaders, so both lists must be cut to the same length.
    ASSERT_EQ(row.leaders().size(), 10u);
    ASSERT_EQ(row.leaderRelevance().size(), 10u);
    EXPECT_EQ(row.leaders()[9].id, "app9");
    // "Chess Clock Pro" holds the phrase, "Blitz Timer" does not.
    EXPECT_GT(row.leaderRelevance()[1], row.leaderRelevance()[0]);
    EXPECT_EQ(row.leaderRelevance()[0], 0);
    ASSERT_TRUE(row.reach);
    ASSERT_TRUE(row.builtIn.volume);
    EXPECT_EQ(row.ranking().first(), "app0");
    // The verdict is worked out again from the row's own numbers, so this checks that the parts
    // agree and names no particular stance.
    EXPECT_EQ(row.verdict, builtInVerdict(row.builtIn, 4, EListingSpot::subtitle, row.reach, defaultRules()));
    EXPECT_NE(row.verdict, EStance::unchecked);
}

// A table's rows share one cache, and no two of them have the same phrase: each row's
// phrase is matched for that row only, so the cache holds the leaders' and the listing's
// texts and not a phrase for every row, and each row is what it is built alone.
TEST(KeywordRowBuild, RowsOfOneCacheKeepNoneOfTheirPhrases)
{
    // The first is in no title nor field, so its row looks at every text the rows share.
    const QString phrases[] = {"queen gambit", "chess clock", "chess clocks pro", "blitz timer",
                               "timer",        "Clock",       "pro chess",        "将棋 時計",
                               "chess",        "blitz clock", "chess clock"};
    // Ranking and titles stay the same through the loop; only the phrase changes.
    SnapshotPair pair{chessSearch(4), DayRanking{"2026-12-29", {"app0", "own"}}};
    const StoreListing listing = listingOf("Blitz Chess", "timer and clock");
    PhraseMatchCache shared;
    size_t heldAfterFirst = 0;
    for (const QString &phrase : phrases) {
        SCOPED_TRACE(phrase.toStdString());
        // The answer must carry the same phrase as the keyword it is used for.
        pair.latest->phrase = phrase;
        // A copy made for the row, as the table's rows each have their own phrase.
        const DBKeywordItem keyword = keywordOf(QString(phrase.constData(), phrase.size()), "us");
        const KeywordRow row = buildKeywordRow(shared, keyword, listing, 20.0, pair, QString("own"), 1, defaultRules());
        // A cache of its own for each phrase shows what the row is without anything remembered
        // from earlier ones.
        PhraseMatchCache fresh;
        const KeywordRow alone =
            buildKeywordRow(fresh, keyword, listing, 20.0, pair, QString("own"), 1, defaultRules());
        EXPECT_EQ(row.spot, alone.spot);
        EXPECT_EQ(row.builtIn, alone.builtIn);
        EXPECT_EQ(row.leaderRelevance().items(), alone.leaderRelevance().items());
        EXPECT_EQ(row.verdict, alone.verdict);
        // Taken once, after the first row. The equality below then holds each later row to it,
        // including the repeated "chess clock", so a single stored phrase would show as growth.
        if (heldAfterFirst == 0)
            heldAfterFirst = shared.textEntries();
        EXPECT_EQ(shared.textEntries(), heldAfterFirst);
    }
    // Without this a cache that never stored anything would pass, as 0 equals 0 on every turn.
    EXPECT_GT(heldAfterFirst, 0u);
}

TEST(KeywordRowBuild, AnIdeaNeverRanksSoNeverKeepsHoldsOrPushes)
{
    PhraseMatchCache cache;
    // All three places are inside the top ten, where an app that ranks can only keep, hold or
    // push.
    for (int place : {1, 3, 8}) {
        SnapshotPair pair{chessSearch(place), DayRanking{"2026-12-29", {"own"}}};
        // The missing own id makes this an idea. The rankings still contain "own", so any rank
        // found here would have been taken from somebody else's place.
        const KeywordRow idea = buildKeywordRow(cache, keywordOf("chess clock", "us"), listingOf("Chess Clock"),
                                                std::nullopt, pair, std::nullopt, 1, defaultRules());
        const KeywordRow own = buildKeywordRow(cache, keywordOf("chess clock", "us"), listingOf("Chess Clock"),
                                               std::nullopt, pair, QString("own"), 1, defaultRules());
        EXPECT_FALSE(idea.rank() || idea.rankBefore()) << place;
        EXPECT_EQ(own.rank(), place);
        EXPECT_NE(idea.verdict, EStance::keep) << place;
        EXPECT_NE(idea.verdict, EStance::hold) << place;
        EXPECT_NE(idea.verdict, EStance::push) << place;
        // Which of the three it is depends on demand: below the low bar a listed phrase is kept,
        // above it places 1 and 3 hold and 8 pushes.
        EXPECT_TRUE(own.verdict == EStance::keep || own.verdict == EStance::hold || own.verdict == EStance::push)
            << place << " " << enumName(own.verdict).toStdString();
    }
}

TEST(KeywordRowBuild, PlayCardsWithoutInstallsAreUnclear)
{
    SearchSnapshot snapshot = chessSearch(std::nullopt);
    snapshot.marketCode = "gp-us";
    // Taken by reference, so the cards inside the snapshot change, and done before it goes into
    // the pair. All three figures have to go, as what remained could still give a volume.
    for (AppCard &card : snapshot.leaders) {
        card.ratings = 0;
        card.installs.reset();
        card.installsBelow.reset();
    }
    PhraseMatchCache cache;
    const KeywordRow row = buildKeywordRow(cache, keywordOf("chess clock", "gp-us"), std::nullopt, std::nullopt,
                                           SnapshotPair{snapshot, std::nullopt}, QString("own"), 1, defaultRules());
    // No volume means no demand, which leads to unclear even though the search itself was
    // answered.
    EXPECT_FALSE(row.builtIn.volume);
    EXPECT_FALSE(row.builtIn.volumeWithoutOwn);
    EXPECT_EQ(row.verdict, EStance::unclear);
    EXPECT_EQ(row.spot, EListingSpot::none);
}

TEST(KeywordRankMove, EveryMove)
{
    struct Case
    {
        std::optional<int> before;
        std::optional<int> now;
        std::optional<ChartMove> move;
    };
    const std::optional<int> none;
    // Crossing the top ten outranks the plainer moves: 12 to 9 is enteredTop and not up, and a new
    // app at 4 is enteredTop while one at 30 has appeared. 40 to 20 stays outside, so it is just
    // up.
    const Case cases[] = {
        {12, 9, ChartMove::enteredTop},   {9, 12, ChartMove::leftTop},   {none, 30, ChartMove::appeared},
        {30, none, ChartMove::vanished},  {5, 3, ChartMove::up},         {3, 5, ChartMove::down},
        {none, 4, ChartMove::enteredTop}, {4, none, ChartMove::leftTop}, {10, 11, ChartMove::leftTop},
        {40, 20, ChartMove::up},          {7, 7, std::nullopt},          {none, none, std::nullopt},
    };
    for (const Case &c : cases) {
        KeywordRow row;
        // With an earlier day set, an empty rankBefore means searched and not found. Without the
        // day it would mean there was nothing to compare with.
        row.editSearch().dayBefore = "2026-12-29";
        row.editSearch().rankBefore = c.before;
        row.editSearch().rank = c.now;
        EXPECT_EQ(keywordRankMove(row), c.move) << c.before.value_or(-1) << " -> " << c.now.value_or(-1);
    }
    // Rank 3 with no earlier day is no move, although the same rank after a search that missed the
    // app would be enteredTop.
    KeywordRow firstSearch;
    firstSearch.editSearch().rank = 3;
    EXPECT_EQ(keywordRankMove(firstSearch), std::nullopt);
}

TEST(KeywordRowBuild, NeitherSearchListsTheAppSoNoMove)
{
    PhraseMatchCache cache;
    const KeywordRow row =
        buildKeywordRow(cache, keywordOf("chess clock", "us"), std::nullopt, std::nullopt,
                        SnapshotPair{chessSearch(std::nullopt), DayRanking{"2026-12-29", {"app1", "app2"}}},
                        QString("own"), 1, defaultRules());
    // Makes sure the earlier search is there, so that the missing move comes from two empty ranks
    // and not from a first search.
    ASSERT_TRUE(row.dayBefore());
    EXPECT_EQ(keywordRankMove(row), std::nullopt);
}

} // namespace
} // namespace quorvel
