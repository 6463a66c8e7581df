/*
 * Answers questions about stored charts by joining the store's rows with the sources the routing
 * names at the moment of asking. The routing's order, chart source before cards source, decides
 * both which card rows are looked at for freshness and which card wins when several sources have
 * one. Nothing is cached between calls, so a changed routing or a new day shows in the next
 * answer. The work is done by coroutines that read rows first and then filter them in memory.
 */
#include "app/ai/actions/chart_queries.h"

#include "app/keywords/scans/scan_services.h"

#include "app/core/settings/settings_store.h"
#include "app/core/util/clock.h"
#include "app/core/util/enum_names.h"
#include "app/sources/routing/day_key.h"
#include "app/sources/runtime/module_manager.h"

#include <QDate>

namespace quorvel {

// Both stores are kept by reference, so they must outlive this object, and this object must
// outlive the tasks its methods return.
ChartQueries::ChartQueries(ChartsStore &charts, RivalsStore &rivals, ScanRouting routing)
    : m_charts(charts)
    , m_rivals(rivals)
    , m_routing(std::move(routing))
{}

QString ChartQueries::todayKey() const
{
    return dayKey(m_routing.settings(), appClock().now());
}

// A day that is not an ISO date gives an empty string, since an invalid QDate stays invalid
// through addDays.
QString ChartQueries::daysBefore(const QString &day, int days)
{
    return QDate::fromString(day, Qt::ISODate).addDays(-days).toString(Qt::ISODate);
}

QStringList ChartQueries::chartSourceIds(const QString &marketCode) const
{
    // The order matters: bestChartAppCards uses a source's position here as its rank. One source
    // serving both kinds is listed once.
    QStringList ids;
    for (const DataKind kind : {DataKind::chart, DataKind::cards})
        if (const auto id = m_routing.routedSourceId(marketCode, kind); id && !ids.contains(*id))
            ids.append(*id);
    return ids;
}

QCoro::Task<QSet<QString>> ChartQueries::chartKeysReadToday(QString day) const
{
    auto reading = m_charts.chartRowsOfDay(day);
    const std::vector<ChartDayRow> rows = co_await std::move(reading);
    // Routing is looked up once per market; a market without a source is remembered too, as a
    // none.
    QHash<QString, std::optional<QString>> routedOf;
    QSet<QString> keys;
    for (const auto &row : rows) {
        auto routed = routedOf.find(row.marketCode);
        if (routed == routedOf.end())
            routed = routedOf.insert(row.marketCode, m_routing.routedSourceId(row.marketCode, DataKind::chart));
        // A row from a source that is no longer routed doesn't count, so after a routing change
        // the chart is due again the same day.
        if (*routed && **routed == row.source)
            keys.insert(row.chartKey);
    }
    co_return keys;
}

QCoro::Task<QStringList> ChartQueries::idsNeedingCards(QString marketCode, QStringList ids) const
{
    if (ids.isEmpty())
        co_return QStringList{};
    const QDateTime now = appClock().now();
    auto reading = m_charts.readChartAppRows(ids, marketCode, chartSourceIds(marketCode));
    const std::vector<DBChartAppItem> rows = co_await std::move(reading);
    QSet<QString> fresh;
    // The limit is inclusive: a card read exactly 604800 seconds ago is still fresh, and so is one
    // whose time lies ahead of the clock.
    for (const auto &row : rows)
        if (row.readAt.secsTo(now) <= cardsFreshSeconds)
            fresh.insert(row.appId);
    QStringList need;
    QSet<QString> seen;
    for (const QString &id : ids) {
        // With b fresh, the ids a, b, a, c give a, c.
        if (fresh.contains(id) || seen.contains(id))
            continue;
        seen.insert(id);
        need.append(id);
    }
    co_return need;
}

QCoro::Task<std::map<QString, StoredAppCard>> ChartQueries::bestChartAppCards(QString marketCode, QStringList ids) const
{
    std::map<QString, StoredAppCard> best;
    if (ids.isEmpty())
        co_return best;
    const QStringList order = chartSourceIds(marketCode);
    auto reading = m_charts.readChartAppRows(ids, marketCode);
    const std::vector<DBChartAppItem> rows = co_await std::move(reading);
    // Sources outside the routing share the rank after the last routed one: with two routed, the
    // ranks are 0, 1 and 2 for the rest.
    const auto rankOf = [&order](const QString &source) {
        const qsizetype at = order.indexOf(source);
        return at < 0 ? order.size() : at;
    };
    // These pointers reach into rows, which must stay unchanged until the cards are made below.
    std::map<QString, const DBChartAppItem *> kept;
    for (const auto &row : rows) {
        const auto found = kept.find(row.appId);
        if (found == kept.end()) {
            kept.emplace(row.appId, &row);
            continue;
        }
        const qsizetype rank = rankOf(row.source);
        const qsizetype keptRank = rankOf(found->second->source);
        if (rank < keptRank || (rank == keptRank && row.readAt > found->second->readAt))
            found->second = &row;
    }
    for (const auto &[id, row] : kept)
        best.emplace(id, chartAppCardFromRow(*row));
    co_return best;
}

QCoro::Task<std::vector<ChartPlacement>> ChartQueries::chartPlacementsOfApp(TrackedApp app) const
{
    // Today is one of the 30 days, so the window starts 29 days back.
    const QString since = daysBefore(todayKey(), placesDays - 1);
    auto reading = m_charts.chartPlacementRows(since, app.markets, app.storeId);
    const std::vector<ChartPlacementRow> rows = co_await std::move(reading);
    std::vector<ChartPlacement> placements;
    placements.reserve(rows.size());
    // Rows come in runs of one chart: the kind of the last row is kept at hand.
    QString lastKindName;
    std::optional<EChartKind> lastKind;
    for (const auto &row : rows) {
        if (!lastKind || row.kind != lastKindName) {
            lastKindName = row.kind;
            lastKind = tryEnumFromName<EChartKind>(row.kind);
        }
        const std::optional<EChartKind> kind = lastKind;
        // This comes before the category filter, so an unknown kind fails the call even in a
        // category the app doesn't have.
        if (!kind)
            throw RowReadError(
                QStringLiteral("d_b_chart_items (market_code = %1, category = %2, kind = %3, day = %4): kind has no "
                               "chart kind named \"%3\"")
                    .arg(row.marketCode, row.category, row.kind, row.day)
                    .toStdString());
        if (!app.categories.contains(row.category))
            continue;
        placements.push_back({{row.marketCode, row.category, *kind}, row.day, row.place});
    }
    co_return placements;
}

QCoro::Task<void> ChartQueries::updateRivalCategories(QString appId, QString rivalStoreId, QStringList categories) const
{
    auto writing = m_rivals.setRivalCategories(appId, rivalStoreId, categories);
    co_await std::move(writing);
}

ChartQueries chartQueriesOf(ServiceContainer &services)
{
    return ChartQueries(services.resolve<ChartsStore>(), services.resolve<RivalsStore>(), scanRoutingOf(services));
}

} // namespace quorvel
