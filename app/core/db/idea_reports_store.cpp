/*
 * Finds, stores and deletes idea reports by app id and market code, handing each operation to the
 * database and awaiting it. Nothing is cached or announced here, so a caller sees a change by
 * reading again.
 */
#include "app/core/db/idea_reports_store.h"

#include "app/core/db/record_queries.h"

#include <QCoroFuture>

namespace quorvel {

QCoro::Task<std::optional<DBIdeaReportItem>> IdeaReportsStore::reportOf(QString appId, QString marketCode)
{
    // Captured by value, because the function runs while this coroutine is suspended.
    auto reading = m_database.run([appId, marketCode](SqliteSession &session) {
        return session.selectOne<DBIdeaReportItem>(allOf(
            {columnEquals(QStringLiteral("app_id"), appId), columnEquals(QStringLiteral("market_code"), marketCode)}));
    });
    co_return co_await reading;
}

QCoro::Task<void> IdeaReportsStore::saveReport(DBIdeaReportItem report)
{
    auto writing = m_database.upsertRows(std::vector<DBIdeaReportItem>{std::move(report)});
    co_await writing;
}

QCoro::Task<qint64> IdeaReportsStore::deleteReports(QString appId, QStringList marketCodes)
{
    auto deleting = m_database.run([appId, marketCodes](SqliteSession &session) {
        return queries::deleteIdeaReports(session, appId, marketCodes);
    });
    co_return co_await deleting;
}

} // namespace quorvel
