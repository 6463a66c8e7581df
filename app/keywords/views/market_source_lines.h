#pragma once
// Under a by-country cell's hint, which number source gave which numbers for the row: one
// line per source of the app's list, in its order, that has a volume or a difficulty.
#include "app/keywords/numbers/keyword_row.h"
#include "app/keywords/numbers/number_source_choices.h"

#include <optional>
#include <vector>

namespace quorvel {

struct MarketSourceLine
{
    QString name;
    std::optional<int> volume;
    std::optional<int> difficulty;
    std::optional<QString> day; // the day of the source's stored answer
    bool operator==(const MarketSourceLine &) const = default;
};

// None when no source answered for the row at all. The built-in numbers are left out while
// both the row's volume and difficulty come from them (the cell shows them already), and so
// is every source with neither number.
std::vector<MarketSourceLine> marketSourceLines(const KeywordRow &row, const std::vector<NumberSourceChoice> &sources);

} // namespace quorvel
