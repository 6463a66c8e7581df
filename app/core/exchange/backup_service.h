#pragma once

#include "app/core/exchange/backup_file.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>
#include <map>

namespace quorvel {

class SettingsStore;

// What a restore put in place.
struct RestoreOutcome
{
    std::map<QString, qint64> restored; // rows per table
    QHash<QString, int> leftOut; // rows of tables this version does not know
    bool settings = false; // the backup's settings replaced the ones in force
    QString copyOfBefore; // the backup of the data as it was before
};

// Saves and restores the app's whole data and settings.
class BackupService
{
public:
    BackupService(LocalDatabase &database, SettingsStore &settings);

    // The backup file at the path (".quorvel-backup" added when missing); gives the path.
    // `stopped` and `progress` as saveBackupFile takes them.
    QCoro::Task<QString> save(QString path, std::function<bool()> stopped = {},
                              std::function<void(int percent)> progress = {});

    // Reads and checks the whole file first; then saves a copy of the present data in the
    // folder of copies, replaces every table in one transaction and, when asked and the
    // backup has them, the settings. A failure before the replacement leaves all as it was.
    // The services are the caller's to build anew.
    QCoro::Task<RestoreOutcome> restore(QString path, bool withSettings);

    // "Backups" of the support folder.
    static QString copiesFolder();

private:
    LocalDatabase *m_database;
    SettingsStore *m_settings;
};

} // namespace quorvel
