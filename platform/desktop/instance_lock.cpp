#include "platform/desktop/instance_lock.h"

#include "platform/desktop/desktop_error.h"
#include "platform/desktop/support_folder.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace quorvel::desktop {

namespace {

// The descriptor holding the lock; never closed, so the lock lasts as long as the
// process does.
int g_lockFd = -1;

bool tryLockFile(const char *path, int *fd)
{
    // Append mode creates a missing file and keeps an existing one's content.
    // Close-on-exec: a program we start must not keep the lock after we end.
    // No following of links: a link planted in the folder would make us create
    // or lock a file elsewhere.
    int handle = -1;
    do {
        handle = ::open(path, O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (handle < 0 && errno == EINTR);
    if (handle < 0) {
        const int code = errno;
        if (code == ELOOP)
            throw DesktopError(QStringLiteral("Cannot open %1: it is a symbolic link, which the lock does not follow")
                                   .arg(QFile::decodeName(path)),
                               code);
        throw DesktopError(QStringLiteral("Cannot open %1: %2").arg(QFile::decodeName(path), systemErrorText(code)),
                           code);
    }
    int result = 0;
    do {
        result = ::flock(handle, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        *fd = handle;
        return true;
    }
    const int code = errno;
    ::close(handle);
    if (code == EWOULDBLOCK)
        return false;
    throw DesktopError(QStringLiteral("Cannot lock %1: %2").arg(QFile::decodeName(path), systemErrorText(code)), code);
}

} // namespace

bool acquireInstanceLock()
{
    if (g_lockFd >= 0)
        return true;
    const QString folder = ensureSupportFolder();
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/app.lock"));
    return tryLockFile(path.constData(), &g_lockFd);
}

} // namespace quorvel::desktop
