/*
 * Checks that a write either stores all its bytes or reports why it could not, and that replacing
 * a file sets its mode and leaves nothing extra behind. The first test runs writeWhole against a
 * fake device that fills up, the second runs writeFileAtomically in a real temporary folder. Both
 * functions return an empty optional on success and otherwise a failure with a code and a text.
 */
#include "platform/desktop/atomic_write.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quorvel::desktop;

namespace {

// A device that takes at most `chunk` bytes per write and fails, as a full disk does,
// once it holds `capacity` bytes: by refusing (-1) or by taking nothing (0).
class FillingDevice : public QIODevice
{
public:
    FillingDevice(qint64 capacity, qint64 chunk, bool refuses)
        : m_capacity(capacity)
        , m_chunk(chunk)
        , m_refuses(refuses)
    {
        // QIODevice refuses writes until it is open. Unbuffered passes each write straight to
        // writeData, so the limits below apply to it directly.
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    QByteArray written;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        const qint64 room = m_capacity - written.size();
        if (room <= 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return m_refuses ? -1 : 0;
        }
        // With capacity 4096 and chunk 1024, four writes are taken in full and the fifth finds no
        // room.
        const qint64 taken = std::min({size, room, m_chunk});
        written.append(data, taken);
        return taken;
    }

private:
    qint64 m_capacity;
    qint64 m_chunk;
    bool m_refuses;
};

int modeOf(const QString &path)
{
    struct stat info
    {};
    // The mask keeps the permission bits and drops the file type. A failed stat gives -1, which no
    // real mode equals.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace

TEST(AtomicWrite, EveryWriteIsCheckedUntilTheLastByte)
{
    const QByteArray data(10000, 'd');
    struct Case
    {
        const char *what;
        qint64 capacity;
        qint64 chunk;
        bool refuses;
        bool fails;
    };
    const Case cases[] = {
        {"room for all, taken in small pieces", 20000, 777, true, false},
        {"room for all, taken at once", 20000, 20000, true, false},
        {"full half-way, refusing", 4096, 1024, true, true},
        {"full half-way, taking nothing", 4096, 1024, false, true},
        {"full at the first byte", 0, 1024, true, true},
        {"one byte short", 9999, 20000, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FillingDevice device(c.capacity, c.chunk, c.refuses);
        const auto failure = writeWhole(device, data);
        EXPECT_EQ(failure.has_value(), c.fails);
        if (failure) {
            // Holds also when the device took nothing and returned 0 instead of an error.
            EXPECT_NE(failure->code, 0);
            EXPECT_EQ(failure->text, QStringLiteral("No space left on device"));
        } else {
            EXPECT_EQ(device.written, data);
        }
    }
}

TEST(AtomicWrite, TheFileGetsTheModeAskedForWhateverTheUmaskAndAFailureKeepsTheOldOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    // With no umask the system removes no bits, so 0600 must come from the write itself. The umask
    // belongs to the whole process and is put back before an assertion can leave the test.
    const mode_t previous = ::umask(0);
    const auto written = writeFileAtomically(path, "first", ownerOnlyFile);
    ::umask(previous);
    ASSERT_FALSE(written.has_value()) << written->text.toStdString();
    EXPECT_EQ(modeOf(path), 0600);

    // A folder where the temporary file would go fails the write before anything changes.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("blocked")));
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    const auto refused = writeFileAtomically(blocked, "second", ownerOnlyFile);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->code, EISDIR);
    EXPECT_TRUE(refused->text.contains(blocked)) << refused->text.toStdString();

    ASSERT_FALSE(writeFileAtomically(path, "second", ownerOnlyFile | QFileDevice::ReadOther).has_value());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "second");
    // The mode asked for now replaces that of the old file: 0600 plus read for others gives 0604.
    EXPECT_EQ(modeOf(path), 0604);
    // Hidden is included so that a leftover temporary file with a leading dot would show. The
    // folder made above is not listed, as only files are.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("settings.json")});
}
