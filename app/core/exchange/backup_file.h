#pragma once

#include "app/core/db/backup_restore.h"
#include "app/core/exchange/backup_reader.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>

namespace quorvel {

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

} // namespace quorvel
