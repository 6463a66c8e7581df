#pragma once

#include "app/core/db/database_worker.h"

#include <QFuture>
#include <QObject>

#include <memory>
#include <optional>

namespace quorvel {

// The app's one database: the file "quorvel_app_db.sqlite" in the support folder,
// opened on the database thread at the first statement.
class LocalDatabase : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *baseName = "quorvel_app_db";

    explicit LocalDatabase(const QString &filePath, QObject *parent = nullptr);
    ~LocalDatabase() override;

    // The app's database in the support folder.
    static std::unique_ptr<LocalDatabase> makeLocalDatabase();
    static QString defaultFilePath();

    const QString &filePath() const { return m_filePath; }

    // The first call sends the open; every later call gives the same future.
    QFuture<void> ensureDatabaseOpen();

    // Runs `job(SqliteSession&)` on the database thread after the open.
    template <typename F>
    auto run(F job) -> QFuture<std::invoke_result_t<F, SqliteSession &>>
    {
        ensureDatabaseOpen();
        return m_connection->submit(
            [job = std::move(job)](DatabaseWorker &worker) mutable { return job(worker.session()); });
    }

    // Whole-row upserts of many rows as one unit; nothing for an empty list.
    template <typename Row>
    QFuture<void> upsertRows(std::vector<Row> rows)
    {
        return run([rows = std::move(rows)](SqliteSession &session) {
            if (rows.empty())
                return;
            session.transaction([&] {
                for (const auto &row : rows)
                    session.upsertRow(row);
            });
        });
    }

    // Sets the recency of every snapshot from the days alone.
    QFuture<void> recomputeSnapshotRecency();
    // The collected statements in order, each with its own values, as one unit.
    QFuture<void> runBatch(std::vector<SqlStatement> statements);

    // Closes the connection; later statements fail.
    QFuture<void> closeDatabase();

    // How many open requests were sent to the worker (at most one).
    int openRequestCount() const { return m_openRequests; }
    // Sees the text of every statement the worker runs, on the database thread.
    void setStatementObserver(std::function<void(const QString &)> observer);

private:
    QString m_filePath;
    std::unique_ptr<DatabaseConnection> m_connection;
    std::optional<QFuture<void>> m_open;
    int m_openRequests = 0;
};

// The recency statement, for the backup restore as well.
QString recomputeSnapshotRecencyStatement();

} // namespace quorvel
