/*
 * Replaces a file as a whole, so that a reader finds either the old text or the new one. The path
 * is first followed through links to the real file; the text then goes to a temporary file beside
 * it, which is synced and renamed over the target. A failure before the rename removes the
 * temporary file and leaves the target as it was.
 */
#include "app/ai/agent_setup/config_file_write.h"

#include "app/ai/agent_setup/agent_config_errors.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

namespace {

// Ends the walk through links that point at each other: a to b to a gives up after 40 steps.
constexpr int linkLimit = 40;
constexpr mode_t newFileMode = 0600;
constexpr mode_t newFolderMode = 0700;

[[noreturn]] void failWith(const QString &what, const QString &path, int code)
{
    throw AgentFileWriteError(what + QStringLiteral(" ") + path + QStringLiteral(": ") +
                              QString::fromLocal8Bit(std::strerror(code)));
}

// Works from the top down: the recursion stops at the first folder that exists, then each missing
// one is made on the way back. EEXIST is accepted because another process may have made it
// meanwhile.
void makeFolders(const QString &folder)
{
    if (folder.isEmpty() || QFileInfo(folder).isDir())
        return;
    makeFolders(QFileInfo(folder).path());
    if (::mkdir(QFile::encodeName(folder).constData(), newFolderMode) != 0 && errno != EEXIST)
        failWith(QStringLiteral("Cannot make the folder"), folder, errno);
}

// Failures are ignored, since the new file is already in place by then.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

// Without this the rename would replace the user's link by a plain file. A link to a missing file
// gives that missing path, which is then created.
QString resolvedWriteTarget(const QString &path)
{
    QString target = QFileInfo(path).absoluteFilePath();
    for (int step = 0; step < linkLimit; ++step) {
        const QFileInfo info(target);
        if (!info.isSymLink())
            return target;
        // A relative link is read from the link's own folder.
        const QByteArray link = QFile::encodeName(target);
        char buffer[4096];
        // readlink adds no closing zero, so the length it returns sets the end of the name.
        const ssize_t length = ::readlink(link.constData(), buffer, sizeof buffer - 1);
        if (length < 0)
            return target;
        const QString next = QFile::decodeName(QByteArray(buffer, length));
        target = QDir::cleanPath(QDir::isAbsolutePath(next) ? next : QDir(info.path()).filePath(next));
    }
    throw AgentConfigUnreadable(path);
}

void writeFileAtomically(const QString &path, const QByteArray &text, const FileWriteCall &writeCall)
{
    const QString target = resolvedWriteTarget(path);
    const QByteArray targetName = QFile::encodeName(target);
    mode_t mode = newFileMode;
    struct stat status
    {};
    if (::lstat(targetName.constData(), &status) == 0) {
        if (!S_ISREG(status.st_mode))
            throw AgentConfigUnreadable(path);
        // The user made it read-only: it is not Quorvel's to change.
        if ((status.st_mode & S_IWUSR) == 0)
            failWith(QStringLiteral("Cannot write"), target, EACCES);
        mode = status.st_mode & 07777;
    } else if (errno != ENOENT) {
        failWith(QStringLiteral("Cannot read"), target, errno);
    }
    const QString folder = QFileInfo(target).path();
    makeFolders(folder);

    // In the same folder, hence on the same file system, which rename needs.
    const QString temporary = target + QStringLiteral(".quorvel-new");
    const QByteArray temporaryName = QFile::encodeName(temporary);
    // A leftover of an interrupted write goes first; a link there is never followed.
    ::unlink(temporaryName.constData());
    const int fd = ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, newFileMode);
    if (fd < 0)
        failWith(QStringLiteral("Cannot write"), temporary, errno);
    // The caller passes errno as an argument, before close and unlink can change it.
    const auto abandon = [&](const QString &what, int code) {
        ::close(fd);
        ::unlink(temporaryName.constData());
        failWith(what, temporary, code);
    };
    // The umask can take bits away at open, so the exact mode is set here.
    if (::fchmod(fd, mode) != 0)
        abandon(QStringLiteral("Cannot set the mode of"), errno);
    const char *data = text.constData();
    qsizetype left = text.size();
    while (left > 0) {
        // A write may take just a part: of 100 bytes with 60 written, data moves on by 60 and 40
        // are left.
        const ssize_t written = writeCall ? writeCall(fd, data, size_t(left)) : ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            abandon(QStringLiteral("Cannot write"), written < 0 ? errno : EIO);
        data += written;
        left -= written;
    }
    // The data must reach the disk before the name points at it.
    if (::fsync(fd) != 0)
        abandon(QStringLiteral("Cannot write"), errno);
    // abandon is not used here, because it would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temporaryName.constData());
        failWith(QStringLiteral("Cannot write"), temporary, code);
    }
    if (::rename(temporaryName.constData(), targetName.constData()) != 0) {
        const int code = errno;
        ::unlink(temporaryName.constData());
        failWith(QStringLiteral("Cannot replace"), target, code);
    }
    syncFolder(folder);
}

} // namespace quorvel
