/*
 * Wraps a few file system calls so that a failure comes back as an errno value. Paths go through
 * QFile::encodeName first, since the system calls take bytes and not QString.
 */
#include "platform/desktop/file_ops.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::desktop {

int replaceSymlink(const QString &target, const QString &link)
{
    const QByteArray linkPath = QFile::encodeName(link);
    // The temporary link sits beside the final one, so rename stays within one file system and
    // swaps it in a single step, with no moment when the link is missing.
    const QByteArray temporary = linkPath + ".tmp-link";
    ::unlink(temporary.constData());
    if (::symlink(QFile::encodeName(target).constData(), temporary.constData()) != 0)
        return errno;
    if (::rename(temporary.constData(), linkPath.constData()) != 0) {
        // Saved first, as the unlink below may overwrite errno.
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
    // ENOTDIR means a parent is a plain file, so nothing can exist at the path.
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
