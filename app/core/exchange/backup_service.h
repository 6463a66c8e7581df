#pragma once

#include "app/core/exchange/backup_file.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>
#include <map>
#include <memory>

namespace quorvel {

class CancelToken;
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
    // A cancel while the save still waits for the database ends it at once, a later one at
    // the next rows; either raises ExportCancelled and leaves no file. `progress` as
    // saveBackupFile takes it.
    QCoro::Task<QString> save(QString path, std::shared_ptr<CancelToken> cancel = {},
                              std::function<void(int percent)> progress = {});

    // Reads and checks the file's header; saves a copy of the present data in the folder
    // of copies; then, in one transaction, replaces every table with the rows read from
    // the file as a stream and, when asked and the backup has them, the settings. Any
    // failure (a line that does not read, a cancel) rolls it all back and removes the copy
    // of before. The services are the caller's to build anew.
    QCoro::Task<RestoreOutcome> restore(QString path, bool withSettings, std::shared_ptr<CancelToken> cancel = {});

    // "Backups" of the support folder.
    static QString copiesFolder();
    // Removes the copies of before of restores that never ended (the app was killed in
    // the middle): their data is still the database's. Run at the start and before a restore.
    static void removeUnfinishedCopies();

private:
    LocalDatabase *m_database;
    SettingsStore *m_settings;
};

} // namespace quorvel
