#pragma once

#include <QString>

namespace quorvel::desktop {

// The per-user support folder: $QUORVEL_HOME when set and not empty, else the
// application data folder of "Quorvel" (~/.local/share/Quorvel). Absolute, not created.
QString supportFolderPath();

// The support folder, created with its missing parents. Every folder made here is the
// user's alone (0700, whatever the umask), and so is the support folder itself when it is
// the user's and was wider: it holds the database, the settings and the action server's
// secret. Parents that exist keep their modes. Throws DesktopError.
QString ensureSupportFolder();

// A file of the support folder, which is created first. Throws DesktopError.
QString supportFilePath(const QString &name);

} // namespace quorvel::desktop
