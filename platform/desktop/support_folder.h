#pragma once

#include <QString>

namespace quorvel::desktop {

// The per-user support folder: $QUORVEL_HOME when set and not empty, else the
// application data folder of "Quorvel" (~/.local/share/Quorvel). Absolute, not created.
QString supportFolderPath();

// The support folder, created with its missing parents. A folder made here is the
// user's alone (it holds the database and the action server's secret).
// Throws DesktopError.
QString ensureSupportFolder();

} // namespace quorvel::desktop
