#pragma once

#include "app/core/db/local_database.h"

#include <QCoroTask>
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

// One row of a backup: the table it names and its JSON form.
struct BackupRow
{
    QString table;
    nlohmann::ordered_json row;
};

// In one transaction: drops every table, creates the schema again, inserts the
// rows (keeping only the columns the table has) and rebuilds the snapshot
// recency. Returns, per unknown table name, how many rows were left out. Any
// failure rolls the whole restore back.
QCoro::Task<QHash<QString, int>> restoreDatabaseRows(LocalDatabase &database, std::vector<BackupRow> rows);

} // namespace quorvel
