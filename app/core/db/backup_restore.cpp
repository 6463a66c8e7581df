#include "app/core/db/backup_restore.h"

#include <QCoroFuture>

namespace quorvel {

QStringList backupTables()
{
    QStringList tables;
    for (const auto *table : schemaTables())
        if (table->name != QLatin1String("d_b_app_card_items"))
            tables << table->name;
    return tables;
}

QString settingsLine(const nlohmann::ordered_json &settings)
{
    nlohmann::ordered_json line = {{"t", "@settings"}, {"r", settings}};
    return QString::fromStdString(line.dump());
}

QString headerLine(const nlohmann::ordered_json &header)
{
    return QString::fromStdString(header.dump());
}

QString rowLine(const QString &table, const nlohmann::ordered_json &row)
{
    nlohmann::ordered_json line = {{"t", table.toStdString()}, {"r", row}};
    return QString::fromStdString(line.dump());
}

QCoro::Task<QHash<QString, int>> restoreDatabaseRows(LocalDatabase &database, std::vector<BackupRow> rows)
{
    auto pending = database.run([rows = std::move(rows)](SqliteSession &s) {
        return s.transaction([&] {
            QStringList existing;
            for (const auto &cells : s.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                            "AND name NOT LIKE 'sqlite_%'"))
                                         .rows)
                existing << std::get<QString>(cells[0]);
            for (const auto &name : existing)
                s.execute(QStringLiteral("DROP TABLE IF EXISTS ") + quoteIdentifier(name));
            for (const auto &statement : schemaStatements())
                s.execute(statement);

            QHash<QString, int> leftOut;
            for (const auto &backupRow : rows) {
                const TableSchema *table = tableSpecByName(backupRow.table);
                if (!table) {
                    ++leftOut[backupRow.table];
                    continue;
                }
                if (!backupRow.row.is_object())
                    throw RowReadError(("A row of " + backupRow.table + " is not a JSON object").toStdString());
                QStringList columns;
                QStringList marks;
                std::vector<SqlValue> values;
                for (const auto &column : table->columns) {
                    const auto it = backupRow.row.find(column.field.toStdString());
                    if (it == backupRow.row.end())
                        continue;
                    columns << quoteIdentifier(column.name);
                    marks << QStringLiteral("?");
                    values.push_back(toSqlValue(fieldFromJson(column.kind, *it)));
                }
                s.execute(QStringLiteral("INSERT INTO ") + quoteIdentifier(table->name) + QStringLiteral(" (") +
                              columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                              marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                          values);
            }
            s.execute(recomputeSnapshotRecencyStatement());
            return leftOut;
        });
    });
    co_return co_await pending;
}

} // namespace quorvel
