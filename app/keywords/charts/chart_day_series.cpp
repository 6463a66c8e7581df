/*
 * Builds the day lines of a chart over a 30-day window, and picks the best standing outside the
 * selected chart. The input becomes grids first: dayGridFromSnapshots finds store ids in one
 * chart's rankings, while dayGridsByChart spreads one app's stored placements over several charts.
 * The series builders then turn each row of places into a line if any day has a place, or else
 * into an entry of the never list where one applies. In a grid, days, read and each row of places
 * run in parallel, so the same index means the same day in all of them.
 */
#include "app/keywords/charts/chart_day_series.h"

#include "app/sources/markets/market_names.h"
#include "app/sources/markets/market_tables.h"

#include <QDate>
#include <QHash>

#include <algorithm>

namespace quorvel {

namespace {

constexpr int windowDays = 30;

QStringList windowEndingOn(const QString &lastDay)
{
    // The window is oldest first and includes the last day: if that is the 30th of a month, the
    // first entry is the 1st.
    const QDate last = QDate::fromString(lastDay, Qt::ISODate);
    QStringList days;
    days.reserve(windowDays);
    for (int back = windowDays - 1; back >= 0; --back)
        days.append(last.addDays(-back).toString(Qt::ISODate));
    return days;
}

bool hasAnyPlace(const std::vector<std::optional<int>> &places)
{
    return std::any_of(places.begin(), places.end(), [](const auto &place) { return place.has_value(); });
}

// A rival's stored categories; none when not stored or not readable.
std::optional<QStringList> categoriesOf(const DBRivalItem &rival)
{
    if (!rival.categories)
        return std::nullopt;
    try {
        // Categories that cannot be parsed count as unknown, so one bad row does not fail the
        // whole series.
        return stringListFromJson(*rival.categories);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QString marketLineName(const QString &code)
{
    const auto market = marketByCode(code);
    return market ? market->country.toUpper() : code;
}

ChartDaySeries severalMarketsSeries(const TrackedApp &app, const ChartRef &chart, const ChartDayInputs &inputs)
{
    std::vector<ChartPlacement> ofKind;
    for (const ChartPlacement &placement : inputs.placements)
        if (placement.ref.category == chart.category && placement.ref.kind == chart.kind)
            ofKind.push_back(placement);
    // The filter leaves out the market on purpose: the grids of all markets are built in one call,
    // so they share one window ending on the latest day of any of them.
    const std::map<QString, ChartDayGrid> grids = dayGridsByChart(ofKind);
    ChartDaySeries series;
    for (int position = 0; position < int(app.markets.size()); ++position) {
        const QString &market = app.markets[position];
        const QString key = chartKeyOf({market, chart.category, chart.kind});
        const auto grid = grids.find(key);
        // A market without a stored placement for this chart is left out entirely; the never list
        // is for markets that have placements but no place within the window.
        if (grid == grids.end())
            continue;
        series.days = grid->second.days;
        const auto found = grid->second.places.find(key);
        const std::vector<std::optional<int>> places =
            found == grid->second.places.end() ? std::vector<std::optional<int>>{} : found->second;
        const QString country = countryDisplayName(market);
        if (!hasAnyPlace(places)) {
            series.never.push_back({country, market, false});
            continue;
        }
        // The position is the market's index in the app's list and not the number of lines so far,
        // so it stays the same when an earlier market has no line.
        series.lines.push_back(
            {marketLineName(market) + QStringLiteral(" · ") + country, position, places, grid->second.read});
    }
    return series;
}

ChartDaySeries oneMarketSeries(const TrackedApp &app, const ChartRef &chart,
                               const std::vector<ChartSnapshot> &snapshots, const ChartDayInputs &inputs)
{
    QStringList ids;
    if (app.storeId)
        ids.append(*app.storeId);
    for (const DBRivalItem &rival : inputs.rivals)
        ids.append(rival.appId);
    const ChartDayGrid grid = dayGridFromSnapshots(snapshots, ids);
    ChartDaySeries series;
    series.days = grid.days;
    if (app.storeId) {
        const auto found = grid.places.find(*app.storeId);
        if (found == grid.places.end() || !hasAnyPlace(found->second))
            series.never.push_back({app.name, std::nullopt, false});
        else
            series.lines.push_back({app.name, int(series.lines.size()), found->second, grid.read});
    }
    int rivalLines = 0;
    for (const DBRivalItem &rival : inputs.rivals) {
        const auto found = grid.places.find(rival.appId);
        // Without snapshots the grid has no places at all: the rivals are skipped here, while the
        // app itself was put in the never list above.
        if (found == grid.places.end())
            continue;
        if (!hasAnyPlace(found->second)) {
            // A competitor of other categories was never expected in this chart.
            const auto categories = categoriesOf(rival);
            // Only known, non-empty categories can rule a rival out; with unknown or empty ones it
            // is still listed as never placed.
            if (categories && !categories->isEmpty() && !categories->contains(chart.category))
                continue;
            series.never.push_back({rival.name, std::nullopt, true});
            continue;
        }
        // The limit holds for lines only. The loop goes on past it, so later rivals without a
        // place still reach the never list.
        if (rivalLines >= dayLineRivalLimit)
            continue;
        ++rivalLines;
        series.lines.push_back({rival.name, int(series.lines.size()), found->second, grid.read});
    }
    return series;
}

} // namespace

ChartDayGrid dayGridFromSnapshots(const std::vector<ChartSnapshot> &snapshots, const QStringList &storeIds)
{
    ChartDayGrid grid;
    if (snapshots.empty())
        return grid;
    QHash<QString, const ChartSnapshot *> byDay;
    QString lastDay;
    for (const ChartSnapshot &snapshot : snapshots) {
        // The hash points into the caller's vector, which outlives it. A later snapshot of the
        // same day replaces the earlier one.
        byDay.insert(snapshot.day, &snapshot);
        // Days are ISO texts, whose alphabetical order is also their order in time.
        lastDay = std::max(lastDay, snapshot.day);
    }
    grid.days = windowEndingOn(lastDay);
    std::vector<const ChartSnapshot *> ofDay;
    ofDay.reserve(windowDays);
    for (const QString &day : grid.days) {
        const ChartSnapshot *snapshot = byDay.value(day, nullptr);
        ofDay.push_back(snapshot);
        // An empty place can mean an unread day or a day outside the ranking; this flag tells the
        // two apart.
        grid.read.push_back(snapshot != nullptr);
    }
    for (const QString &id : storeIds) {
        std::vector<std::optional<int>> &places = grid.places[id];
        places.reserve(windowDays);
        for (const ChartSnapshot *snapshot : ofDay) {
            // Rankings count from zero and places from one, so index 0 becomes place 1, and -1,
            // for a missing id or snapshot, becomes no place.
            const qsizetype index = snapshot ? snapshot->ranking.indexOf(id) : -1;
            places.push_back(index < 0 ? std::nullopt : std::optional<int>(int(index) + 1));
        }
    }
    return grid;
}

std::map<QString, ChartDayGrid> dayGridsByChart(const std::vector<ChartPlacement> &placements)
{
    std::map<QString, ChartDayGrid> grids;
    if (placements.empty())
        return grids;
    QString lastDay;
    std::map<QString, QHash<QString, std::optional<int>>> byChart;
    for (const ChartPlacement &placement : placements) {
        lastDay = std::max(lastDay, placement.day);
        byChart[chartKeyOf(placement.ref)].insert(placement.day, placement.place);
    }
    const QStringList days = windowEndingOn(lastDay);
    for (const auto &[key, dayPlaces] : byChart) {
        ChartDayGrid &grid = grids[key];
        grid.days = days;
        std::vector<std::optional<int>> &places = grid.places[key];
        for (const QString &day : days) {
            const auto found = dayPlaces.constFind(day);
            // A stored placement without a place still counts as read, so the test is whether the
            // day has an entry and not whether it has a value.
            grid.read.push_back(found != dayPlaces.constEnd());
            places.push_back(found != dayPlaces.constEnd() ? *found : std::nullopt);
        }
    }
    return grids;
}

ChartDaySeries buildChartDaySeries(const TrackedApp &app, const ChartRef &chart,
                                   const std::vector<ChartSnapshot> &snapshots, const ChartDayInputs &inputs)
{
    return inputs.severalMarkets ? severalMarketsSeries(app, chart, inputs)
                                 : oneMarketSeries(app, chart, snapshots, inputs);
}

std::optional<OtherChartStanding> bestOtherChartStanding(const std::vector<ChartStanding> &rows,
                                                         const std::optional<ChartRef> &selected)
{
    std::optional<OtherChartStanding> kept;
    for (const ChartStanding &row : rows) {
        // The market is not compared, so the selected category and kind are skipped in every
        // market.
        if (selected && row.ref.category == selected->category && row.ref.kind == selected->kind)
            continue;
        std::optional<OtherChartStanding> candidate;
        // A current place is used even when the row's best is better; the best stands in only when
        // there is no current one.
        if (row.place)
            candidate = OtherChartStanding{row.ref, true, *row.place};
        else if (row.best)
            candidate = OtherChartStanding{row.ref, false, *row.best};
        if (!candidate)
            continue;
        // Being in the chart now outranks any past best: a current 40 beats a past 2, and a
        // current 12 then beats the 40. On a full tie the earlier row stays.
        if (!kept || (candidate->inTopNow && !kept->inTopNow) ||
            (candidate->inTopNow == kept->inTopNow && candidate->place < kept->place))
            kept = candidate;
    }
    return kept;
}

} // namespace quorvel
