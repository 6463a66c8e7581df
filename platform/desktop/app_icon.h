#pragma once

#include <QIcon>

namespace quorvel::desktop {

// The program's icon (the window, the tray and the notices use it).
QIcon appIcon();

} // namespace quorvel::desktop
