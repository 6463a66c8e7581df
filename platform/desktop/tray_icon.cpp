#include "platform/desktop/tray_icon.h"

#include "platform/desktop/status_notifier_tray.h"

namespace quorvel::desktop {

std::unique_ptr<TrayIcon> createTrayIcon(QObject *parent)
{
    return std::make_unique<StatusNotifierTray>(QDBusConnection::sessionBus(), parent);
}

} // namespace quorvel::desktop
