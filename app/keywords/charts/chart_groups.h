#pragma once

#include "app/core/records/chart_records.h"

#include <QList>

#include <functional>
#include <vector>

namespace quorvel {

// The charts that one chart call of a source reads: kinds of one category in one market.
struct ChartGroup
{
    QString category;
    QList<EChartKind> kinds;
    QString marketCode;

    bool operator==(const ChartGroup &) const = default;
};

// App Store free, paid, grossing; Google Play those, trending and newFree; RuStore free, paid.
QList<EChartKind> chartKindsOfStore(EStore store);

// For each market of the app in order and each category in order: one group of every
// kind of the store when the market's chart source reads them together, else one group
// per kind.
std::vector<ChartGroup> chartGroupsOf(const TrackedApp &app, const QStringList &categories,
                                      const std::function<bool(const QString &marketCode)> &readsTogether);

} // namespace quorvel
