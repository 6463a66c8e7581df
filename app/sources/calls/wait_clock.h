#pragma once

#include "app/sources/calls/stop_signal.h"

#include <qcoro/qcorotask.h>

#include <QPromise>
#include <QTimer>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quorvel {

// Time as the module calls see it: a reading in microseconds, timers, and
// waits that a stop ends early. The app runs on the system clock; tests move
// a manual one and its timers fire in moment order, without sleeping.
class WaitClock
{
public:
    virtual ~WaitClock() = default;
    virtual qint64 nowMicros() const = 0;
    // Calls back (on the event loop) at the moment; cancel() drops it.
    virtual qint64 schedule(qint64 micros, std::function<void()> callback) = 0;
    virtual void cancel(qint64 timer) = 0;

    // True when the moment came; false when the stop came first.
    QCoro::Task<bool> waitUntil(qint64 micros, StopSignalPtr stop = nullptr);
    QCoro::Task<bool> waitFor(std::chrono::microseconds duration, StopSignalPtr stop = nullptr);
};

class SystemWaitClock : public WaitClock
{
public:
    ~SystemWaitClock() override;
    qint64 nowMicros() const override;
    qint64 schedule(qint64 micros, std::function<void()> callback) override;
    void cancel(qint64 timer) override;

private:
    qint64 m_next = 1;
    std::map<qint64, std::unique_ptr<QTimer>> m_timers;
};

class ManualWaitClock : public WaitClock
{
public:
    explicit ManualWaitClock(qint64 startMicros = 0) : m_now(startMicros) {}
    qint64 nowMicros() const override { return m_now; }
    qint64 schedule(qint64 micros, std::function<void()> callback) override;
    void cancel(qint64 timer) override;
    // Moves on, firing each timer it passes in moment order (equal moments in
    // the order they were set), the clock reading each timer's moment.
    void advance(std::chrono::microseconds duration);
    void set(qint64 micros);
    size_t pendingWaits() const { return m_timers.size(); }
    // The earliest moment a timer waits for, or nothing.
    std::optional<qint64> nextMoment() const
    {
        return m_timers.empty() ? std::nullopt : std::optional<qint64>(m_timers.begin()->first.first);
    }

private:
    qint64 m_now;
    qint64 m_next = 1;
    std::map<std::pair<qint64, qint64>, std::function<void()>> m_timers;
};

// The clock of module calls: the system's unless a test sets another.
WaitClock &waitClock();
std::shared_ptr<WaitClock> setWaitClock(std::shared_ptr<WaitClock> clock);

} // namespace quorvel
