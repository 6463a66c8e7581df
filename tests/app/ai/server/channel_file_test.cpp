#include "app/ai/server/channel_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<int> s_syncs{0};

} // namespace

// Every file sync of this test program is counted, then done by the C library's own.
extern "C" int fsync(int handle)
{
    ++s_syncs;
    using Sync = int (*)(int);
    static const auto next = reinterpret_cast<Sync>(::dlsym(RTLD_NEXT, "fsync"));
    return next ? next(handle) : 0;
}

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int modeOf(const QString &path)
{
    struct stat info
    {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace

// The channel file is written at every start: whole and private, but without the wait
// for the disk that the files of the user's data take.
TEST(ChannelFile, IsWrittenWholeAndPrivateWithoutWaitingForTheDisk)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString channel = folder.filePath(QString::fromLatin1(quorvel::channelFileName));
    const QString described = folder.filePath(QString::fromLatin1(quorvel::descriptionFileName));

    const int before = s_syncs;
    quorvel::writeChannelFile(channel, 4242, QByteArray("secret"));
    EXPECT_EQ(s_syncs - before, 0) << "the channel file waited for the disk";
    EXPECT_EQ(readAll(channel), R"({"port":4242,"secret":"secret"})");
    EXPECT_EQ(modeOf(channel), 0600);

    quorvel::writeChannelFile(channel, 4343, QByteArray("other"));
    EXPECT_EQ(readAll(channel), R"({"port":4343,"secret":"other"})");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QString::fromLatin1(quorvel::channelFileName)});

    // The other private files keep theirs.
    const int beforeDescription = s_syncs;
    quorvel::writePrivateFile(described, QByteArray("{}"));
    EXPECT_EQ(s_syncs - beforeDescription, 1);
    EXPECT_EQ(readAll(described), "{}");
}
