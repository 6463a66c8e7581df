#pragma once

#include "app/core/db/backup_restore.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QIODevice>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quorvel {

constexpr int backupVersion = 1;
inline constexpr const char *backupExtension = "quorvel-backup";
// A line of a backup holds one row; a real row is a few KiB, so a longer line is no backup
// of ours and is refused before it is parsed.
inline constexpr qsizetype maxBackupLineBytes = 16 * 1024 * 1024;

// The header record: "format", "version", "createdAt", "counts" (rows per table), "ideas"
// and "settings" (whether a settings line follows).
nlohmann::ordered_json backupHeader(const std::map<QString, qint64> &counts, qint64 ideas, const QDateTime &createdAt,
                                    bool settings);

// Writes a backup of the database and the settings document to the path, whole or not
// at all (a temporary file beside it is renamed over it at the end), readable by the
// owner alone. `stopped` is asked first and between rows; a stop raises ExportCancelled.
// `progress` is told the share of the rows written (0–100), from the database's thread.
// Gives the header written.
QFuture<nlohmann::ordered_json> saveBackupFile(LocalDatabase &database, nlohmann::ordered_json settings, QString path,
                                               QDateTime createdAt, std::function<bool()> stopped = {},
                                               std::function<void(int percent)> progress = {});

// A backup read as a stream: the header when it is made, then one row at a time. Only the
// line in hand is held; each line is bounded in length and in depth. Not a backup of ours
// (notOurs), of a later version (newer), a line that does not read, a row that is not an
// object, settings that do not read, or counts of the header that the rows do not meet
// (broken) raise BackupFormatException; a file that cannot be read raises FileSystemError.
class BackupReader
{
public:
    // Reads and checks the header line of the file.
    explicit BackupReader(const QString &path);
    // The same over bytes already in memory.
    explicit BackupReader(const QByteArray &bytes);
    ~BackupReader();

    const nlohmann::ordered_json &header() const { return m_header; }
    // The next row, the settings line passed over and kept; none at the end, once the
    // rows are checked against the header's counts.
    std::optional<BackupRow> next();
    // The settings line, once it was read (it comes right after the header).
    std::optional<nlohmann::ordered_json> takeSettings() { return std::exchange(m_settings, std::nullopt); }

private:
    void readHeader();
    std::optional<QByteArray> nextLine();
    void checkEnd() const;
    void checkSettings() const;

    std::unique_ptr<QIODevice> m_device;
    QString m_path;
    nlohmann::ordered_json m_header;
    std::optional<nlohmann::ordered_json> m_settings;
    bool m_settingsSeen = false;
    std::map<std::string, qint64> m_seen;
};

// A backup file read whole and checked, for a file known to be small.
struct BackupContents
{
    nlohmann::ordered_json header;
    std::optional<nlohmann::ordered_json> settings;
    std::vector<BackupRow> rows;
};

// Every line read and checked as BackupReader does, the rows kept.
BackupContents readBackupBytes(const QByteArray &bytes);
BackupContents readBackupFile(const QString &path);
// The header line alone, checked (notOurs, newer, broken as BackupReader raises them).
nlohmann::ordered_json readBackupHeader(const QString &path);

} // namespace quorvel
