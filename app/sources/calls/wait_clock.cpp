/*
 * Runs waits that end at a moment or at a stop, whichever comes first. waitUntil() turns the
 * callback of a clock's schedule() into a coroutine result through a shared promise, and waitFor()
 * builds on it. The system clock keeps one QTimer per id, while the manual one keeps callbacks
 * sorted by moment and runs them inside set(). waitClock() and setWaitClock() share one
 * process-wide pointer.
 */
#include "app/sources/calls/wait_clock.h"

#include <QDateTime>

#include <qcoro/qcorofuture.h>

namespace quorvel {

namespace {

std::shared_ptr<WaitClock> &currentClock()
{
    static std::shared_ptr<WaitClock> clock = std::make_shared<SystemWaitClock>();
    return clock;
}

} // namespace

QCoro::Task<bool> WaitClock::waitUntil(qint64 micros, StopSignalPtr stop)
{
    if (stop && stop->isFired())
        co_return false;
    if (micros <= nowMicros())
        co_return true;
    // The promise is shared because the timer callback and the stop connection both hold it, and
    // either may outlive the other.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    // The first caller decides the result. A stop fired after the timer settled finds the future
    // finished and changes nothing.
    auto settle = [promise](bool value) {
        if (promise->future().isFinished())
            return;
        promise->addResult(value);
        promise->finish();
    };
    const qint64 timer = schedule(micros, [settle] { settle(true); });
    QMetaObject::Connection onStop;
    if (stop)
        onStop = QObject::connect(stop.get(), &StopSignal::fired, [settle] { settle(false); });
    const bool reached = co_await promise->future();
    QObject::disconnect(onStop);
    // A timer that fired has already left the clock's map, so only a stopped wait has one to
    // cancel.
    if (!reached)
        cancel(timer);
    co_return reached;
}

QCoro::Task<bool> WaitClock::waitFor(std::chrono::microseconds duration, StopSignalPtr stop)
{
    co_return co_await waitUntil(nowMicros() + duration.count(), std::move(stop));
}

SystemWaitClock::~SystemWaitClock() = default;

qint64 SystemWaitClock::nowMicros() const
{
    return QDateTime::currentMSecsSinceEpoch() * 1000;
}

qint64 SystemWaitClock::schedule(qint64 micros, std::function<void()> callback)
{
    const qint64 id = m_next++;
    auto timer = std::make_unique<QTimer>();
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this, id, callback = std::move(callback)] {
        // The timer leaves the map before the callback runs, so the callback may schedule or
        // cancel freely. It is deleted later because this lambda belongs to the timer's own
        // connection and is still running.
        auto keep = std::move(m_timers[id]);
        m_timers.erase(id);
        keep.release()->deleteLater();
        callback();
    });
    // Rounds up to whole milliseconds so the timer isn't set short: 1500 microseconds left give
    // (1500 + 999) / 1000 = 2 ms. A past moment gives 0.
    const qint64 waitMs = std::max<qint64>(0, (micros - nowMicros() + 999) / 1000);
    timer->start(int(std::min<qint64>(waitMs, std::numeric_limits<int>::max())));
    m_timers.emplace(id, std::move(timer));
    return id;
}

void SystemWaitClock::cancel(qint64 timer)
{
    m_timers.erase(timer);
}

qint64 ManualWaitClock::schedule(qint64 micros, std::function<void()> callback)
{
    const qint64 id = m_next++;
    // The id as second key part keeps equal moments apart and in the order they were set.
    m_timers.emplace(std::make_pair(micros, id), std::move(callback));
    return id;
}

void ManualWaitClock::cancel(qint64 timer)
{
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (it->first.second == timer) {
            m_timers.erase(it);
            return;
        }
    }
}

void ManualWaitClock::advance(std::chrono::microseconds duration)
{
    set(m_now + duration.count());
}

void ManualWaitClock::set(qint64 micros)
{
    // The first timer is looked up anew each round, so one that a callback sets within the range
    // fires too. With timers at 30 and 70, set(100) reads 30, then 70, then 100.
    while (!m_timers.empty() && m_timers.begin()->first.first <= micros) {
        auto node = m_timers.extract(m_timers.begin());
        m_now = std::max(m_now, node.key().first);
        node.mapped()();
    }
    // An earlier moment than the present leaves the reading as it is.
    m_now = std::max(m_now, micros);
}

WaitClock &waitClock()
{
    return *currentClock();
}

std::shared_ptr<WaitClock> setWaitClock(std::shared_ptr<WaitClock> clock)
{
    auto previous = currentClock();
    // Null puts a fresh system clock in place, so currentClock() keeps pointing at something
    // waitClock() can dereference.
    currentClock() = clock ? std::move(clock) : std::make_shared<SystemWaitClock>();
    return previous;
}

} // namespace quorvel
