#pragma once
// What the by-country view works out without widgets: the phrase column's width and the
// coverage of a phrase over its markets.
#include "app/keywords/numbers/keyword_row.h"

#include <map>

namespace quorvel {

struct MarketsColumns
{
    static constexpr int coverageWidth = 64;
    static constexpr int marketWidth = 104;
    static constexpr int leastPhrase = 200;
    static constexpr int mostPhrase = 300;
};

// 28 % of the width, held between 200 and 300 px.
int marketsPhraseColumnWidth(int width);

struct PhraseCoverage
{
    int topTen = 0; // markets where the app ranks 1 to 10
    int markets = 0; // markets the phrase has a row in
    bool operator==(const PhraseCoverage &) const = default;
};

PhraseCoverage phraseCoverage(const std::map<QString, const KeywordRow *> &rowsByMarket);

} // namespace quorvel
