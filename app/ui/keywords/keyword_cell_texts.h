#pragma once
// The texts of a keyword row's cells and their tooltips: its rank, the "In titles" count,
// the entry floor and the tooltip of a source's number. "···" marks a row never searched,
// "–" one searched without a value.
#include "app/keywords/numbers/keyword_row.h"
#include "app/keywords/numbers/number_source_choices.h"

#include <optional>
#include <vector>

namespace quorvel {

// "···", "–" or "#" and the rank.
QString rankText(const KeywordRow &row);
// "···", else the top apps whose title holds the phrase, "/" and the top apps ("3/10").
QString rankOfTotalText(const KeywordRow &row);
// The smallest top app by its audience: "under 5K installs" for an installs bound, "–"
// without a floor, else its count of ratings (App Store) or installs.
QString entryFloorText(const KeywordRow &row);
// The same for a cell: "<5K", "–" or the compact count.
QString entryFloorShortText(const KeywordRow &row);
// An extra number cell's tooltip: why the source has no number, else the source and the
// day it said it on; none when its number has no day.
std::optional<QString> sourceNumberTooltip(const KeywordRow &row, const QString &sourceId, NumberKind kind,
                                           const std::vector<NumberSourceChoice> &entries);

} // namespace quorvel
