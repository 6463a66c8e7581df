#pragma once

#include "platform/desktop/launch/program_search.h"

#include <QStringList>

namespace quorvel::launch {

// The app's one starter of outside programs: where a bare program name is
// looked for and how a command becomes a launch. The PATH is read at each
// question, so a tool installed while the app runs is found.
class ProcessRunner
{
public:
    explicit ProcessRunner(QStringList installPlaces = userInstallPlaces());

    // Where per-user installers put programs: ~/.local/bin and ~/bin.
    static QStringList userInstallPlaces();

    // The PATH of this moment, then the install places, then the system's folders.
    QStringList searchFolders() const;
    LaunchResult resolve(const QString &command, const QString &baseFolder) const;

private:
    QStringList m_installPlaces;
};

} // namespace quorvel::launch
