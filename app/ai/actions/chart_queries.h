#pragma once

#include "app/core/db/charts_store.h"
#include "app/core/db/rivals_store.h"
#include "app/core/services/service_container.h"
#include "app/keywords/scans/scan_routing.h"

#include <QHash>
#include <QSet>

#include <map>

namespace quorvel {

// The chart store's questions that depend on the routing and the day: which charts the
// routed source read today, whose cards want reading, the best card of each app, and an
// app's places in the charts of the last 30 days.
class ChartQueries
{
public:
    static constexpr qint64 cardsFreshSeconds = 7 * 24 * 60 * 60;
    static constexpr int placesDays = 30;

    ChartQueries(ChartsStore &charts, RivalsStore &rivals, ScanRouting routing);

    ChartsStore &charts() const { return m_charts; }
    const ScanRouting &routing() const { return m_routing; }

    // Today's day key under the settings' day-start hour.
    QString todayKey() const;
    // The day key `days` before `day`.
    static QString daysBefore(const QString &day, int days);

    // The sources routed for charts, then for cards, in the market, without repeats.
    QStringList chartSourceIds(const QString &marketCode) const;
    // Keys of the charts whose reading of that day came from the chart source routed now.
    QCoro::Task<QSet<QString>> chartKeysReadToday(QString day) const;
    // The ids, once each in the order given, without a card read in the last seven days
    // from the market's chart or cards source.
    QCoro::Task<QStringList> idsNeedingCards(QString marketCode, QStringList ids) const;
    // Per id, the card of the first routed source (chart, then cards, then any other),
    // the latest of equals.
    QCoro::Task<std::map<QString, StoredAppCard>> bestChartAppCards(QString marketCode, QStringList ids) const;
    // The app's places in the non-empty readings of the window, in its markets and
    // categories. Throws RowReadError for a stored kind no chart has.
    QCoro::Task<std::vector<ChartPlacement>> chartPlacementsOfApp(TrackedApp app) const;
    QCoro::Task<void> updateRivalCategories(QString appId, QString rivalStoreId, QStringList categories) const;

private:
    ChartsStore &m_charts;
    RivalsStore &m_rivals;
    ScanRouting m_routing;
};

ChartQueries chartQueriesOf(ServiceContainer &services);

} // namespace quorvel
