#include "app/core/exchange/backup_file.h"

#include "app/core/records/table_schema.h"
#include "app/core/settings/settings_json.h"
#include "app/core/util/failures.h"
#include "app/core/exchange/saved_file.h"

#include <QCoroFuture>
#include <QFile>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

constexpr int rowsBetweenStopChecks = 1024;
const char *const backupFormatName = "quorvel-backup";
const char *const settingsTable = "@settings";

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

Json lineJson(const QByteArray &line)
{
    try {
        return Json::parse(line.constData(), line.constData() + line.size());
    } catch (const Json::parse_error &) {
        throw BackupFormatException(EBackupTrouble::broken);
    }
}

} // namespace

Json backupHeader(const std::map<QString, qint64> &counts, qint64 ideas, const QDateTime &createdAt, bool settings)
{
    Json header;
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

QCoro::Task<Json> saveBackupFile(LocalDatabase &database, Json settings, QString path, QDateTime createdAt,
                                 std::function<bool()> stopped, std::function<void(int percent)> progress)
{
    QFuture<Json> work = database.run([settings = std::move(settings), path, createdAt, stopped = std::move(stopped),
                                       progress = std::move(progress)](SqliteSession &s) {
        // One read transaction: the counts of the header and the rows are of one moment.
        return s.transaction([&] {
            std::map<QString, qint64> counts;
            for (const QString &name : backupTables())
                counts[name] = countOf(s, QStringLiteral("SELECT COUNT(*) FROM ") + quoteIdentifier(name));
            const qint64 ideas = countOf(s, QStringLiteral("SELECT COUNT(*) FROM d_b_app_items WHERE kind = 'idea'"));
            const Json header = backupHeader(counts, ideas, createdAt, true);
            qint64 total = 0;
            for (const auto &[name, count] : counts)
                total += count;
            saveFileWith(path, [&](const auto &append) {
                append(headerLine(header).toUtf8() + '\n');
                append(settingsLine(settings).toUtf8() + '\n');
                qint64 written = 0;
                for (const QString &name : backupTables()) {
                    const TableSchema &table = *tableSpecByName(name);
                    s.forEachRow(QStringLiteral("SELECT ") + columnList(table) + QStringLiteral(" FROM ") +
                                     quoteIdentifier(name),
                                 {}, [&](const StatementRow &cells) {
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
                if (stopped && stopped())
                    throw ExportCancelled();
            });
            return header;
        });
    });
    co_return co_await work;
}

BackupContents readBackupBytes(const QByteArray &bytes)
{
    BackupContents contents;
    qsizetype start = 0;
    bool first = true;
    std::map<std::string, qint64> seen;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArray line = bytes.mid(start, end - start);
        start = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        if (first) {
            first = false;
            Json header;
            try {
                header = Json::parse(line.constData(), line.constData() + line.size());
            } catch (const Json::parse_error &) {
                throw BackupFormatException(EBackupTrouble::notOurs);
            }
            if (!header.is_object() || header.value("format", Json()) != backupFormatName)
                throw BackupFormatException(EBackupTrouble::notOurs);
            const Json version = header.value("version", Json());
            if (!version.is_number_integer())
                throw BackupFormatException(EBackupTrouble::broken);
            if (version.get<qint64>() > backupVersion)
                throw BackupFormatException(EBackupTrouble::newer);
            contents.header = std::move(header);
            continue;
        }
        Json record = lineJson(line);
        if (!record.is_object() || !record.contains("t") || !record["t"].is_string() || !record.contains("r") ||
            !record["r"].is_object())
            throw BackupFormatException(EBackupTrouble::broken);
        const std::string table = record["t"].get<std::string>();
        if (table == settingsTable) {
            contents.settings = std::move(record["r"]);
            continue;
        }
        ++seen[table];
        contents.rows.push_back(BackupRow{QString::fromStdString(table), std::move(record["r"])});
    }
    if (first)
        throw BackupFormatException(EBackupTrouble::notOurs);
    // A file cut in the middle holds fewer rows than its header counted.
    const Json counts = contents.header.value("counts", Json::object());
    if (!counts.is_object())
        throw BackupFormatException(EBackupTrouble::broken);
    for (const auto &[table, count] : counts.items()) {
        const auto found = seen.find(table);
        if (!count.is_number_integer() || (found == seen.end() ? 0 : found->second) != count.get<qint64>())
            throw BackupFormatException(EBackupTrouble::broken);
    }
    if (contents.header.value("settings", false) && !contents.settings)
        throw BackupFormatException(EBackupTrouble::broken);
    if (contents.settings) {
        try {
            settingsFromJson(*contents.settings);
        } catch (const std::exception &) {
            throw BackupFormatException(EBackupTrouble::broken);
        }
    }
    return contents;
}

BackupContents readBackupFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemError(file.errorString(), path);
    const QByteArray bytes = file.readAll();
    return readBackupBytes(bytes);
}

} // namespace quorvel
