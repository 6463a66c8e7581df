#include "app/sources/calls/wait_clock.h"

#include <QTimer>

#include <qcoro/qcorofuture.h>

namespace quorvel {

namespace {

std::shared_ptr<WaitClock> &currentClock()
{
    static std::shared_ptr<WaitClock> clock = std::make_shared<SystemWaitClock>();
    return clock;
}

void settle(const std::shared_ptr<QPromise<bool>> &promise, bool value)
{
    if (promise->future().isFinished())
        return;
    promise->addResult(value);
    promise->finish();
}

std::shared_ptr<QPromise<bool>> startedPromise()
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    return promise;
}

} // namespace

QCoro::Task<bool> WaitClock::waitFor(std::chrono::microseconds duration, StopSignalPtr stop)
{
    co_return co_await waitUntil(nowMicros() + duration.count(), std::move(stop));
}

qint64 SystemWaitClock::nowMicros() const
{
    return QDateTime::currentMSecsSinceEpoch() * 1000;
}

QCoro::Task<bool> SystemWaitClock::waitUntil(qint64 micros, StopSignalPtr stop)
{
    if (stop && stop->isFired())
        co_return false;
    const qint64 waitMs = std::max<qint64>(0, (micros - nowMicros() + 999) / 1000);
    auto promise = startedPromise();
    auto timer = std::make_unique<QTimer>();
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &QTimer::timeout, [promise] { settle(promise, true); });
    QMetaObject::Connection onStop;
    if (stop)
        onStop = QObject::connect(stop.get(), &StopSignal::fired, [promise] { settle(promise, false); });
    timer->start(int(std::min<qint64>(waitMs, std::numeric_limits<int>::max())));
    const bool reached = co_await promise->future();
    QObject::disconnect(onStop);
    co_return reached;
}

QCoro::Task<bool> ManualWaitClock::waitUntil(qint64 micros, StopSignalPtr stop)
{
    if (stop && stop->isFired())
        co_return false;
    if (micros <= m_now)
        co_return true;
    auto promise = startedPromise();
    const auto key = std::make_pair(micros, m_order++);
    m_waits.emplace(key, promise);
    QMetaObject::Connection onStop;
    if (stop)
        onStop = QObject::connect(stop.get(), &StopSignal::fired, [this, key, promise] {
            m_waits.erase(key);
            settle(promise, false);
        });
    const bool reached = co_await promise->future();
    QObject::disconnect(onStop);
    co_return reached;
}

void ManualWaitClock::advance(std::chrono::microseconds duration)
{
    set(m_now + duration.count());
}

void ManualWaitClock::set(qint64 micros)
{
    // Each wait sees the clock at its own moment as it completes.
    while (!m_waits.empty() && m_waits.begin()->first.first <= micros) {
        auto node = m_waits.extract(m_waits.begin());
        m_now = std::max(m_now, node.key().first);
        settle(node.mapped(), true);
    }
    m_now = std::max(m_now, micros);
}

WaitClock &waitClock()
{
    return *currentClock();
}

std::shared_ptr<WaitClock> setWaitClock(std::shared_ptr<WaitClock> clock)
{
    auto previous = currentClock();
    currentClock() = clock ? std::move(clock) : std::make_shared<SystemWaitClock>();
    return previous;
}

} // namespace quorvel
