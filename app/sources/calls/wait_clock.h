#pragma once

#include "app/sources/calls/stop_signal.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <qcoro/qcorotask.h>

#include <QFuture>
#include <QPromise>

#include <chrono>
#include <map>
#include <memory>

namespace quorvel {

// Time as the module calls see it: a reading in microseconds and waits that
// a stop ends early. The app runs on the system clock; tests move a manual
// one and the waits complete in the order of their moments, without sleeping.
class WaitClock
{
public:
    virtual ~WaitClock() = default;
    virtual qint64 nowMicros() const = 0;
    // True when the moment came; false when the stop came first.
    virtual QCoro::Task<bool> waitUntil(qint64 micros, StopSignalPtr stop = nullptr) = 0;
    QCoro::Task<bool> waitFor(std::chrono::microseconds duration, StopSignalPtr stop = nullptr);
};

class SystemWaitClock : public WaitClock
{
public:
    qint64 nowMicros() const override;
    QCoro::Task<bool> waitUntil(qint64 micros, StopSignalPtr stop = nullptr) override;
};

class ManualWaitClock : public WaitClock
{
public:
    explicit ManualWaitClock(qint64 startMicros = 0) : m_now(startMicros) {}
    qint64 nowMicros() const override { return m_now; }
    QCoro::Task<bool> waitUntil(qint64 micros, StopSignalPtr stop = nullptr) override;
    // Moves on, completing each wait it passes in moment order (and, for
    // equal moments, in the order they were asked).
    void advance(std::chrono::microseconds duration);
    void set(qint64 micros);
    size_t pendingWaits() const { return m_waits.size(); }
    // The earliest moment still awaited, or -1.
    qint64 nextMoment() const { return m_waits.empty() ? -1 : m_waits.begin()->first.first; }

private:
    qint64 m_now;
    qint64 m_order = 0;
    std::map<std::pair<qint64, qint64>, std::shared_ptr<QPromise<bool>>> m_waits;
};

// The clock of module calls: the system's unless a test sets another.
WaitClock &waitClock();
std::shared_ptr<WaitClock> setWaitClock(std::shared_ptr<WaitClock> clock);

} // namespace quorvel
