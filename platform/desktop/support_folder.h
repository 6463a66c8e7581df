#pragma once

#include <QString>

namespace quorvel::desktop {

// The per-user support folder: $QUORVEL_HOME when set and not empty, else the
// application data folder of "Quorvel" (~/.local/share/Quorvel). Absolute, not created.
QString supportFolderPath();

// The support folder, created with its missing parents. Throws DesktopError.
QString ensureSupportFolder();

} // namespace quorvel::desktop
