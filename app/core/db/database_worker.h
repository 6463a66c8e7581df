#pragma once

#include "app/core/db/sqlite_session.h"
#include "platform/worker/queued_jobs.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QThread>

#include <exception>
#include <functional>
#include <memory>

namespace quorvel {

// Owns the SQLite connection; lives on the database thread and runs the jobs
// it is sent one after another, in the order they were sent.
class DatabaseWorker : public QObject
{
    Q_OBJECT
public:
    explicit DatabaseWorker(QString filePath);
    ~DatabaseWorker() override;

    // Opens the connection on the file (SQLite creates a missing file).
    void prepare();
    // Reads the schema version, creates the schema of a new file, refuses others.
    void open();
    void close();

    // The session of an open connection; throws the open's failure otherwise.
    SqliteSession &session();
    const QString &filePath() const { return m_filePath; }
    void setObserver(std::function<void(const QString &)> observer);

private:
    QString m_filePath;
    sqlite3 *m_db = nullptr;
    std::unique_ptr<SqliteSession> m_session;
    std::exception_ptr m_failure;
    bool m_opened = false;
    bool m_closed = false;
    std::function<void(const QString &)> m_observer;
};

// The app side of the database thread: hands jobs to the worker and answers
// each with a future. Callers never block on the database.
class DatabaseConnection : public QObject
{
    Q_OBJECT
public:
    explicit DatabaseConnection(const QString &filePath, QObject *parent = nullptr);
    ~DatabaseConnection() override;

    template <typename F>
    auto submit(F job) -> QFuture<std::invoke_result_t<F, DatabaseWorker &>>
    {
        using R = std::invoke_result_t<F, DatabaseWorker &>;
        auto promise = std::make_shared<QPromise<R>>();
        auto future = promise->future();
        promise->start();
        if (m_closed) {
            promise->setException(std::make_exception_ptr(DatabaseError(QStringLiteral("The database is closed"))));
            promise->finish();
            return future;
        }
        auto shared = std::make_shared<F>(std::move(job));
        post([promise, shared](DatabaseWorker &worker) {
            try {
                if constexpr (std::is_void_v<R>) {
                    (*shared)(worker);
                } else {
                    promise->addResult((*shared)(worker));
                }
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

    // Closes the connection after the jobs already sent; later jobs fail.
    QFuture<void> close();
    bool isClosed() const { return m_closed; }

private:
    void post(std::function<void(DatabaseWorker &)> job);

    QThread m_thread;
    DatabaseWorker *m_worker;
    // The worker's jobs, in the worker's thread: they go with it.
    worker::QueuedJobs *m_jobs;
    bool m_closed = false;
};

} // namespace quorvel
