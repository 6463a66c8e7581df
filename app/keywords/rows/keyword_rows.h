#pragma once

#include "app/core/db/keyword_stores.h"
#include "app/keywords/numbers/keyword_row.h"

#include <optional>

namespace quorvel {

// How the app's place moved between the two latest searches of a phrase.
QUORVEL_ENUM(ChartMove, appeared, enteredTop, leftTop, vanished, up, down)

// The latest search of a phrase in a market and the day's ranking before it;
// either may be absent.
struct SnapshotPair
{
    std::optional<SearchSnapshot> latest;
    std::optional<DayRanking> previous;
    bool operator==(const SnapshotPair &) const = default;
};

// The row of one tracked keyword from what the caller has read: the app's listing
// in the keyword's market, the app's audience size there, the phrase's two latest
// searches and the app's store id (absent for an idea). Reads nothing, never fails.
KeywordRow buildKeywordRow(PhraseMatchCache &cache, const DBKeywordItem &keyword,
                           const std::optional<StoreListing> &listing, std::optional<double> ownSize,
                           const SnapshotPair &pair, const std::optional<QString> &ownStoreId, double marketScale,
                           const VerdictRules &rules);

// The verdict of the built-in numbers of a row.
EStance builtInVerdict(const BuiltInNumbers &builtIn, std::optional<int> rank, EListingSpot spot,
                       std::optional<EReach> reach, const VerdictRules &rules);

// 1-based place of the store id in the ranking, absent when it is not there.
std::optional<int> rankInSnapshot(const SearchSnapshot &snapshot, const QString &storeId);
std::optional<int> rankBeforeInSnapshot(const DayRanking &previous, const QString &storeId);

// Absent without a search before, or when the place did not change.
std::optional<ChartMove> keywordRankMove(const KeywordRow &row);

} // namespace quorvel
