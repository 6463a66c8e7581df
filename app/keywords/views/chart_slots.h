#pragma once
// The keywords the history chart draws and the colour slot of each. Until the user picks,
// the chart shows the first five visible rows (starred first, then by volume, phrase and
// market); a change of the picks starts from what the chart shows, so the five count as
// picked. At most eight are charted; a freed slot goes to the next keyword added.
#include "app/keywords/numbers/keyword_row.h"

#include <optional>
#include <utility>
#include <vector>

namespace quorvel {

struct ChartSlots
{
    static constexpr int defaultCount = 5;
    static constexpr int most = 8;
};

// Keyword id and colour slot, in the order they were stored.
using ChartPicks = std::vector<std::pair<QString, int>>;

struct ChartedRow
{
    int slot = 0;
    KeywordRow row;
};

// Starred first, then the higher volume (the chosen source's, else the built-in one),
// then the phrase and the market code ascending.
bool chartedRowBefore(const KeywordRow &a, const KeywordRow &b);

// The charted rows: the picks' visible rows in their stored order, or with no picks the
// first five visible rows in chart order with slots 0 to 4.
std::vector<ChartedRow> chartedKeywordRows(const std::vector<KeywordRow> &visibleRows,
                                           const std::optional<ChartPicks> &picks);

struct ChartToggle
{
    ChartPicks picks; // what to store; unchanged when refused
    bool refused = false; // eight were charted already
};

// Takes the keyword off the charted rows, or adds it with the lowest free slot.
ChartToggle toggleChartedKeyword(const std::vector<ChartedRow> &charted, const QString &keywordId);

} // namespace quorvel
