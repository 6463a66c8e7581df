/*
 * Orders, groups and picks among chart standings for the charts tab, in plain functions that keep
 * no state. Sorting and grouping share one idea of order: an item's position in the app's category
 * list, the store's kind list or the app's market list. Climbing, entering and leaving are worked
 * out from the place now and the place on the day compared, and the sort by change builds on them.
 * The picking functions try a series of preferences in turn and give back a chart, or none when
 * there is no row to pick from.
 */
#include "app/keywords/charts/chart_rows.h"

#include "app/keywords/charts/chart_groups.h"

#include <algorithm>
#include <array>
#include <map>

namespace quorvel {

namespace {

// Ranks entering and leaving beyond real climbs, which holds as long as no two places differ by a
// million or more.
constexpr int enteredValue = 1'000'000;

// A missing value gets the list's size, one past the last position, so it sorts after what the
// list holds: in a list of three it gets 3. Two missing values tie.
template <typename List, typename Value>
int positionIn(const List &list, const Value &value)
{
    const auto index = list.indexOf(value);
    return index < 0 ? int(list.size()) : int(index);
}

int compareInts(int a, int b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

std::optional<int> sortValueOf(const ChartStanding &row, EChartOrder order)
{
    switch (order) {
    case EChartOrder::place:
        return row.place;
    case EChartOrder::best:
        return row.best;
    case EChartOrder::daysIn:
        return row.daysIn;
    case EChartOrder::change:
        return chartChangeSortValue(row);
    case EChartOrder::chart:
        break;
    }
    return std::nullopt;
}

} // namespace

ChartGroupKey chartGroupKeyOf(const ChartRef &ref)
{
    return {ref.category, ref.kind};
}

// Without a day compared, a listed app does not count as entered, so a chart read for the first
// time brings no entries.
bool enteredChart(const ChartStanding &standing)
{
    return standing.dayBefore && standing.place && !standing.placeBefore;
}

bool leftChart(const ChartStanding &standing)
{
    return standing.dayBefore && !standing.place && standing.placeBefore;
}

std::optional<int> chartChange(const ChartStanding &standing)
{
    if (!standing.place || !standing.placeBefore)
        return std::nullopt;
    // From place 12 to place 5 gives 7; from 5 to 12 gives -7.
    return *standing.placeBefore - *standing.place;
}

std::optional<int> chartChangeSortValue(const ChartStanding &standing)
{
    if (enteredChart(standing))
        return enteredValue;
    if (leftChart(standing))
        return -enteredValue;
    return chartChange(standing);
}

int compareChartOrder(const TrackedApp &app, const ChartRef &a, const ChartRef &b)
{
    if (const int c = compareInts(positionIn(app.categories, a.category), positionIn(app.categories, b.category)))
        return c;
    const QList<EChartKind> kinds = chartKindsOfStore(app.store);
    if (const int c = compareInts(positionIn(kinds, a.kind), positionIn(kinds, b.kind)))
        return c;
    return compareInts(positionIn(app.markets, a.marketCode), positionIn(app.markets, b.marketCode));
}

std::vector<ChartStanding> sortChartRows(const TrackedApp &app, std::vector<ChartStanding> rows, EChartOrder order,
                                         bool ascending)
{
    // The chart order's positions, worked out once per row rather than per comparison.
    const QList<EChartKind> kinds = chartKindsOfStore(app.store);
    struct Keyed
    {
        // Category, kind and market positions, compared in that order.
        std::array<int, 3> chart;
        std::optional<int> value;
        ChartStanding row;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(rows.size());
    // Braced values are evaluated left to right, so the positions and the sort value are read from
    // the row before it is moved away.
    for (ChartStanding &row : rows)
        keyed.push_back({{positionIn(app.categories, row.ref.category), positionIn(kinds, row.ref.kind),
                          positionIn(app.markets, row.ref.marketCode)},
                         sortValueOf(row, order),
                         std::move(row)});
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed &a, const Keyed &b) {
        const int byChart = a.chart < b.chart ? -1 : (b.chart < a.chart ? 1 : 0);
        if (order == EChartOrder::chart)
            return ascending ? byChart < 0 : byChart > 0;
        const auto &va = a.value;
        const auto &vb = b.value;
        if (va && vb && *va != *vb)
            return ascending ? *va < *vb : *va > *vb;
        // A row with a value goes before one without, whatever the direction, so descending is not
        // simply ascending reversed.
        if (va.has_value() != vb.has_value())
            return va.has_value();
        // Equal values fall back to the chart order, which stays ascending here even when the
        // values descend.
        return byChart < 0;
    });
    std::vector<ChartStanding> sorted;
    sorted.reserve(keyed.size());
    for (Keyed &k : keyed)
        sorted.push_back(std::move(k.row));
    return sorted;
}

// Tries in turn the chart asked for by key, the selected chart, the same category and kind in
// another market, the first row with a place, and the first row. A chart key that no row has is
// passed over.
std::optional<ChartRef> pickShownChart(const std::vector<ChartStanding> &rows,
                                       const std::optional<QString> &chartToOpen,
                                       const std::optional<ChartRef> &selected)
{
    if (rows.empty())
        return std::nullopt;
    if (chartToOpen)
        for (const auto &row : rows)
            if (chartKeyOf(row.ref) == *chartToOpen)
                return row.ref;
    if (selected) {
        for (const auto &row : rows)
            if (row.ref == *selected)
                return row.ref;
        for (const auto &row : rows)
            if (chartGroupKeyOf(row.ref) == chartGroupKeyOf(*selected))
                return row.ref;
    }
    for (const auto &row : rows)
        if (row.place)
            return row.ref;
    return rows.front().ref;
}

std::vector<ChartRowGroup> chartGroupsOfRows(const TrackedApp &app, const std::vector<ChartStanding> &rows)
{
    std::vector<ChartRowGroup> groups;
    for (const auto &row : rows) {
        const ChartGroupKey key = chartGroupKeyOf(row.ref);
        auto found = std::find_if(groups.begin(), groups.end(), [&](const ChartRowGroup &g) { return g.first == key; });
        if (found == groups.end()) {
            groups.push_back({key, {}});
            // Adding a group may move the vector's storage, so the iterator is taken again.
            found = groups.end() - 1;
        }
        found->second.push_back(row);
    }
    const QList<EChartKind> kinds = chartKindsOfStore(app.store);
    std::stable_sort(groups.begin(), groups.end(), [&](const ChartRowGroup &a, const ChartRowGroup &b) {
        const int ca = positionIn(app.categories, a.first.category);
        const int cb = positionIn(app.categories, b.first.category);
        if (ca != cb)
            return ca < cb;
        return positionIn(kinds, a.first.kind) < positionIn(kinds, b.first.kind);
    });
    return groups;
}

QStringList gridMarketOrder(const QStringList &markets, const std::vector<ChartStanding> &rows,
                            const std::optional<ChartGroupKey> &column, bool ascending)
{
    if (!column)
        return markets;
    std::map<QString, int> placeOf;
    for (const auto &row : rows)
        if (chartGroupKeyOf(row.ref) == *column && row.place)
            placeOf.emplace(row.ref.marketCode, *row.place);
    QStringList ordered = markets;
    std::stable_sort(ordered.begin(), ordered.end(), [&](const QString &a, const QString &b) {
        const auto pa = placeOf.find(a);
        const auto pb = placeOf.find(b);
        const bool ha = pa != placeOf.end();
        const bool hb = pb != placeOf.end();
        // Markets with a place come first in both directions; those without one are equal to each
        // other and keep the given order.
        if (ha && hb)
            return ascending ? pa->second < pb->second : pa->second > pb->second;
        return ha && !hb;
    });
    return ordered;
}

std::optional<QString> latestChartDay(const std::vector<ChartStanding> &rows)
{
    std::optional<QString> latest;
    // Days are compared as text, which matches date order for ISO dates because year, month and
    // day come in that order at fixed widths.
    for (const auto &row : rows)
        if (!latest || row.day > *latest)
            latest = row.day;
    return latest;
}

std::optional<ChartRef> chartOfGroup(const TrackedApp &app, const std::vector<ChartStanding> &rows,
                                     const ChartGroupKey &group, const std::optional<ChartRef> &selected)
{
    std::vector<const ChartStanding *> members;
    for (const auto &row : rows)
        if (chartGroupKeyOf(row.ref) == group)
            members.push_back(&row);
    if (members.empty())
        return std::nullopt;
    if (selected)
        for (const ChartStanding *row : members)
            if (row->ref.marketCode == selected->marketCode)
                return row->ref;
    const ChartStanding *best = nullptr;
    for (const ChartStanding *row : members)
        if (row->place && (!best || *row->place < *best->place))
            best = row;
    if (best)
        return best->ref;
    // Reached when no member has a place. The list is not empty here, so the iterator can be read.
    const ChartStanding *first = *std::min_element(members.begin(), members.end(), [&](auto *a, auto *b) {
        return positionIn(app.markets, a->ref.marketCode) < positionIn(app.markets, b->ref.marketCode);
    });
    return first->ref;
}

} // namespace quorvel
