// A restore killed (SIGKILL) at any point of its run: the old data stays whole, the file
// passes SQLite's integrity check, and the next start leaves no copy of before behind.
#include "app/ai/actions/action_registry.h"
#include "app/ai/actions/run_action.h"
#include "app/core/db/local_database.h"
#include "app/core/exchange/backup_service.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

#include "tests/app/core/backup/backup_home.h"
#include "tests/support/await_task.h"

using namespace quorvel;
using namespace quorvel::test;
using Json = nlohmann::ordered_json;

namespace {

constexpr const char *childVariable = "QUORVEL_KILLED_RESTORE";

struct Check
{
    QString integrity;
    qint64 snapshots = 0;
};

Check checkOf(ServiceContainer &services)
{
    return services.resolve<LocalDatabase>()
        .run([](SqliteSession &s) {
            Check check;
            check.integrity = std::get<QString>(s.query(QStringLiteral("PRAGMA integrity_check")).rows.at(0).at(0));
            check.snapshots =
                std::get<qint64>(s.query(QStringLiteral("SELECT COUNT(*) FROM d_b_snapshot_items")).rows.at(0).at(0));
            return check;
        })
        .result();
}

} // namespace

TEST(KilledRestore, TheOldDataStaysWholeAndNoCopyIsLeft)
{
    QTemporaryDir outside;
    // The backup holds more than the home: a restore that ended shows in the counts.
    QString backup;
    {
        BackupHome bigger(true, 200);
        const Json saved = bigger.runFileAction(QStringLiteral("backup_save"),
                                                {{"path", outside.filePath(QStringLiteral("big")).toStdString()}});
        ASSERT_TRUE(saved.contains("path")) << saved.dump();
        backup = QString::fromStdString(saved.at("path").get<std::string>());
    }
    BackupHome home(true, 20);
    const Check old = checkOf(home.services());
    ASSERT_EQ(old.integrity, "ok");
    home.stop();

    bool ended = false;
    int kills = 0;
    int killsAfterTheCopy = 0;
    // The kill comes ever later, from before the restore's first step to past its end: finely
    // at first, as a fast machine restores this small home in a few tens of milliseconds.
    for (int delay = 0; !ended && delay < 60000; delay = delay < 20 ? delay + 2 : delay * 3 / 2) {
        SCOPED_TRACE("killed after " + std::to_string(delay) + " ms");
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(childVariable), backup);
        environment.insert(QStringLiteral("QUORVEL_HOME"), home.home.path());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=KilledRestore.InsideTheChild")});
        ASSERT_TRUE(child.waitForStarted());
        // The restore starts once the child's services are up.
        QByteArray output;
        while (!output.contains("restoring\n") && child.state() == QProcess::Running) {
            child.waitForReadyRead(1000);
            output += child.readAll();
        }
        ASSERT_TRUE(output.contains("restoring\n")) << output.toStdString();
        QThread::msleep(delay);
        if (child.state() == QProcess::Running) {
            child.kill();
            ++kills;
        }
        child.waitForFinished();
        output += child.readAll();
        ended = output.contains("restored\n");
        if (!ended && !QDir(BackupService::copiesFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty())
            ++killsAfterTheCopy;

        // The next start.
        home.restart();
        const Check after = checkOf(home.services());
        EXPECT_EQ(after.integrity, "ok");
        if (ended) {
            EXPECT_GT(after.snapshots, old.snapshots);
        } else {
            EXPECT_EQ(after.snapshots, old.snapshots);
            // A restore killed before its end leaves no copy of before after the next start.
            EXPECT_EQ(home.copies(), QStringList());
        }
        home.stop();
    }
    EXPECT_TRUE(ended) << "the restore never ended";
    EXPECT_GT(kills, 3);
    // Some kills came once the copy of before was begun: the start removed what they left.
    EXPECT_GT(killsAfterTheCopy, 0);
}

TEST(KilledRestore, InsideTheChild)
{
    const QString backup = qEnvironmentVariable(childVariable);
    if (backup.isEmpty())
        GTEST_SKIP() << "the child of KilledRestore.TheOldDataStaysWholeAndNoCopyIsLeft";
    std::shared_ptr<ServiceContainer> services = startBackupServices();
    std::printf("restoring\n");
    std::fflush(stdout);
    const ActionRegistry registry(services);
    awaitTask(
        runAction(registry, QStringLiteral("backup_restore"), {{"path", backup.toStdString()}}, ActionCallContext{}));
    std::printf("restored\n");
    std::fflush(stdout);
    // The restore built the services anew.
    if (const std::shared_ptr<ServiceContainer> rebuilt = currentServices().value())
        awaitTask(rebuilt->disposeAll());
}
