#pragma once

#include "app/sources/calls/stop_signal.h"

#include <QFuture>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

enum class RaceEnd { finished, timedOut, stopped };

// Waits for the future, the moment on the wait clock (when given) or the
// stop, whichever comes first. The future is not cancelled.
QCoro::Task<RaceEnd> raceFuture(QFuture<void> future, std::optional<qint64> deadline, StopSignalPtr stop);

template <typename T>
QCoro::Task<RaceEnd> raceFuture(QFuture<T> future, std::optional<qint64> deadline, StopSignalPtr stop)
{
    co_return co_await raceFuture(QFuture<void>(future), deadline, std::move(stop));
}

} // namespace quorvel
