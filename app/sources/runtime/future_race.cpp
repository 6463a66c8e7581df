/*
 * Lets a future, an optional deadline and an optional stop compete to settle one promise, which
 * the coroutine awaits before taking down the losers. A future that is already finished wins over
 * a stop that has already fired.
 */
#include "app/sources/runtime/future_race.h"

#include "app/sources/calls/wait_clock.h"

#include <QFutureWatcher>
#include <QPromise>

#include <qcoro/qcorofuture.h>

namespace quorvel {

QCoro::Task<RaceEnd> raceFuture(QFuture<void> future, std::optional<qint64> deadline, StopSignalPtr stop)
{
    if (future.isFinished())
        co_return RaceEnd::finished;
    if (stop && stop->isFired())
        co_return RaceEnd::stopped;
    auto promise = std::make_shared<QPromise<RaceEnd>>();
    promise->start();
    auto settle = [promise](RaceEnd end) {
        // The first event decides. A later one returns here, because a promise can be finished
        // only once.
        if (promise->future().isFinished())
            return;
        promise->addResult(end);
        promise->finish();
    };
    // A watcher, not a continuation: a future keeps only one continuation, and
    // several calls may wait on one connection.
    auto watcher = std::make_unique<QFutureWatcher<void>>();
    QObject::connect(watcher.get(), &QFutureWatcherBase::finished, watcher.get(),
                     [settle] { settle(RaceEnd::finished); });
    // Set after the connect above, so that a future finishing in between is still reported.
    watcher->setFuture(future);
    std::optional<qint64> timer;
    WaitClock &clock = waitClock();
    if (deadline)
        timer = clock.schedule(*deadline, [settle] { settle(RaceEnd::timedOut); });
    QMetaObject::Connection onStop;
    if (stop)
        onStop =
            QObject::connect(stop.get(), &StopSignal::fired, watcher.get(), [settle] { settle(RaceEnd::stopped); });
    const RaceEnd end = co_await promise->future();
    // Removes the losing sources, so none of them calls settle after the race.
    QObject::disconnect(onStop);
    if (timer)
        clock.cancel(*timer);
    watcher->disconnect();
    co_return end;
}

} // namespace quorvel
