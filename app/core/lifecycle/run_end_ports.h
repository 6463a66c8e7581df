#pragma once

// What the end of a run needs of the areas that bring their own services: the scan
// engine's daily-scan bookkeeping and its stop, and the rank notices that still wait
// to be sent. Each is found in the container; where one is missing the run-end and
// shutdown steps go on without it.

#include "app/core/lifecycle/desktop_shell.h"

#include <qcoro/qcorotask.h>

#include <QDateTime>
#include <QList>

namespace quorvel {

// The scan engine's answer to whether today's daily scans have all run.
class DailyScanCompletion
{
public:
    virtual ~DailyScanCompletion() = default;
    virtual QCoro::Task<bool> isDailyScanComplete() = 0;
};

// The scan engine as the shutdown stops it: its subscriptions, its timers and its
// progress stream. The tasks themselves are the task queue's to stop.
class ScanEngineHandle
{
public:
    virtual ~ScanEngineHandle() = default;
    virtual QCoro::Task<void> stopScanning() = 0;
};

// The rank-change notices that still wait for their scans to end. The shutdown takes
// them all, built for the given local time, and sends them before the services go.
class PendingRankNotices
{
public:
    virtual ~PendingRankNotices() = default;
    virtual QCoro::Task<QList<SystemNotice>> takePendingNotices(QDateTime now) = 0;
};

} // namespace quorvel
