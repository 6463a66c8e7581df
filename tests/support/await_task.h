#pragma once

// Runs a task to its end in a nested event loop, passing its failure on as an
// exception (a bare waitFor would wait for ever on a task that throws).

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace quorvel::test {

template <typename T>
T awaitTask(QCoro::Task<T> task)
{
    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor([](QCoro::Task<T> inner, std::exception_ptr &error) -> QCoro::Task<void> {
            try {
                co_await std::move(inner);
            } catch (...) {
                error = std::current_exception();
            }
        }(std::move(task), failure));
        if (failure)
            std::rethrow_exception(failure);
    } else {
        std::optional<T> result;
        QCoro::waitFor([](QCoro::Task<T> inner, std::exception_ptr &error, std::optional<T> &out) -> QCoro::Task<void> {
            try {
                out = co_await std::move(inner);
            } catch (...) {
                error = std::current_exception();
            }
        }(std::move(task), failure, result));
        if (failure)
            std::rethrow_exception(failure);
        return std::move(*result);
    }
}

} // namespace quorvel::test
