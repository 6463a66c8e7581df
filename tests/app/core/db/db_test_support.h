#pragma once

#include "app/core/db/local_database.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QEventLoop>
#include <QString>

#include <exception>
#include <optional>

#include <sqlite3.h>

#include <memory>
#include <mutex>

namespace quorvel::test {

template <typename T>
QCoro::Task<T> awaitFuture(QFuture<T> future)
{
    if constexpr (std::is_void_v<T>)
        co_await future;
    else
        co_return co_await future;
}

namespace detail {
template <typename T>
QCoro::Task<void> runCapturing(QCoro::Task<T> task, std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> &out,
                               std::exception_ptr &error, QEventLoop &loop, bool &done)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            out = true;
        } else {
            out = co_await std::move(task);
        }
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}
} // namespace detail

// Runs a task to its end on a nested event loop; its failure is rethrown here.
template <typename T>
T await(QCoro::Task<T> &&task)
{
    QEventLoop loop;
    bool done = false;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> out;
    std::exception_ptr error;
    detail::runCapturing<T>(std::move(task), out, error, loop, done);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*out);
}

template <typename T>
T await(QFuture<T> future)
{
    return await(awaitFuture(std::move(future)));
}

// A second, independent connection on the same file: the tests' view of the
// file as another program would see it.
class RawDatabase
{
public:
    explicit RawDatabase(const QString &path);
    ~RawDatabase();
    sqlite3 *handle() const { return m_db; }
    // Runs SQL; returns the first column of every row as text ("NULL" for null).
    QStringList column(const QString &sql) const;
    qint64 integer(const QString &sql) const;
    void exec(const QString &sql) const;

private:
    sqlite3 *m_db = nullptr;
};

// Records the statements a database runs (they arrive on the database thread).
class StatementLog
{
public:
    void attach(LocalDatabase &database);
    QStringList statements() const;
    int count(const QString &prefix) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    QStringList m_statements;
};

} // namespace quorvel::test
