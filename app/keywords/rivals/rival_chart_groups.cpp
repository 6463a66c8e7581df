/*
 * Arranges chart placements of the open app and its competitors into a table: a group per category
 * and kind, a row per market, a standing per app. rivalChartGroups builds the groups, and the
 * other functions read them. They go through placeOfApp for an app's place in a row, so an app
 * without a standing and one whose standing has no place are treated alike. Nothing here keeps
 * state between calls.
 */
#include "app/keywords/rivals/rival_chart_groups.h"

#include "app/keywords/charts/chart_groups.h"

#include <QSet>

#include <algorithm>

namespace quorvel {

namespace {

// A value missing from its list goes after every one the list holds.
template <typename List, typename Value>
qsizetype positionIn(const List &list, const Value &value)
{
    const qsizetype index = list.indexOf(value);
    return index < 0 ? list.size() : index;
}

// Gives the map of filed charts its order: market, then category, then kind. Two charts equal in
// all three share one entry.
struct ChartRefLess
{
    bool operator()(const ChartRef &a, const ChartRef &b) const
    {
        return std::tie(a.marketCode, a.category, a.kind) < std::tie(b.marketCode, b.category, b.kind);
    }
};

} // namespace

// Files the standings of every app under their chart, collects the category and kind pairs that
// occur, sorts these, and then reads the filed charts back pair by pair and market by market.
RivalChartGroups rivalChartGroups(const TrackedApp &app, const RivalChartPlaces &places, const QStringList &markets,
                                  int period, const QStringList &rivalIds)
{
    RivalChartGroups result;
    if (!app.storeId)
        return result;
    QStringList ids{*app.storeId};
    ids.append(rivalIds);
    // Sets: every placement of every app is looked up in both.
    const QSet<QString> marketSet(markets.begin(), markets.end());
    const QSet<QString> categorySet(app.categories.begin(), app.categories.end());
    std::map<ChartRef, std::map<QString, ChartStanding>, ChartRefLess> filed;
    for (const QString &id : ids) {
        const auto found = places.placementsByApp.find(id);
        if (found == places.placementsByApp.end())
            continue;
        const auto shown = [&](const ChartPlacement &placement) {
            return marketSet.contains(placement.ref.marketCode) && categorySet.contains(placement.ref.category);
        };
        // Most often every placement is of a market shown: then no copy is made.
        std::vector<ChartPlacement> kept;
        const bool all = std::all_of(found->second.begin(), found->second.end(), shown);
        if (!all)
            std::copy_if(found->second.begin(), found->second.end(), std::back_inserter(kept), shown);
        // The first standing filed for an id in a chart stays, because emplace doesn't replace
        // one: an id listed twice changes nothing.
        for (ChartStanding &standing : chartStandingsOf(all ? found->second : kept, period))
            filed[standing.ref].emplace(id, std::move(standing));
    }
    std::vector<ChartGroupKey> pairs;
    // The map runs by market first, so the same pair turns up once per market and has to be
    // searched for before it is added.
    for (const auto &[chart, standings] : filed) {
        const ChartGroupKey pair{chart.category, chart.kind};
        if (std::find(pairs.begin(), pairs.end(), pair) == pairs.end())
            pairs.push_back(pair);
    }
    // Pairs follow the app's own order of categories, then the store's order of kinds. With
    // categories A, B and kinds free, paid the result is A free, A paid, B free, B paid.
    const QList<EChartKind> kinds = chartKindsOfStore(app.store);
    std::stable_sort(pairs.begin(), pairs.end(), [&](const ChartGroupKey &a, const ChartGroupKey &b) {
        const auto categoryA = positionIn(app.categories, a.category);
        const auto categoryB = positionIn(app.categories, b.category);
        if (categoryA != categoryB)
            return categoryA < categoryB;
        return positionIn(kinds, a.kind) < positionIn(kinds, b.kind);
    });
    for (const ChartGroupKey &pair : pairs) {
        RivalChartGroup group{pair.category, pair.kind, {}, {}};
        for (const QString &market : markets) {
            const ChartRef chart{market, pair.category, pair.kind};
            const auto found = filed.find(chart);
            // A market where no app has a standing is skipped entirely: it becomes neither a row
            // nor a quiet market.
            if (found == filed.end())
                continue;
            // One app that shows is enough for the row, which then carries the standings of the
            // other apps as well, including those that wouldn't show alone.
            const bool counts = std::any_of(found->second.begin(), found->second.end(),
                                            [](const auto &entry) { return standingShowsInRow(entry.second); });
            // Each chart is filed once and read once: its standings move into the row.
            if (counts)
                group.rows.push_back({chart, std::move(found->second)});
            else
                group.quietMarkets.append(market);
        }
        // This keeps the promise that a group in the result has at least one row. For an empty
        // pair just the key is kept, and its quiet markets are dropped.
        if (group.rows.empty())
            result.emptyPairs.push_back(pair);
        else
            result.groups.push_back(std::move(group));
    }
    return result;
}

bool standingShowsInRow(const ChartStanding &standing)
{
    return standing.place.has_value() || leftChart(standing);
}

std::optional<int> placeOfApp(const RivalChartRow &row, const QString &storeId)
{
    const auto found = row.standings.find(storeId);
    return found == row.standings.end() ? std::nullopt : found->second.place;
}

std::vector<RivalChartRow> sortRowsByApp(std::vector<RivalChartRow> rows, const std::optional<QString> &sortColumn,
                                         bool ascending)
{
    if (!sortColumn)
        return rows;
    // Only the front part is sorted, so the comparison below can read both places without a test.
    // Rows without a place stay last in either direction: places 3, none, 1 become 1, 3, none
    // ascending and 3, 1, none descending.
    const auto placed = std::stable_partition(
        rows.begin(), rows.end(), [&](const RivalChartRow &row) { return placeOfApp(row, *sortColumn).has_value(); });
    std::stable_sort(rows.begin(), placed, [&](const RivalChartRow &a, const RivalChartRow &b) {
        const int placeA = *placeOfApp(a, *sortColumn);
        const int placeB = *placeOfApp(b, *sortColumn);
        return ascending ? placeA < placeB : placeA > placeB;
    });
    return rows;
}

int marketsWithPlace(const RivalChartGroup &group, const QString &storeId)
{
    return int(std::count_if(group.rows.begin(), group.rows.end(),
                             [&](const RivalChartRow &row) { return placeOfApp(row, storeId).has_value(); }));
}

std::optional<std::pair<QString, int>> bestPlaceInGroup(const RivalChartGroup &group, const QString &storeId)
{
    std::optional<std::pair<QString, int>> best;
    // The strict comparison keeps the earlier row on a tie: places 7, 4, 4 give the market of the
    // second row.
    for (const RivalChartRow &row : group.rows)
        if (const auto place = placeOfApp(row, storeId); place && (!best || *place < best->second))
            best = std::make_pair(row.chart.marketCode, *place);
    return best;
}

AheadBehind aheadBehindCounts(const RivalChartGroup &group, const QString &rivalId, const QString &ownId)
{
    AheadBehind counts;
    for (const RivalChartRow &row : group.rows) {
        const auto rival = placeOfApp(row, rivalId);
        const auto own = placeOfApp(row, ownId);
        // A place beats no place. Rival 5 against own 8 counts for the rival, no rival place
        // against own 8 counts for the own app, and equal places or none on both sides count for
        // neither.
        if (rival && (!own || *rival < *own))
            ++counts.rivalAhead;
        else if (own && (!rival || *own < *rival))
            ++counts.ownAhead;
    }
    return counts;
}

RivalChartTally rivalChartTally(const RivalChartGroups &groups, const QString &rivalId, const QString &ownId)
{
    RivalChartTally tally;
    for (const RivalChartGroup &group : groups.groups)
        for (const RivalChartRow &row : group.rows) {
            const auto rival = placeOfApp(row, rivalId);
            const auto own = placeOfApp(row, ownId);
            if (!rival && !own)
                continue;
            // Ties are counted here without adding to rivalAhead, so counted can exceed it. Rows
            // with rival and own places 5 and 8, 6 and 6, none and 9 give 1 ahead of 3 counted.
            ++tally.counted;
            if (rival && (!own || *rival < *own))
                ++tally.rivalAhead;
        }
    return tally;
}

bool categoriesApart(const std::optional<QStringList> &categories, const QStringList &own)
{
    // Unknown categories are no proof of a difference, so such a competitor is not set apart.
    if (!categories || categories->isEmpty())
        return false;
    return std::none_of(categories->begin(), categories->end(),
                        [&](const QString &category) { return own.contains(category); });
}

bool isApartRival(const std::optional<QStringList> &categories, const QStringList &own, const RivalChartGroups &groups,
                  const QString &rivalId)
{
    if (!categoriesApart(categories, own))
        return false;
    // The empty pairs needn't be searched: a place makes its market a row, so an app with a place
    // is found in these groups.
    for (const RivalChartGroup &group : groups.groups)
        if (marketsWithPlace(group, rivalId) > 0)
            return false;
    return true;
}

} // namespace quorvel
