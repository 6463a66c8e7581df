#pragma once
// Reading a backup file: one line of JSON at a time, each line bounded.
#include "app/core/db/backup_row.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

constexpr int backupVersion = 1;
inline constexpr const char *backupExtension = "quorvel-backup";
inline constexpr const char *backupFormatName = "quorvel-backup";
// The table name of the settings line.
inline constexpr const char *backupSettingsTable = "@settings";
// A line of a backup holds one row; a real row is a few KiB, so a longer line is no backup
// of ours and is refused before it is parsed.
inline constexpr qsizetype maxBackupLineBytes = 16 * 1024 * 1024;

// A backup read as a stream: the header when it is made, then one row at a time. Only the
// line in hand is held; each line is bounded in length and in depth. Not a backup of ours
// (notOurs), of a later version (newer), a line that does not read, a row that is not an
// object, or counts of the header that the rows do not meet (broken) raise
// BackupFormatException; a file that cannot be read raises FileSystemError.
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
    // The settings line's record, once it was read (it comes right after the header).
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
