#pragma once

#include "app/core/records/chart_records.h"
#include "app/core/records/domain_records.h"
#include "app/keywords/charts/chart_rows.h"
#include "app/keywords/charts/chart_standings.h"

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace quorvel {

// The chart placements of the open app and its followed competitors over the last 30
// days, and the best stored card of each of them in each of the app's markets.
struct RivalChartPlaces
{
    std::map<QString, std::vector<ChartPlacement>> placementsByApp;
    std::map<QString, std::map<QString, StoredAppCard>> cardsByMarket;

    bool operator==(const RivalChartPlaces &) const = default;
};

// One chart in one market, with the standing of each app that has one there.
struct RivalChartRow
{
    ChartRef chart;
    std::map<QString, ChartStanding> standings;

    bool operator==(const RivalChartRow &) const = default;
};

// A category and kind: its rows in the markets' order (never empty), and the markets
// where the apps have standings of which none counts for a row.
struct RivalChartGroup
{
    QString category;
    EChartKind kind = EChartKind::free;
    std::vector<RivalChartRow> rows;
    QStringList quietMarkets;

    ChartGroupKey key() const { return {category, kind}; }
    bool operator==(const RivalChartGroup &) const = default;
};

struct RivalChartGroups
{
    std::vector<RivalChartGroup> groups;
    // Pairs where some app has standings but no row shows.
    std::vector<ChartGroupKey> emptyPairs;

    bool empty() const { return groups.empty() && emptyPairs.empty(); }
    bool operator==(const RivalChartGroups &) const = default;
};

// Who stands in front in a group, or over every row of the groups.
struct AheadBehind
{
    int rivalAhead = 0;
    int ownAhead = 0;

    bool operator==(const AheadBehind &) const = default;
};
struct RivalChartTally
{
    int rivalAhead = 0;
    int counted = 0;

    bool operator==(const RivalChartTally &) const = default;
};

// The groups of the app's categories in the markets shown, the open app's store id first
// among the ids, then the competitors'. An app without a store id has none.
RivalChartGroups rivalChartGroups(const TrackedApp &app, const RivalChartPlaces &places, const QStringList &markets,
                                  int period, const QStringList &rivalIds);

// A place on the latest day, or a fall out of the chart since the day compared.
bool standingShowsInRow(const ChartStanding &standing);
std::optional<int> placeOfApp(const RivalChartRow &row, const QString &storeId);
// The rows where the app has a place first, by that place; the others after, as they were.
std::vector<RivalChartRow> sortRowsByApp(std::vector<RivalChartRow> rows, const std::optional<QString> &sortColumn,
                                         bool ascending);
int marketsWithPlace(const RivalChartGroup &group, const QString &storeId);
// The market and place of the app's smallest place in the group (the first row on a tie).
std::optional<std::pair<QString, int>> bestPlaceInGroup(const RivalChartGroup &group, const QString &storeId);
AheadBehind aheadBehindCounts(const RivalChartGroup &group, const QString &rivalId, const QString &ownId);
RivalChartTally rivalChartTally(const RivalChartGroups &groups, const QString &rivalId, const QString &ownId);
// True when the categories are known, not empty and share none with the app's.
bool categoriesApart(const std::optional<QStringList> &categories, const QStringList &own);
// Whether a competitor of other categories stands in no row: then its first category is
// shown apart, not as a column.
bool isApartRival(const std::optional<QStringList> &categories, const QStringList &own, const RivalChartGroups &groups,
                  const QString &rivalId);

} // namespace quorvel
