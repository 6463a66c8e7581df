#pragma once

#include "app/core/db/backup_restore.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>

namespace quorvel {

constexpr int backupVersion = 1;
inline constexpr const char *backupExtension = "quorvel-backup";

// The header record: "format", "version", "createdAt", "counts" (rows per table), "ideas"
// and "settings" (whether a settings line follows).
nlohmann::ordered_json backupHeader(const std::map<QString, qint64> &counts, qint64 ideas, const QDateTime &createdAt,
                                    bool settings);

// Writes a backup of the database and the settings document to the path, whole or not
// at all (a temporary file beside it is renamed over it at the end). `stopped` is asked
// between rows; a stop raises ExportCancelled. `progress` is told the share of the rows
// written (0–100), from the database's thread. Gives the header written.
QCoro::Task<nlohmann::ordered_json> saveBackupFile(LocalDatabase &database, nlohmann::ordered_json settings,
                                                   QString path, QDateTime createdAt,
                                                   std::function<bool()> stopped = {},
                                                   std::function<void(int percent)> progress = {});

// A backup file read whole and checked.
struct BackupContents
{
    nlohmann::ordered_json header;
    std::optional<nlohmann::ordered_json> settings;
    std::vector<BackupRow> rows;
};

// Reads and checks every line: not a backup of ours (notOurs), of a later version (newer),
// or a line that does not read, a row that is not an object, counts of the header that
// the rows do not meet, settings that do not read (broken) raise BackupFormatException.
BackupContents readBackupBytes(const QByteArray &bytes);
// The same for a file; a file that cannot be read raises FileSystemError.
BackupContents readBackupFile(const QString &path);

} // namespace quorvel
