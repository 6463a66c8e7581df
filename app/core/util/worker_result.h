#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QUnhandledException>

namespace quorvel {

// Awaits work of the thread pool and raises the work's own exception: the pool wraps
// exceptions of other types than QException in QUnhandledException.
template <typename T>
QCoro::Task<T> awaitWorkerResult(QFuture<T> future)
{
    std::exception_ptr failure;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await future;
            co_return;
        } else {
            co_return co_await future;
        }
    } catch (const QUnhandledException &wrapped) {
        failure = wrapped.exception() ? wrapped.exception() : std::current_exception();
    }
    std::rethrow_exception(failure);
}

} // namespace quorvel
