#pragma once
// The history view's choices that outlive a switch of view: table or chart, the pane
// enlarged in the chart mode, and the keywords picked for the chart in each market (the
// empty code for the all-markets view). The period is the keyword workspace's own.
#include "app/core/util/reactive_value.h"
#include "app/keywords/views/chart_slots.h"

#include <map>
#include <optional>

namespace quorvel {

enum class HistoryPane { chart, table };

using ChartedKeywords = std::map<QString, ChartPicks>;

struct HistoryViewValues
{
    ReactiveValue<bool> chartOn{false};
    ReactiveValue<std::optional<HistoryPane>> expandedPane;
    ReactiveValue<ChartedKeywords> chartedKeywords;
};

} // namespace quorvel
