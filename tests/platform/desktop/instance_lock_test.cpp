/*
 * Checks the instance lock and the support folder that holds it. Most tests start a probe program
 * with a home folder and commands such as "lock" and "hold", and compare the line it prints,
 * because a second call inside one process succeeds again and only another process can be turned
 * away. The SupportFolder tests call the folder functions directly; they change QUORVEL_HOME for
 * the whole test process and put it back at the end, so code added after the last qputenv sees the
 * earlier value again.
 */
#include "platform/desktop/instance_lock.h"
#include "platform/desktop/support_folder.h"
#include "tests/platform/desktop/probe_process.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace quorvel;
using quorvel::test::ProbeProcess;

namespace {

// Every test gets a new temporary root, removed together with the fixture. home() is only a path
// below it, so a test that needs the folder before the probe runs must make it with mkpath.
class InstanceLockTest : public testing::Test
{
protected:
    QTemporaryDir root;
    QString home() const { return root.filePath(QStringLiteral("home")); }
    QString lockPath() const { return home() + QStringLiteral("/app.lock"); }
};

TEST_F(InstanceLockTest, FirstStartCreatesTheFolderAndAnEmptyLockFile)
{
    // None of the three levels exists yet, so this also covers missing parents.
    const QString nested = root.filePath(QStringLiteral("a/b/Quorvel"));
    EXPECT_EQ(ProbeProcess::run(nested, {QStringLiteral("lock")}), "true");
    EXPECT_TRUE(QFileInfo(nested).isDir());
    const QFileInfo lock(nested + QStringLiteral("/app.lock"));
    EXPECT_TRUE(lock.isFile());
    EXPECT_EQ(lock.size(), 0);
}

TEST_F(InstanceLockTest, SecondProcessGivesWayWhileTheFirstHoldsTheLock)
{
    // With "hold" the probe stays alive after its answer. Reading "true" first guarantees that the
    // lock is taken before the rivals start.
    ProbeProcess first(home(), {QStringLiteral("lock"), QStringLiteral("hold")});
    ASSERT_EQ(first.readLine(), "true");
    EXPECT_EQ(ProbeProcess::run(home(), {QStringLiteral("lock")}), "false");
    // Asking twice shows that a refused attempt does not loosen the holder's lock.
    EXPECT_EQ(ProbeProcess::run(home(), {QStringLiteral("lock")}), "false");
    ASSERT_TRUE(first.finish());
    EXPECT_EQ(ProbeProcess::run(home(), {QStringLiteral("lock")}), "true");
}

TEST_F(InstanceLockTest, ExistingContentIsKept)
{
    ASSERT_TRUE(QDir().mkpath(home()));
    QFile file(lockPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Taking the lock must open the file without truncating it. These bytes would be gone
    // otherwise.
    file.write("left by an older version\n");
    file.close();
    EXPECT_EQ(ProbeProcess::run(home(), {QStringLiteral("lock")}), "true");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "left by an older version\n");
}

TEST_F(InstanceLockTest, LockOfAKilledProcessDoesNotBlock)
{
    ProbeProcess crashed(home(), {QStringLiteral("lock"), QStringLiteral("hold")});
    ASSERT_EQ(crashed.readLine(), "true");
    ::kill(pid_t(crashed.pid()), SIGKILL);
    // Waiting until the process has really ended matters, since the kernel closes its descriptors
    // only then.
    ASSERT_TRUE(crashed.process().waitForFinished(10000));
    // The file outlives the killed process, so its mere presence must not count as a held lock.
    ASSERT_TRUE(QFileInfo::exists(lockPath()));
    EXPECT_EQ(ProbeProcess::run(home(), {QStringLiteral("lock")}), "true");
}

TEST_F(InstanceLockTest, ProgramsStartedByTheHolderDoNotKeepTheLock)
{
    // The probe answers "true", then prints "child " and a process id, and ends while that child
    // runs on.
    ProbeProcess holder(home(), {QStringLiteral("lock"), QStringLiteral("spawn-child")});
    ASSERT_EQ(holder.readLine(), "true");
    const QByteArray childLine = holder.readLine();
    ASSERT_TRUE(childLine.startsWith("child "));
    // Skips the six characters of "child ", so "child 4321" gives 4321. Text that is no number
    // gives 0, and the next check stops there, because kill with 0 would signal the test's own
    // process group.
    const pid_t child = pid_t(childLine.mid(6).toLongLong());
    ASSERT_GT(child, 0);
    ASSERT_TRUE(holder.process().waitForFinished(10000));
    // Signal 0 delivers nothing and only asks whether the process exists. The child has to be
    // there still, or the next result would prove nothing about inherited descriptors.
    ASSERT_EQ(::kill(child, 0), 0) << "the started program should still run";
    EXPECT_EQ(ProbeProcess::run(home(), {QStringLiteral("lock")}), "true");
    ::kill(child, SIGKILL);
}

TEST_F(InstanceLockTest, FolderThatCannotBeMadeIsAnError)
{
    // A plain file stands where a parent folder is needed, so making "file/home" fails with
    // ENOTDIR, which is 20 on Linux. The number is expected both at the start of the line and in
    // the system's text.
    QFile blocker(root.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray line = ProbeProcess::run(root.filePath(QStringLiteral("file/home")), {QStringLiteral("lock")});
    EXPECT_TRUE(line.startsWith("error 20 ")) << line.constData();
    EXPECT_TRUE(line.contains("Not a directory (20)")) << line.constData();
}

// A link in place of app.lock is refused, whether its target exists or not;
// nothing is created or locked at the target.
TEST_F(InstanceLockTest, ALinkedLockFileIsRefused)
{
    ASSERT_TRUE(QDir().mkpath(home()));
    for (const bool targetExists : {false, true}) {
        SCOPED_TRACE(targetExists ? "existing target" : "missing target");
        const QString target = root.filePath(QStringLiteral("elsewhere"));
        QFile::remove(target);
        // Removes the link itself, not what it points to. The link of the first round has to go,
        // as QFile::link does not replace an existing file.
        QFile::remove(lockPath());
        if (targetExists) {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(QFile::link(target, lockPath()));
        const QByteArray line = ProbeProcess::run(home(), {QStringLiteral("lock")});
        // 40 is ELOOP on Linux, the error of an open that refuses to follow a link.
        EXPECT_EQ(line,
                  "error 40 Cannot open " + QFile::encodeName(lockPath()) +
                      ": it is a symbolic link, which the lock does not follow");
        // With a missing target, an open that creates files would have made it through the link;
        // with an existing one, the target must still be there.
        EXPECT_EQ(QFileInfo::exists(target), targetExists);
    }
}

TEST_F(InstanceLockTest, RepeatedCallInOneProcessTakesOneLock)
{
    // Runs inside the test process, because the descriptors counted below are its own.
    quorvel::test::ScopedHome scoped;
    EXPECT_TRUE(desktop::acquireInstanceLock());
    const QString lock = scoped.filePath(QStringLiteral("app.lock"));
    // Counts the open descriptors of this process whose entry in /proc/self/fd points at the lock
    // file.
    auto descriptorsOnLock = [&lock] {
        int count = 0;
        const QDir fds(QStringLiteral("/proc/self/fd"));
        for (const QString &entry : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
            if (QFileInfo(fds.filePath(entry)).symLinkTarget() == lock)
                ++count;
        }
        return count;
    };
    EXPECT_EQ(descriptorsOnLock(), 1);
    EXPECT_TRUE(desktop::acquireInstanceLock());
    // Still one: the second call succeeds without opening the file again.
    EXPECT_EQ(descriptorsOnLock(), 1);
    // Another process sees it held.
    EXPECT_EQ(ProbeProcess::run(scoped.path(), {QStringLiteral("lock")}), "false");
}

TEST(SupportFolder, HomeVariableWinsAndIsMadeAbsolute)
{
    quorvel::test::ScopedHome scoped;
    EXPECT_EQ(desktop::supportFolderPath(), QDir::cleanPath(scoped.path()));
    const QByteArray saved = qgetenv("QUORVEL_HOME");
    // A relative value is resolved against the current folder of the process.
    qputenv("QUORVEL_HOME", "relative/home");
    EXPECT_EQ(desktop::supportFolderPath(), QDir::cleanPath(QDir::current().absoluteFilePath("relative/home")));
    qunsetenv("QUORVEL_HOME");
    EXPECT_TRUE(desktop::supportFolderPath().endsWith(QStringLiteral("/Quorvel")));
    EXPECT_TRUE(QDir::isAbsolutePath(desktop::supportFolderPath()));
    qputenv("QUORVEL_HOME", saved);
}

TEST(SupportFolder, EnsureCreatesMissingParents)
{
    QTemporaryDir root;
    const QByteArray saved = qgetenv("QUORVEL_HOME");
    const QString target = root.filePath(QStringLiteral("x/y/z"));
    qputenv("QUORVEL_HOME", target.toUtf8());
    EXPECT_EQ(desktop::ensureSupportFolder(), target);
    EXPECT_TRUE(QFileInfo(target).isDir());
    // Masks off the file type and keeps the permission bits: a folder with st_mode 040700 gives
    // 0700.
    auto modeOf = [](const QString &path) {
        struct stat info
        {};
        ::stat(QFile::encodeName(path).constData(), &info);
        return info.st_mode & 07777;
    };
    EXPECT_EQ(modeOf(target), 0700u) << "a new support folder is the user's alone";

    // A parent that is already there keeps the mode its owner gave it; a support folder
    // that is already there and wider is narrowed when it is first opened.
    const QString parent = root.filePath(QStringLiteral("existing"));
    const QString existing = parent + QStringLiteral("/home");
    ASSERT_TRUE(QDir().mkpath(existing));
    ::chmod(QFile::encodeName(parent).constData(), 0751);
    // Open to group and others, to the group alone, and to others alone: each has to end as 0700,
    // while the parent keeps its 0751.
    for (const mode_t wide : {0755, 0750, 0701}) {
        ::chmod(QFile::encodeName(existing).constData(), wide);
        qputenv("QUORVEL_HOME", existing.toUtf8());
        EXPECT_EQ(desktop::ensureSupportFolder(), existing);
        EXPECT_EQ(modeOf(existing), 0700u) << "from " << std::oct << wide;
        EXPECT_EQ(modeOf(parent), 0751u);
    }
    qputenv("QUORVEL_HOME", saved);
}

} // namespace
