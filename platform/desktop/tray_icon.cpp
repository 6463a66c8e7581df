/*
 * Picks the tray icon implementation, one on the session bus, and hands over ownership.
 */
#include "platform/desktop/tray_icon.h"

#include "platform/desktop/desktop_tray.h"

namespace quorvel::desktop {

std::unique_ptr<TrayIcon> createTrayIcon(QObject *parent)
{
    return std::make_unique<DesktopTray>(QDBusConnection::sessionBus(), parent);
}

} // namespace quorvel::desktop
