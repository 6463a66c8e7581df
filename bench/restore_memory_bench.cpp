// The peak memory of a restore against the size of its backup: a heavy user's backup of
// about 400 MB (--backup_mb=N for another size) restored through the backup service, as the
// Data section and the console restore it (the copy of before, then the rows in one
// transaction), with the process's peak resident size (VmHWM) read before and after.
// Goal: the peak grows by under 1.5x the file. The files go to a temporary folder.
#include "app/core/db/local_database.h"
#include "app/core/development/heavy_user_seed.h"
#include "app/core/exchange/backup_service.h"
#include "app/core/prefs/preference_store.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"

#include "tests/support/await_task.h"
#include "tests/support/peak_memory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

using namespace quorvel;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int backupMb = 400;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--backup_mb=", 12) == 0)
            backupMb = std::atoi(argv[i] + 12);
    QTemporaryDir home;
    qputenv("QUORVEL_HOME", home.path().toUtf8());

    // A snapshot row of the heavy user takes about 1.8 KB of backup: five markets of a
    // month of searches, as many phrases as the size asks.
    seed::HeavyUserSizes sizes;
    sizes.days = 30;
    sizes.phrases = std::max(10, backupMb * 1000 * 1000 / (1800 * 5 * sizes.days));
    const QString databasePath = home.filePath(QStringLiteral("seed.sqlite"));
    seed::writeHeavyUser(databasePath, sizes);

    NoticeService notices;
    auto preferences = std::make_shared<PreferencesAccess>(
        std::make_shared<PreferenceStore>(PreferenceStore::load(home.filePath(QStringLiteral("preferences.json")))));
    SettingsStore settings(preferences, &notices);
    LocalDatabase database(databasePath);
    database.ensureDatabaseOpen().waitForFinished();
    BackupService backups(database, settings);
    const QString backup = test::awaitTask(backups.save(home.filePath(QStringLiteral("heavy"))));
    const qint64 fileKiB = QFileInfo(backup).size() / 1024;

    test::resetPeakMemory();
    const qint64 idleKiB = test::residentKiB();
    QElapsedTimer clock;
    clock.start();
    const RestoreOutcome outcome = test::awaitTask(backups.restore(backup, true));
    const qint64 growthKiB = test::peakResidentKiB() - idleKiB;
    qint64 rows = 0;
    for (const auto &[table, count] : outcome.restored)
        rows += count;
    std::printf("restore of a %.1f MB backup (%lld rows) in %.1f s: peak growth %.1f MB, %.2fx the file "
                "(goal: under 1.5x)\n",
                fileKiB / 1024.0, qlonglong(rows), clock.elapsed() / 1000.0, growthKiB / 1024.0,
                double(growthKiB) / double(std::max<qint64>(fileKiB, 1)));
    database.closeDatabase().waitForFinished();
    return growthKiB * 2 < fileKiB * 3 ? 0 : 1;
}
