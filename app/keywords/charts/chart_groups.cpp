/*
 * Turns an app's markets and categories into the list of chart groups to read, with the kinds of
 * each store kept in one switch.
 */
#include "app/keywords/charts/chart_groups.h"

namespace quorvel {

QList<EChartKind> chartKindsOfStore(EStore store)
{
    switch (store) {
    case EStore::appStore:
        return {EChartKind::free, EChartKind::paid, EChartKind::grossing};
    case EStore::googlePlay:
        return {EChartKind::free, EChartKind::paid, EChartKind::grossing, EChartKind::trending, EChartKind::newFree};
    case EStore::ruStore:
        return {EChartKind::free, EChartKind::paid};
    }
    return {};
}

std::vector<ChartGroup> chartGroupsOf(const TrackedApp &app, const QStringList &categories,
                                      const std::function<bool(const QString &marketCode)> &readsTogether)
{
    const QList<EChartKind> kinds = chartKindsOfStore(app.store);
    std::vector<ChartGroup> groups;
    for (const QString &market : app.markets) {
        // Asked once per market, since the answer does not depend on the category. For Google Play
        // with three categories, a market read together gives 3 groups, and one read kind by kind
        // gives 15.
        const bool together = readsTogether(market);
        for (const QString &category : categories) {
            if (together) {
                groups.push_back({category, kinds, market});
                continue;
            }
            for (const EChartKind kind : kinds)
                groups.push_back({category, {kind}, market});
        }
    }
    return groups;
}

} // namespace quorvel
