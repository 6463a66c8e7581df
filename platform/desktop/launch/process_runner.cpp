/*
 * Joins the PATH of the moment with the install places, the only state kept, and leaves the search
 * itself to the free functions.
 */
#include "platform/desktop/launch/process_runner.h"

#include <QDir>

namespace quorvel::launch {

ProcessRunner::ProcessRunner(QStringList installPlaces) : m_installPlaces(std::move(installPlaces)) {}

QStringList ProcessRunner::userInstallPlaces()
{
    const QDir home = QDir::home();
    return {home.filePath(QStringLiteral(".local/bin")), home.filePath(QStringLiteral("bin"))};
}

QStringList ProcessRunner::searchFolders() const
{
    // The qualifier reaches the free function, which this member's own name would hide.
    return launch::searchFolders(qEnvironmentVariable("PATH"), m_installPlaces);
}

LaunchResult ProcessRunner::resolve(const QString &command, const QString &baseFolder) const
{
    return resolveLaunch(command, baseFolder, searchFolders());
}

} // namespace quorvel::launch
