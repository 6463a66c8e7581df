#pragma once

#include "app/core/records/domain_records.h"
#include "app/core/util/enums.h"
#include "app/keywords/charts/chart_standings.h"

#include <optional>
#include <utility>
#include <vector>

namespace quorvel {

// How the charts tab orders its rows, shows several markets, and filters its board.
QUORVEL_ENUM(EChartOrder, chart, place, change, best, daysIn)
QUORVEL_ENUM(EStandingsView, groups, grid)
QUORVEL_ENUM(EChartFilter, all, climbed, entered, left, earning, unhappy)

// A category and kind across markets: a group of the places panel, a grid column.
struct ChartGroupKey
{
    QString category;
    EChartKind kind = EChartKind::free;

    bool operator==(const ChartGroupKey &) const = default;
    bool operator<(const ChartGroupKey &other) const
    {
        return category != other.category ? category < other.category : kind < other.kind;
    }
};

ChartGroupKey chartGroupKeyOf(const ChartRef &ref);

// A change is counted only when the standing has a day compared with.
bool enteredChart(const ChartStanding &standing);
bool leftChart(const ChartStanding &standing);
// The climb since the day compared (positive is up), when both places exist.
std::optional<int> chartChange(const ChartStanding &standing);
// The value a row sorts by under `change`: entering above every climb, falling out below.
std::optional<int> chartChangeSortValue(const ChartStanding &standing);

// By the app's category order, then the store's kind order, then the app's market order;
// what a list lacks goes after what it holds.
int compareChartOrder(const TrackedApp &app, const ChartRef &a, const ChartRef &b);
// Rows without a value go last in both directions; ties keep the chart order.
std::vector<ChartStanding> sortChartRows(const TrackedApp &app, std::vector<ChartStanding> rows, EChartOrder order,
                                         bool ascending);
// The chart to keep selected after the rows changed.
std::optional<ChartRef> pickShownChart(const std::vector<ChartStanding> &rows,
                                       const std::optional<QString> &chartToOpen,
                                       const std::optional<ChartRef> &selected);

using ChartRowGroup = std::pair<ChartGroupKey, std::vector<ChartStanding>>;
// The rows by category and kind, each group in the rows' order, groups in the app's order.
std::vector<ChartRowGroup> chartGroupsOfRows(const TrackedApp &app, const std::vector<ChartStanding> &rows);
// The markets ordered by their places in the column's chart; without a column as given.
QStringList gridMarketOrder(const QStringList &markets, const std::vector<ChartStanding> &rows,
                            const std::optional<ChartGroupKey> &column, bool ascending);
// The latest day any row was read, or none.
std::optional<QString> latestChartDay(const std::vector<ChartStanding> &rows);
// The row of the group to show: in the selected chart's market, else the best placed,
// else the first in the app's market order.
std::optional<ChartRef> chartOfGroup(const TrackedApp &app, const std::vector<ChartStanding> &rows,
                                     const ChartGroupKey &group, const std::optional<ChartRef> &selected);

} // namespace quorvel
