#include "platform/desktop/support_folder.h"

#include "platform/desktop/desktop_error.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::desktop {

QString supportFolderPath()
{
    const QString home = qEnvironmentVariable("QUORVEL_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(QDir(home).absolutePath());
    // The application data folder of "Quorvel", whatever name the running
    // executable or its QCoreApplication carries.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir::cleanPath(data + QStringLiteral("/Quorvel"));
}

namespace {

// Creates each missing folder of the path, the user's alone whatever the umask;
// folders that exist are left as they are. Gives errno, 0 on success.
int makeOwnerOnlyFolders(const QString &folder)
{
    const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path;
    for (const QString &part : parts) {
        path += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(path);
        struct stat info
        {};
        if (::stat(name.constData(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return ENOTDIR;
            continue;
        }
        if (errno != ENOENT)
            return errno;
        if (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST)
            return errno;
        // mkdir leaves out what the umask names; chmod does not ask it.
        if (::chmod(name.constData(), S_IRWXU) != 0)
            return errno;
    }
    return 0;
}

// Narrows a support folder of the user's that others may read or enter to the user's
// alone; one of another user is left as it is (it cannot be changed, and the action
// server refuses it). Gives errno, 0 on success.
int makeOwnFolderPrivate(const QString &folder)
{
    const QByteArray name = QFile::encodeName(folder);
    struct stat info
    {};
    if (::stat(name.constData(), &info) != 0)
        return errno;
    if (info.st_uid != ::getuid() || (info.st_mode & (S_IRWXG | S_IRWXO)) == 0)
        return 0;
    return ::chmod(name.constData(), S_IRWXU) == 0 ? 0 : errno;
}

} // namespace

QString ensureSupportFolder()
{
    const QString folder = supportFolderPath();
    if (const int error = makeOwnerOnlyFolders(folder))
        throw DesktopError(
            QStringLiteral("Cannot create the support folder %1: %2").arg(folder, systemErrorText(error)), error);
    // Whoever opens it first narrows it, so it is private before anything is written in it.
    if (const int error = makeOwnFolderPrivate(folder))
        throw DesktopError(
            QStringLiteral("Cannot make the support folder %1 private: %2").arg(folder, systemErrorText(error)), error);
    return folder;
}

QString supportFilePath(const QString &name)
{
    return QDir(ensureSupportFolder()).filePath(name);
}

} // namespace quorvel::desktop
