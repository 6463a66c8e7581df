/*
 * Sends database work to one DatabaseConnection and hands back futures. run() calls
 * ensureDatabaseOpen() and then submits its job without waiting for the open, so a failed open
 * shows up in the job when it asks for worker.session(). The recency update and the statement
 * batch are jobs given to run(), while closing and observing go to the connection directly and
 * send no open.
 */
#include "app/core/db/local_database.h"

#include "platform/desktop/support_folder.h"

#include <QDir>

namespace quorvel {

LocalDatabase::LocalDatabase(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_filePath(filePath)
    , m_connection(std::make_unique<DatabaseConnection>(filePath))
{}

LocalDatabase::~LocalDatabase() = default;

QString LocalDatabase::defaultFilePath()
{
    return desktop::supportFilePath(QString::fromLatin1(baseName) + QStringLiteral(".sqlite"));
}

std::unique_ptr<LocalDatabase> LocalDatabase::makeLocalDatabase()
{
    return std::make_unique<LocalDatabase>(defaultFilePath());
}

QFuture<void> LocalDatabase::ensureDatabaseOpen()
{
    // The future is kept even when the open fails, so later calls get that same failure and no
    // second open is sent.
    if (!m_open) {
        ++m_openRequests;
        m_open = m_connection->submit([](DatabaseWorker &worker) {
            worker.open();
            worker.session(); // passes the open's failure on
        });
    }
    return *m_open;
}

QString recomputeSnapshotRecencyStatement()
{
    // Counts the later days of the same phrase, market and source: of days 1, 2 and 3, day 3 has
    // none and gets 1, day 2 has one and gets 2, day 1 gets 0.
    return QStringLiteral(
        "UPDATE \"d_b_snapshot_items\" SET \"recency\" = CASE (SELECT COUNT(*) FROM "
        "\"d_b_snapshot_items\" AS later WHERE later.\"phrase\" = \"d_b_snapshot_items\".\"phrase\" "
        "AND later.\"market_code\" = \"d_b_snapshot_items\".\"market_code\" AND later.\"source\" = "
        "\"d_b_snapshot_items\".\"source\" AND later.\"day\" > \"d_b_snapshot_items\".\"day\") WHEN 0 "
        "THEN 1 WHEN 1 THEN 2 ELSE 0 END");
}

QFuture<void> LocalDatabase::recomputeSnapshotRecency()
{
    return run([](SqliteSession &session) { session.execute(recomputeSnapshotRecencyStatement()); });
}

QFuture<void> LocalDatabase::runBatch(std::vector<SqlStatement> statements)
{
    return run([statements = std::move(statements)](SqliteSession &session) { session.runBatch(statements); });
}

QFuture<void> LocalDatabase::closeDatabase()
{
    return m_connection->close();
}

void LocalDatabase::setStatementObserver(std::function<void(const QString &)> observer)
{
    m_connection->submit([observer = std::move(observer)](DatabaseWorker &worker) { worker.setObserver(observer); });
}

} // namespace quorvel
