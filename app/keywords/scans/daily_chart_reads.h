#pragma once

#include "app/core/records/domain_records.h"

#include <QStringList>

#include <qcoro/qcorotask.h>

namespace quorvel {

// The chart reads that the daily tick asks for beside each scan.
class DailyChartReads
{
public:
    virtual ~DailyChartReads() = default;
    // A source serves charts for the app's store.
    virtual bool servesCharts(const TrackedApp &app) const = 0;
    // The app's charts ("category|market") not yet read on `today`.
    virtual QCoro::Task<QStringList> chartReadsDue(TrackedApp app, QString today) = 0;
    // Queues a read of the app's charts due today, as an automatic task.
    virtual void queueChartRead(const TrackedApp &app, const QString &today) = 0;
};

} // namespace quorvel
