#pragma once

#include "app/core/util/enum_names.h"
#include "app/keywords/history/keyword_history_report.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace quorvel {

// The columns of the overview's countries table, in their order.
QUORVEL_ENUM(EMarketColumn, country, keywords, topThree, topTen, visibility, moved, scanned)

// Keywords in the first three places and in the top ten of a band count.
int topThreeCount(const BandCounts &bands);
int topTenCount(const BandCounts &bands);

// What a market is ordered by in the column: none for a market not scanned (visibility,
// moved) or without a scan day (scanned). `position` is the market's place among the
// app's markets. A market without a summary counts as all zero.
std::optional<double> marketSortValue(EMarketColumn column, const HistorySummary &summary, int position);

// The app's markets in table order: the country column keeps or reverses their own
// order; any other column puts markets with a value first in both directions, larger
// first when descending, and falls back to the markets' own order.
QStringList sortMarkets(const QStringList &markets, const std::map<QString, HistorySummary> &summaries,
                        EMarketColumn column, bool ascending);

// The direction a column starts in when it becomes the sort column: numbers start with
// the largest.
bool startsAscending(EMarketColumn column);

} // namespace quorvel
