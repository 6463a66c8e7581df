/*
 * Shows the tray icon, its notices and its menu through Qt, passing the icon's clicks on as the
 * base class's signals. The icon is created by the first successful add; until then removing does
 * nothing and notices are dropped.
 */
#include "platform/desktop/qt_system_tray.h"

#include "platform/desktop/app_icon.h"
#include "platform/desktop/freedesktop_notices.h"
#include "platform/desktop/tray_menu.h"

#include <QCursor>
#include <QSystemTrayIcon>

namespace quorvel::desktop {

QtSystemTray::QtSystemTray(QObject *parent) : TrayIcon(parent) {}

QtSystemTray::~QtSystemTray() = default;

bool QtSystemTray::add()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    // Built and connected once: after remove() the hidden icon is shown again, as connecting again
    // would deliver each click twice.
    if (!m_icon) {
        m_icon = new QSystemTrayIcon(appIcon(), this);
        m_icon->setToolTip(QStringLiteral("Quorvel"));
        connect(m_icon, &QSystemTrayIcon::messageClicked, this, &TrayIcon::noticeClicked);
        connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                emit activated();
            else if (reason == QSystemTrayIcon::Context)
                emit contextMenuRequested();
        });
    }
    m_icon->show();
    // Reports the icon's state after the request, not merely that it was made.
    return m_icon->isVisible();
}

void QtSystemTray::remove()
{
    if (m_icon)
        m_icon->hide();
}

bool QtSystemTray::isShown() const
{
    return m_icon && m_icon->isVisible();
}

void QtSystemTray::showNotice(const QString &title, const QString &text)
{
    if (m_icon)
        m_icon->showMessage(cutText(title, FreedesktopNotices::titleLimit),
                            cutText(text, FreedesktopNotices::textLimit), appIcon());
}

std::optional<int> QtSystemTray::execMenu(const QList<TrayMenuEntry> &entries)
{
    // The menu opens at the pointer, wherever the request came from.
    return execTrayMenu(entries, QCursor::pos());
}

} // namespace quorvel::desktop
