/*
 * Writes the tables named by backupTables to a file, line by line: a header, the settings, then
 * each row as JSON. saveBackupFile does it all in one database job, and stopped and progress are
 * called from inside that job. The header needs the counts first, so the tables are counted and
 * then read, within the same transaction. A stop is signalled by throwing ExportCancelled, which
 * also ends the writing callback and the transaction it runs in.
 */
#include "app/core/exchange/backup_file.h"

#include "app/core/records/table_schema.h"
#include "app/core/util/failures.h"
#include "app/core/exchange/saved_file.h"

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

constexpr int rowsBetweenStopChecks = 1024;

// Names the columns in the order of table.columns, because the rows are read back by that index;
// SELECT * would follow the order in the database instead.
QString columnList(const TableSchema &table)
{
    QStringList names;
    for (const ColumnSpec &column : table.columns)
        names << quoteIdentifier(column.name);
    return names.join(QStringLiteral(", "));
}

qint64 countOf(SqliteSession &s, const QString &sql)
{
    const auto result = s.query(sql);
    return result.rows.empty() ? 0 : std::get<qint64>(result.rows.front().front());
}

} // namespace

Json backupHeader(const std::map<QString, qint64> &counts, qint64 ideas, const QDateTime &createdAt, bool settings)
{
    Json header;
    // ordered_json keeps keys in the order they are set, so format and version stand first. The
    // time is stored in UTC with milliseconds.
    header["format"] = backupFormatName;
    header["version"] = backupVersion;
    header["createdAt"] = createdAt.toUTC().toString(Qt::ISODateWithMs).toStdString();
    Json perTable = Json::object();
    for (const auto &[table, count] : counts)
        perTable[table.toStdString()] = count;
    header["counts"] = std::move(perTable);
    header["ideas"] = ideas;
    header["settings"] = settings;
    return header;
}

QFuture<Json> saveBackupFile(LocalDatabase &database, Json settings, QString path, QDateTime createdAt,
                             std::function<bool()> stopped, std::function<void(int percent)> progress)
{
    return database.run([settings = std::move(settings), path, createdAt, stopped = std::move(stopped),
                         progress = std::move(progress)](SqliteSession &s) {
        // Called off while it waited behind other work: nothing is read or written.
        if (stopped && stopped())
            throw ExportCancelled();
        // One read transaction: the counts of the header and the rows are of one moment.
        return s.transaction([&] {
            std::map<QString, qint64> counts;
            for (const QString &name : backupTables())
                counts[name] = countOf(s, QStringLiteral("SELECT COUNT(*) FROM ") + quoteIdentifier(name));
            const qint64 ideas = countOf(s, QStringLiteral("SELECT COUNT(*) FROM d_b_app_items WHERE kind = 'idea'"));
            Json header = backupHeader(counts, ideas, createdAt, true);
            qint64 total = 0;
            for (const auto &[name, count] : counts)
                total += count;
            saveFileWith(
                path,
                [&](const auto &append) {
                    append(headerLine(header).toUtf8() + '\n');
                    append(settingsLine(settings).toUtf8() + '\n');
                    qint64 written = 0;
                    for (const QString &name : backupTables()) {
                        const TableSchema &table = *tableSpecByName(name);
                        s.forEachRow(QStringLiteral("SELECT ") + columnList(table) + QStringLiteral(" FROM ") +
                                         quoteIdentifier(name),
                                     {}, [&](const StatementRow &cells) {
                                         // The count runs over all tables, not per table. With
                                         // 5,000 rows the progress calls give 20, 40, 61 and 81;
                                         // total is of the same moment as the rows, so the value
                                         // never passes 100.
                                         if (++written % rowsBetweenStopChecks == 0) {
                                             if (stopped && stopped())
                                                 throw ExportCancelled();
                                             if (progress)
                                                 progress(int(written * 100 / std::max<qint64>(total, 1)));
                                         }
                                         Json row = Json::object();
                                         for (int i = 0; i < int(table.columns.size()); ++i)
                                             row[table.columns[size_t(i)].field.toStdString()] =
                                                 fieldJson(cells.field(i, table.columns[size_t(i)].kind));
                                         append(rowLine(name, row).toUtf8() + '\n');
                                     });
                    }
                    // Fewer than 1,024 rows never reach the check above, so this one lets a small
                    // backup be called off too, and it catches a stop after the last full block.
                    if (stopped && stopped())
                        throw ExportCancelled();
                },
                EFileAccess::ownerOnly);
            return header;
        });
    });
}

} // namespace quorvel
