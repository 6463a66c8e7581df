/*
 * Computes the phrase column's width and counts, over a phrase's markets, the rows present and
 * those ranked in the first ten.
 */
#include "app/keywords/views/markets_layout.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

int marketsPhraseColumnWidth(int width)
{
    // A width of 900 gives 252; a width of 500 gives 140, which is raised to 200.
    const int share = int(std::lround(width * 0.28));
    return std::clamp(share, MarketsColumns::leastPhrase, MarketsColumns::mostPhrase);
}

PhraseCoverage phraseCoverage(const std::map<QString, const KeywordRow *> &rowsByMarket)
{
    PhraseCoverage coverage;
    for (const auto &[market, row] : rowsByMarket) {
        // A market with a null row counts in neither number.
        if (!row)
            continue;
        ++coverage.markets;
        if (row->rank() && *row->rank() >= 1 && *row->rank() <= 10)
            ++coverage.topTen;
    }
    return coverage;
}

} // namespace quorvel
