#pragma once

#include "app/core/db/local_database.h"
#include "app/core/records/row_records.h"

#include <QCoroTask>
#include <QStringList>

#include <optional>

namespace quorvel {

// The directions reports of ideas: one stored report per idea and market, each new one
// in place of the last.
class IdeaReportsStore
{
public:
    explicit IdeaReportsStore(LocalDatabase &database) : m_database(database) {}

    // The idea's report in the market, or none.
    QCoro::Task<std::optional<DBIdeaReportItem>> reportOf(QString appId, QString marketCode);
    // Stores the report in place of the one of its idea and market.
    QCoro::Task<void> saveReport(DBIdeaReportItem report);
    // Deletes the idea's reports of these markets; gives how many went.
    QCoro::Task<qint64> deleteReports(QString appId, QStringList marketCodes);

private:
    LocalDatabase &m_database;
};

} // namespace quorvel
