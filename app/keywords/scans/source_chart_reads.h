#pragma once

#include "app/core/tasks/task_queue.h"
#include "app/keywords/scans/daily_chart_reads.h"
#include "app/keywords/scans/scan_routing.h"

#include <QSet>

namespace quorvel {

// Daily chart reads through the routed chart source: one charts task per app reads
// each of its categories in each of its markets, and remembers which it read that day.
class SourceChartReads : public DailyChartReads
{
public:
    SourceChartReads(ScanRouting routing, TaskQueue &queue);

    bool servesCharts(const TrackedApp &app) const override;
    QCoro::Task<QStringList> chartReadsDue(TrackedApp app, QString today) override;
    void queueChartRead(const TrackedApp &app, const QString &today) override;
    // Chart requests under way (a manual clock is moved past a call's time limit only
    // while none is).
    int callsInFlight() const { return m_callsInFlight; }

private:
    QStringList dueKeys(const TrackedApp &app, const QString &today) const;
    QCoro::Task<TaskOutcome> readCharts(TrackedApp app, QString today, TaskHandle handle);

    ScanRouting m_routing;
    TaskQueue &m_queue;
    // "app|category|market|day" of each chart read.
    QSet<QString> m_read;
    int m_callsInFlight = 0;
};

} // namespace quorvel
