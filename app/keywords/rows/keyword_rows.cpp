/*
 * Builds the table row of one phrase from its latest search and the ranking before it, and names
 * how the place moved between the two. buildKeywordRow works in a fixed order because steps feed
 * later ones: listing spot, rank and leader relevance, then the built-in numbers, then the reach,
 * then the verdict. keywordRankMove later works from the ranks and the earlier day kept in such a
 * row.
 */
#include "app/keywords/rows/keyword_rows.h"

#include "app/keywords/matching/phrase_matching.h"
#include "app/keywords/numbers/phrase_reach.h"
#include "app/keywords/numbers/ranking_place.h"
#include "app/sources/markets/market_tables.h"

namespace quorvel {

namespace {

constexpr int leaderCount = 10;
constexpr int topPlaces = 10;

std::optional<int> rankIn(const QStringList &ranking, const QString &storeId)
{
    const qsizetype index = placeInRanking(ranking, storeId);
    // A negative index means the id is not in the ranking; index 0 becomes rank 1.
    if (index < 0)
        return std::nullopt;
    return int(index) + 1;
}

} // namespace

KeywordRow buildKeywordRow(PhraseMatchCache &cache, const DBKeywordItem &keyword,
                           const std::optional<StoreListing> &listing, std::optional<double> ownSize,
                           const SnapshotPair &pair, const std::optional<QString> &ownStoreId, double marketScale,
                           const VerdictRules &rules)
{
    const EStore store = storeOfMarketCode(keyword.marketCode);
    const QString &phrase = keyword.phrase;

    KeywordRow row;
    row.keyword = keyword;
    // The spot is known from the listing alone, so a phrase never searched shows it too.
    // The phrase is looked up once for all of the row's checks, and not kept for the rows
    // after: no other row has it.
    const MatchPhrase matched = matchPassingPhraseOf(phrase, cache);
    row.spot = phraseSpotInListing(listing, matched, cache);
    // A phrase with no search yet gets its keyword and spot here and nothing more.
    if (!pair.latest)
        return row;

    const SearchSnapshot &latest = *pair.latest;
    KeywordSearchPart &search = row.editSearch();
    if (ownStoreId) {
        search.rank = rankInSnapshot(latest, *ownStoreId);
        if (pair.previous)
            search.rankBefore = rankBeforeInSnapshot(*pair.previous, *ownStoreId);
    }
    // The shown leaders' relevance first: the numbers weigh the same titles, so they take it
    // from here rather than match each title again.
    const size_t shown = std::min<size_t>(latest.leaders.size(), leaderCount);
    // With 25 leaders stored the row shows 10, with 3 it shows 3; the minimum keeps the end
    // iterator inside the list.
    search.leaders.assign(latest.leaders.begin(), latest.leaders.begin() + qsizetype(shown));
    search.leaderRelevance.reserve(shown);
    for (const AppCard &leader : search.leaders)
        search.leaderRelevance.push_back(titleRelevance(cache, leader.name, matched, store, leader.subtitle));
    // The whole leader list goes in, but relevance covers just the shown ones, in the same order,
    // so the relevance list can be the shorter.
    row.builtIn = computeBuiltInNumbers(cache, latest.leaders, ownStoreId, phrase, latest.ranking, store, marketScale,
                                        rules, search.leaderRelevance.items());
    row.reach = phraseReach(row.builtIn.difficulty, ownSize, row.builtIn.topMedian, rules);

    row.verdict = builtInVerdict(row.builtIn, search.rank, row.spot, row.reach, rules);
    search.day = latest.day;
    search.takenAt = latest.takenAt;
    search.source = latest.source;
    row.answerSize = int(latest.ranking.size());
    search.ranking = latest.ranking;
    // Filled even without an own store id; neither rank was looked up then, so keywordRankMove
    // finds no move.
    if (pair.previous) {
        search.dayBefore = pair.previous->day;
        search.rankingBefore = pair.previous->ranking;
    }
    return row;
}

EStance builtInVerdict(const BuiltInNumbers &builtIn, std::optional<int> rank, EListingSpot spot,
                       std::optional<EReach> reach, const VerdictRules &rules)
{
    StanceInputs inputs;
    inputs.demand = builtIn.volumeWithoutOwn ? builtIn.volumeWithoutOwn : builtIn.volume;
    inputs.rank = rank;
    inputs.inListing = spot != EListingSpot::none;
    inputs.reach = reach;
    inputs.difficulty = builtIn.difficulty;
    return stanceByRules(inputs, rules);
}

std::optional<int> rankInSnapshot(const SearchSnapshot &snapshot, const QString &storeId)
{
    return rankIn(snapshot.ranking, storeId);
}

std::optional<int> rankBeforeInSnapshot(const DayRanking &previous, const QString &storeId)
{
    return rankIn(previous.ranking, storeId);
}

std::optional<ChartMove> keywordRankMove(const KeywordRow &row)
{
    // Two absent ranks compare equal, so an app found in neither search has no move.
    if (!row.dayBefore() || row.rank() == row.rankBefore())
        return std::nullopt;
    const bool inTopNow = row.rank() && *row.rank() <= topPlaces;
    const bool inTopBefore = row.rankBefore() && *row.rankBefore() <= topPlaces;
    // Crossing the top 10 is tested before appearing or vanishing: absent to 7 is enteredTop,
    // absent to 40 is appeared, and 4 to absent is leftTop.
    if (inTopNow && !inTopBefore)
        return ChartMove::enteredTop;
    if (inTopBefore && !inTopNow)
        return ChartMove::leftTop;
    if (!row.rankBefore())
        return ChartMove::appeared;
    if (!row.rank())
        return ChartMove::vanished;
    // Both ranks are present and differ here; a smaller number is better, so 5 to 3 is up.
    return *row.rank() < *row.rankBefore() ? ChartMove::up : ChartMove::down;
}

} // namespace quorvel
