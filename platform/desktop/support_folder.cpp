#include "platform/desktop/support_folder.h"

#include "platform/desktop/desktop_error.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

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

QString ensureSupportFolder()
{
    const QString folder = supportFolderPath();
    std::error_code error;
    const std::filesystem::path path(QFile::encodeName(folder).toStdString());
    const bool created = std::filesystem::create_directories(path, error);
    if (created && !error)
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                     error);
    if (!error && !std::filesystem::is_directory(path, error) && !error)
        error = std::make_error_code(std::errc::not_a_directory);
    if (error)
        throw DesktopError(
            QStringLiteral("Cannot create the support folder %1: %2").arg(folder, systemErrorText(error.value())),
            error.value());
    return folder;
}

} // namespace quorvel::desktop
