// The files a backup writes: the owner's alone, whole or not at all with the system's
// reason on a full disk, and a save or restore stopped at once while it still waits.
#include "app/ai/actions/action_registry.h"
#include "app/ai/actions/run_action.h"
#include "app/core/db/local_database.h"
#include "app/core/util/operation_error.h"
#include "app/core/exchange/backup_service.h"
#include "app/core/tasks/cancel_token.h"
#include "app/core/util/failures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>

#include "tests/app/core/backup/backup_home.h"
#include "tests/support/await_task.h"

using namespace quorvel;
using namespace quorvel::test;
using Json = nlohmann::ordered_json;

namespace {

constexpr const char *smallDiskVariable = "QUORVEL_BACKUP_SMALL_DISK";

int modeOf(const QString &path)
{
    struct stat info
    {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// A task started now whose end (or failure) the test can wait for.
template <typename T>
struct Started
{
    bool done = false;
    std::exception_ptr failure;
};

template <typename T>
std::shared_ptr<Started<T>> start(QCoro::Task<T> task)
{
    auto state = std::make_shared<Started<T>>();
    [](QCoro::Task<T> inner, std::shared_ptr<Started<T>> out) -> QCoro::Task<void> {
        try {
            co_await std::move(inner);
        } catch (...) {
            out->failure = std::current_exception();
        }
        out->done = true;
    }(std::move(task), state);
    return state;
}

// The console's "stopped" failure.
bool isStopped(const std::exception_ptr &failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const OperationError &error) {
        return error.kind() == EActionFailure::stopped;
    } catch (...) {
    }
    return false;
}

} // namespace

TEST(BackupFiles, BackupsAndCopiesOfBeforeAreTheOwnersAlone)
{
    const mode_t previous = ::umask(022);
    QTemporaryDir outside;
    BackupHome home(true);
    const Json saved = home.runFileAction(QStringLiteral("backup_save"),
                                          {{"path", outside.filePath(QStringLiteral("mine")).toStdString()}});
    ASSERT_TRUE(saved.contains("path")) << saved.dump();
    const QString backup = QString::fromStdString(saved.at("path").get<std::string>());
    EXPECT_EQ(modeOf(backup), 0600);
    // Saved again over an older file that others could read: the new one is not.
    ASSERT_TRUE(
        QFile::setPermissions(backup, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup));
    home.runFileAction(QStringLiteral("backup_save"), {{"path", backup.toStdString()}});
    EXPECT_EQ(modeOf(backup), 0600);

    const Json restored = home.runFileAction(QStringLiteral("backup_restore"), {{"path", backup.toStdString()}});
    ASSERT_TRUE(restored.contains("copyOfBefore")) << restored.dump();
    const QString copy = QString::fromStdString(restored.at("copyOfBefore").get<std::string>());
    EXPECT_EQ(modeOf(copy), 0600);
    EXPECT_EQ(home.copies(), QStringList{QFileInfo(copy).fileName()});
    ::umask(previous);
}

// The save runs on a disk that is full. The test mounts a small tmpfs of its own: it runs
// its inner half again inside a private mount namespace (unshare), where it may mount.
TEST(BackupFiles, AFullDiskSaysTheSystemsReasonAndLeavesNoFile)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
        GTEST_SKIP() << "unshare (util-linux) is not installed, so no small disk can be mounted";
    QProcess inner;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(smallDiskVariable), QStringLiteral("1"));
    inner.setProcessEnvironment(environment);
    inner.setProcessChannelMode(QProcess::MergedChannels);
    inner.start(QStringLiteral("unshare"),
                {QStringLiteral("-rm"), QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                 QStringLiteral("--gtest_filter=BackupFiles.InsideASmallDisk")});
    ASSERT_TRUE(inner.waitForFinished(120000));
    const QByteArray output = inner.readAll();
    if (output.contains("unshare failed") || output.contains("cannot mount the small disk"))
        GTEST_SKIP() << "this machine lets no test mount a small disk: " << output.left(300).toStdString();
    EXPECT_EQ(inner.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST(BackupFiles, InsideASmallDisk)
{
    if (!qEnvironmentVariableIsSet(smallDiskVariable))
        GTEST_SKIP() << "the inner half of BackupFiles.AFullDiskSaysTheSystemsReasonAndLeavesNoFile";
    QTemporaryDir mountPoint;
    ASSERT_TRUE(mountPoint.isValid());
    if (::mount("tmpfs", QFile::encodeName(mountPoint.path()).constData(), "tmpfs", 0, "size=64k") != 0) {
        std::printf("cannot mount the small disk: %s\n", std::strerror(errno));
        ASSERT_TRUE(false);
    }
    const QString path = QDir(mountPoint.path()).filePath(QStringLiteral("big.quorvel-backup"));
    {
        BackupHome home(true);
        const Json answer = home.runFileAction(QStringLiteral("backup_save"), {{"path", path.toStdString()}});
        EXPECT_EQ(answer.dump(),
                  Json({{"kind", "failed"}, {"message", "No space left on device: " + path.toStdString()}}).dump());
        EXPECT_EQ(QDir(mountPoint.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
    ::umount(QFile::encodeName(mountPoint.path()).constData());
}

// Cancelled while the database's thread is busy with other work (a page's read), a save
// and a restore called by the console end at once; once the thread is free they run nothing.
TEST(BackupFiles, ACancelEndsAQueuedSaveOrRestoreAtOnce)
{
    QTemporaryDir outside;
    BackupHome home(true);
    const QString good = outside.filePath(QStringLiteral("good.quorvel-backup"));
    ASSERT_TRUE(home.runFileAction(QStringLiteral("backup_save"), {{"path", good.toStdString()}}).contains("path"));
    const QByteArray before = home.databaseHash();
    LocalDatabase &database = home.services().resolve<LocalDatabase>();
    const ActionRegistry registry(home.servicesHandle());
    const QString target = outside.filePath(QStringLiteral("queued.quorvel-backup"));
    for (const bool restore : {false, true}) {
        SCOPED_TRACE(restore ? "restore" : "save");
        QSemaphore release;
        QSemaphore holding;
        QFuture<void> held = database.run([&](SqliteSession &) {
            holding.release();
            release.acquire();
        });
        holding.acquire();
        ActionCallContext context;
        const std::shared_ptr<CancelToken> token = context.token;
        const Json args = {{"path", (restore ? good : target).toStdString()}};
        const auto running = start(runAction(
            registry, restore ? QStringLiteral("backup_restore") : QStringLiteral("backup_save"), args, context));
        token->cancel();
        // Ended with the database's thread still held.
        EXPECT_TRUE(spinUntil([&] { return running->done; }, std::chrono::seconds(20)));
        release.release();
        held.waitForFinished();
        ASSERT_TRUE(spinUntil([&] { return running->done; }));
        EXPECT_TRUE(isStopped(running->failure));
        // Once the thread is free, what was called off writes nothing.
        database.run([](SqliteSession &) {}).waitForFinished();
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_EQ(home.copies(), QStringList());
    }
    EXPECT_EQ(home.databaseHash(), before);
}
