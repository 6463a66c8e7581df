/*
 * Writes backup records as single lines of JSON and rebuilds the database from a stream of rows.
 * restoreBackupBody does the rebuilding on an open session but starts no transaction of its own;
 * restoreDatabaseRows wraps it in one, so a throw from a row, a statement or the row source undoes
 * the drops as well. The order is fixed: old tables go, empty ones come, rows follow, and the
 * indexes and the recency statement run over the finished data.
 */
#include "app/core/db/backup_restore.h"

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
    // ordered_json keeps insertion order, so "t" stands before "r", and dump() without an indent
    // escapes line breaks inside strings, which keeps the record on one line.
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

QHash<QString, int> restoreBackupBody(SqliteSession &s, const BackupRowSource &next)
{
    // The names are collected before the first DROP, so the list is not read while tables vanish.
    // Dropping a table takes its indexes along, which leaves their names free for the statements
    // at the end.
    QStringList existing;
    for (const auto &cells :
         s.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"))
             .rows)
        existing << std::get<QString>(cells[0]);
    for (const auto &name : existing)
        s.execute(QStringLiteral("DROP TABLE IF EXISTS ") + quoteIdentifier(name));
    // The tables first, their indexes once the rows are in: one build of each index.
    for (const auto *table : schemaTables())
        s.execute(buildCreateTableStatement(*table));

    QHash<QString, int> leftOut;
    // The INSERT of each table and set of columns a row carries, made once.
    QHash<QString, QString> inserts;
    std::vector<SqlValue> values;
    // Rows come table by table: the table and its field names are looked up once a run.
    const TableSchema *table = nullptr;
    QString tableName;
    std::vector<std::string> fields;
    while (std::optional<BackupRow> backupRow = next()) {
        if (!table || backupRow->table != tableName) {
            tableName = backupRow->table;
            table = tableSpecByName(tableName);
            fields.clear();
            if (table)
                for (const auto &column : table->columns)
                    fields.push_back(column.field.toStdString());
        }
        if (!table) {
            ++leftOut[backupRow->table];
            continue;
        }
        if (!backupRow->row.is_object())
            throw RowReadError(("A row of " + backupRow->table + " is not a JSON object").toStdString());
        // The key is the table's name plus the positions of the columns present: a row with the
        // first and third gives the name followed by ",0,2". A column the row lacks stays out of
        // the INSERT and takes its default, while a JSON null counts as present.
        QString key = table->name;
        values.clear();
        for (size_t i = 0; i < table->columns.size(); ++i) {
            const auto &column = table->columns[i];
            const auto it = backupRow->row.find(fields[i]);
            if (it == backupRow->row.end())
                continue;
            key += QLatin1Char(',') + QString::number(i);
            values.push_back(toSqlValue(fieldFromJson(column.kind, *it)));
        }
        auto insert = inserts.find(key);
        if (insert == inserts.end()) {
            QStringList columns;
            QStringList marks;
            // Same column order as the loop that filled the values, so each mark meets its own
            // value.
            for (size_t i = 0; i < table->columns.size(); ++i)
                if (backupRow->row.contains(fields[i])) {
                    columns << quoteIdentifier(table->columns[i].name);
                    marks << QStringLiteral("?");
                }
            insert =
                inserts.insert(key,
                               QStringLiteral("INSERT INTO ") + quoteIdentifier(table->name) + QStringLiteral(" (") +
                                   columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                                   marks.join(QStringLiteral(", ")) + QLatin1Char(')'));
        }
        s.execute(*insert, values);
    }
    for (const auto &index : schemaIndexes())
        s.execute(index.statement);
    s.execute(recomputeSnapshotRecencyStatement());
    return leftOut;
}

QFuture<QHash<QString, int>> restoreDatabaseRows(LocalDatabase &database, BackupRowSource rows)
{
    return database.run([rows = std::move(rows)](SqliteSession &s) {
        return s.transaction([&] { return restoreBackupBody(s, rows); });
    });
}

QFuture<QHash<QString, int>> restoreDatabaseRows(LocalDatabase &database, std::vector<BackupRow> rows)
{
    // std::function needs a callable it can copy; the shared pointer makes a copy cheap. Rows are
    // moved out as they are read, so they can be gone through only once.
    auto held = std::make_shared<std::vector<BackupRow>>(std::move(rows));
    BackupRowSource source = [held, at = size_t(0)]() mutable -> std::optional<BackupRow> {
        if (at == held->size())
            return std::nullopt;
        return std::move((*held)[at++]);
    };
    return restoreDatabaseRows(database, std::move(source));
}

} // namespace quorvel
