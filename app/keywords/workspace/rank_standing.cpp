/*
 * Sums up one rival over the rows whose ranking contains it: how often it ranks, how often it
 * stands above the open app, a volume-weighted score and the median place.
 */
#include "app/keywords/workspace/rank_standing.h"

#include "app/keywords/history/keyword_history_report.h"

#include <algorithm>

namespace quorvel {

KeywordStanding rankStanding(const DBRivalItem &rival, const std::vector<KeywordRow> &rows)
{
    KeywordStanding standing;
    standing.rival = rival;
    std::vector<int> places;
    for (const KeywordRow &row : rows) {
        const qsizetype at = row.ranking().indexOf(rival.appId);
        if (at < 0)
            continue;
        const int place = int(at) + 1;
        places.push_back(place);
        ++standing.ranked;
        if (!row.rank() || place < *row.rank())
            ++standing.above;
        // A missing or zero volume weighs as 1, so each ranked row adds to the score. A volume of
        // 40 at place 4 adds 10.
        standing.score += double(std::max(rowVolume(row).value_or(0), 1)) / place;
    }
    // Without a place the median keeps its default. Places 2, 5, 9 and 12 give (5 + 9) / 2 = 7; an
    // odd count takes the middle one.
    if (!places.empty()) {
        std::sort(places.begin(), places.end());
        const std::size_t middle = places.size() / 2;
        standing.medianRank = places.size() % 2 ? double(places[middle]) : (places[middle - 1] + places[middle]) / 2.0;
    }
    return standing;
}

} // namespace quorvel
