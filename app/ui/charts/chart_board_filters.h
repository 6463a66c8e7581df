#pragma once

#include "app/keywords/charts/chart_rows.h"
#include "app/keywords/charts/chart_view.h"

#include <map>
#include <vector>

namespace quorvel {

// The board's apps under a filter: all in place order, those that climbed (largest climb
// first), entered, fell out, also earn (a grossing place), or lead with a low rating.
std::vector<ChartEntry> chartFilterEntries(const ChartView &view, EChartFilter filter,
                                           const std::map<QString, StoredAppCard> &cards);
// All; with a day compared climbed, entered and fell out; earning and low rating when
// any entry has them.
std::vector<EChartFilter> offeredChartFilters(const std::optional<ChartView> &view,
                                              const std::map<QString, StoredAppCard> &cards);

} // namespace quorvel
