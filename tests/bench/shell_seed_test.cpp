// The start benchmark's database as the app reads it: shell_seed's file, opened by the
// real repository, gives 20 own apps in 5 folders of 4; a second seeding of the same home
// changes nothing.

#include "app/core/db/apps_repository.h"
#include "app/core/db/local_database.h"
#include "app/core/records/app_tree.h"
#include "tests/support/await_task.h"

#include "tests/support/test_support.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Runs the seeding program on the given home and returns its exit code. A failed start, a crash or
// a run over 30 seconds gives -1, which cannot be mistaken for the 0 or 1 the test expects. The
// exit status is checked first because the exit code means nothing after a crash.
int runSeed(const QString &home)
{
    QProcess seed;
    seed.setProcessChannelMode(QProcess::ForwardedChannels);
    seed.start(QStringLiteral(SHELL_SEED), {home});
    if (!seed.waitForFinished(30000))
        return -1;
    return seed.exitStatus() == QProcess::NormalExit ? seed.exitCode() : -1;
}

// Hashes the raw bytes, since the test asks whether the file was touched at all. A file that
// cannot be opened gives an empty array, so a deleted database differs from its earlier digest.
QByteArray digestOf(const QString &file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(in.readAll(), QCryptographicHash::Sha256)
                                        : QByteArray();
}

} // namespace

TEST(ShellSeed, GivesTwentyAppsInFiveFoldersAsTheRepositoryReadsThem)
{
    QTemporaryDir home;
    ASSERT_EQ(runSeed(home.path()), 0);
    const QString file = home.filePath(QLatin1String(LocalDatabase::baseName) + QStringLiteral(".sqlite"));
    EXPECT_EQ(sqliteShellLines(file, QStringLiteral("PRAGMA integrity_check;")), QStringList{QStringLiteral("ok")});

    std::vector<FolderRecord> folders;
    for (const QString &line :
         sqliteShellLines(file, QStringLiteral("SELECT id, name, \"order\", folded FROM d_b_folder_items;"))) {
        // The sqlite3 program separates columns with "|", so a folder name holding that character
        // would give more than 4 cells and stop the test here.
        const QStringList cells = line.split(QLatin1Char('|'));
        ASSERT_EQ(cells.size(), 4) << line.toStdString();
        folders.push_back({cells[0], cells[1], cells[2].toLongLong(), cells[3] == QLatin1String("1")});
    }
    std::vector<TrackedApp> apps;
    {
        // The inner scope destroys the repository and then the database before the file is hashed
        // and seeded again; the loaded apps outlive it.
        LocalDatabase database(file);
        AppsRepository repository(database);
        apps = awaitTask(repository.loadAllApps());
    }

    ASSERT_EQ(folders.size(), 5u);
    ASSERT_EQ(apps.size(), 20u);
    const AppTree tree = fillAppTree(apps, folders);
    for (const auto &folder : tree.folders) {
        SCOPED_TRACE(folder.name.toStdString());
        // A folder without apps yields an empty group here and fails the count of 4.
        const auto group = tree.groups.value(AppGroupKey::ofFolder(folder.id));
        EXPECT_EQ(group.size(), 4u);
        for (const auto &app : group)
            EXPECT_EQ(app.kind, EAppKind::mine);
    }
    EXPECT_TRUE(tree.groups.value(AppGroupKey::ofKind(EAppKind::mine)).empty());

    // A home that already holds a database is refused and left as it was.
    const QByteArray before = digestOf(file);
    // Expects exactly 1, so a crash or timeout, reported as -1, does not pass for a refusal.
    EXPECT_EQ(runSeed(home.path()), 1);
    EXPECT_EQ(digestOf(file), before);
}
