#pragma once

#include "app/core/db/backup_row.h"
#include "app/core/db/local_database.h"

#include <QFuture>
#include <QHash>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace quorvel {

// The tables a backup carries, in the schema's order: all but the card cache,
// which is read again from the stores.
QStringList backupTables();
// {"t":"@settings","r":{...}}
QString settingsLine(const nlohmann::ordered_json &settings);
// The header record as one compact line.
QString headerLine(const nlohmann::ordered_json &header);
// {"t": table name, "r": row}
QString rowLine(const QString &table, const nlohmann::ordered_json &row);

// Inside the restore's transaction: drops every table, creates the schema again, inserts
// the rows of the source as they come (keeping only the columns the table has), then
// builds the indexes and the snapshot recency. Returns, per unknown table name, how
// many rows were left out.
QHash<QString, int> restoreBackupBody(SqliteSession &s, const BackupRowSource &next);

// The body in one transaction; any failure, the source's own too, rolls the whole
// restore back and passes on.
QFuture<QHash<QString, int>> restoreDatabaseRows(LocalDatabase &database, BackupRowSource rows);
// The same for rows already in memory.
QFuture<QHash<QString, int>> restoreDatabaseRows(LocalDatabase &database, std::vector<BackupRow> rows);

} // namespace quorvel
