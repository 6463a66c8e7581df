// Saves on a disk that is full. The test mounts a small tmpfs of its own: it runs its
// inner half again inside a private mount namespace (unshare), where it may mount.

#include "app/core/prefs/preference_store.h"
#include "tests/support/await_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/mount.h>

using namespace quorvel;
using quorvel::test::awaitTask;

namespace {

// Set by the outer test for the process it starts; its presence tells the inner test that it may
// mount.
constexpr const char *insideVariable = "QUORVEL_SMALL_DISK";

// An unreadable file gives a marker text instead of empty bytes, so a missing file is not mistaken
// for an empty one.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Fills the disk of the folder to its last byte.
void fillDisk(const QString &folder)
{
    QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
    // Unbuffered, so a write reports the full disk right away instead of accepting bytes that only
    // fail later.
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(512, 'f');
    while (filler.write(block) > 0) {
    }
    // The block loop can stop with less than 512 bytes still free; single bytes use up that rest.
    while (filler.write(block.left(1)) > 0) {
    }
}

} // namespace

TEST(SmallDisk, SavesOnAFullDiskFailAndKeepTheOldFiles)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
        GTEST_SKIP() << "unshare (util-linux) is not installed, so no small disk can be mounted";
    QProcess inner;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(insideVariable), QStringLiteral("1"));
    inner.setProcessEnvironment(environment);
    // Merges the error output into the normal output, since the texts searched for below can come
    // from unshare or from the inner test.
    inner.setProcessChannelMode(QProcess::MergedChannels);
    // The options map the current user to root in a new user namespace and give the process its
    // own mount namespace, so the mount needs no real root rights and stays out of the rest of the
    // system.
    inner.start(QStringLiteral("unshare"),
                {QStringLiteral("-rm"), QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                 QStringLiteral("--gtest_filter=SmallDisk.Inside*")});
    ASSERT_TRUE(inner.waitForFinished(60000));
    const QByteArray output = inner.readAll();
    if (output.contains("unshare failed") || output.contains("cannot mount the small disk"))
        GTEST_SKIP() << "this machine lets no test mount a small disk: " << output.left(300).toStdString();
    EXPECT_EQ(inner.exitCode(), 0) << output.toStdString();
    // The exit code alone is not enough: a run in which the inner test was skipped also exits with
    // 0, but reports 0 tests passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST(SmallDisk, InsideTheMountedDisk)
{
    if (!qEnvironmentVariableIsSet(insideVariable))
        GTEST_SKIP() << "the inner half of SmallDisk.SavesOnAFullDiskFailAndKeepTheOldFiles";
    QTemporaryDir mountPoint;
    ASSERT_TRUE(mountPoint.isValid());
    if (::mount("tmpfs", QFile::encodeName(mountPoint.path()).constData(), "tmpfs", 0, "size=64k") != 0) {
        // The outer test looks for this text and turns the failure into a skip, so the wording
        // must match there.
        std::printf("cannot mount the small disk: %s\n", std::strerror(errno));
        ASSERT_TRUE(false);
    }
    const QString folder = mountPoint.path();
    const QString preferences = QDir(folder).filePath(QStringLiteral("preferences.json"));
    PreferenceStore store(preferences);
    // Both files are written while there is still room, so the later saves have old contents to
    // lose.
    ASSERT_TRUE(store.setText(QStringLiteral("sidebar"), QStringLiteral("old")));
    const QByteArray oldSettings = "{\"themeMode\":\"light\"}";
    awaitTask(store.writeDocument(QString::fromLatin1(PreferenceStore::settingsKey), oldSettings));
    const QByteArray oldPreferences = bytesOf(preferences);
    const QString settings = store.documentPath(QString::fromLatin1(PreferenceStore::settingsKey));

    fillDisk(folder);
    // Writes small enough to sit in a write buffer until the file is closed.
    EXPECT_FALSE(store.setText(QStringLiteral("sidebar"), QString(3000, u'n'))) << "a write on a full disk succeeded";
    EXPECT_FALSE(store.errorString().isEmpty());
    // The value in memory must not run ahead of the file: after the failed save the store still
    // answers "old".
    EXPECT_EQ(store.textValue(QStringLiteral("sidebar")), QStringLiteral("old"));
    EXPECT_EQ(bytesOf(preferences), oldPreferences);

    // A document write reports its failure by throwing, where setText returns false and keeps an
    // error text.
    EXPECT_THROW(awaitTask(store.writeDocument(QString::fromLatin1(PreferenceStore::settingsKey),
                                               "{\"themeMode\":\"dark\",\"pad\":\"" + QByteArray(3000, 'p') + "\"}")),
                 PreferenceError);
    EXPECT_EQ(bytesOf(settings), oldSettings);
    // Asks the store as well as the disk, since the two could disagree after a failed write.
    EXPECT_EQ(store.document(QString::fromLatin1(PreferenceStore::settingsKey)).bytes, oldSettings);
    // Nothing half-written is left beside them.
    EXPECT_EQ(
        QDir(folder).entryList(QDir::Files | QDir::Hidden),
        (QStringList{QStringLiteral("filler"), QStringLiteral("preferences.json"), QStringLiteral("settings.json")}));
    ::umount(QFile::encodeName(folder).constData());
}
