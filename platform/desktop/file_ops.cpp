#include "platform/desktop/file_ops.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::desktop {

int writeFileAtomically(const QString &path, const QByteArray &data)
{
    QByteArray temporary = QFile::encodeName(path) + ".tmp-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = 0;
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t written = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        done += written;
    }
    if (!error && ::fchmod(fd, 0644) != 0)
        error = errno;
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
        error = errno;
    if (error)
        ::unlink(temporary.constData());
    return error;
}

int replaceSymlink(const QString &target, const QString &link)
{
    const QByteArray linkPath = QFile::encodeName(link);
    const QByteArray temporary = linkPath + ".tmp-link";
    ::unlink(temporary.constData());
    if (::symlink(QFile::encodeName(target).constData(), temporary.constData()) != 0)
        return errno;
    if (::rename(temporary.constData(), linkPath.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return error;
    }
    return 0;
}

int removeIfPresent(const QString &path)
{
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        return errno;
    return 0;
}

bool entryExists(const QString &path, int *error)
{
    struct stat info
    {};
    *error = 0;
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0)
        return true;
    if (errno != ENOENT && errno != ENOTDIR)
        *error = errno;
    return false;
}

int makeFolders(const QString &path)
{
    std::error_code error;
    const std::filesystem::path folder(QFile::encodeName(path).toStdString());
    std::filesystem::create_directories(folder, error);
    if (error)
        return error.value();
    if (!std::filesystem::is_directory(folder, error))
        return error ? error.value() : ENOTDIR;
    return 0;
}

} // namespace quorvel::desktop
