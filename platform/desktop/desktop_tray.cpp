/*
 * Puts one tray icon in front of two backends and routes calls to the one in use. The constructor
 * makes both and relays their signals, add() picks a backend and records it in m_active, and
 * remove() clears both. While m_active is null, notices and menus go to the status notifier
 * backend.
 */
#include "platform/desktop/desktop_tray.h"

#include "platform/desktop/qt_system_tray.h"
#include "platform/desktop/status_notifier_tray.h"

namespace quorvel::desktop {

DesktopTray::DesktopTray(const QDBusConnection &bus, QObject *parent)
    : TrayIcon(parent)
    , m_statusNotifier(new StatusNotifierTray(bus, this))
    , m_qtTray(new QtSystemTray(this))
{
    forward(m_statusNotifier);
    forward(m_qtTray);
}

DesktopTray::~DesktopTray() = default;

void DesktopTray::forward(TrayIcon *tray)
{
    connect(tray, &TrayIcon::activated, this, &TrayIcon::activated);
    connect(tray, &TrayIcon::contextMenuRequested, this, &TrayIcon::contextMenuRequested);
    connect(tray, &TrayIcon::noticeClicked, this, &TrayIcon::noticeClicked);
    connect(tray, &TrayIcon::hostRestarted, this, &TrayIcon::hostRestarted);
}

bool DesktopTray::add()
{
    if (m_statusNotifier->add()) {
        // An earlier add() may have put the icon in Qt's tray; taking it down here keeps two icons
        // from showing at once.
        m_qtTray->remove();
        m_active = m_statusNotifier;
        return true;
    }
    if (m_qtTray->add()) {
        m_active = m_qtTray;
        return true;
    }
    m_active = nullptr;
    return false;
}

void DesktopTray::remove()
{
    m_statusNotifier->remove();
    m_qtTray->remove();
    m_active = nullptr;
}

bool DesktopTray::isShown() const
{
    return m_active && m_active->isShown();
}

void DesktopTray::setNoticeAction(const QString &label)
{
    // Set even while Qt's tray is active, because this backend takes the notices whenever m_active
    // is null.
    m_statusNotifier->setNoticeAction(label);
    if (m_active && m_active != m_statusNotifier)
        m_active->setNoticeAction(label);
}

void DesktopTray::showNotice(const QString &title, const QString &text)
{
    // Without an icon the desktop's notification server still shows notices.
    TrayIcon *target = m_active ? m_active : static_cast<TrayIcon *>(m_statusNotifier);
    target->showNotice(title, text);
}

std::optional<int> DesktopTray::execMenu(const QList<TrayMenuEntry> &entries)
{
    TrayIcon *target = m_active ? m_active : static_cast<TrayIcon *>(m_statusNotifier);
    return target->execMenu(entries);
}

} // namespace quorvel::desktop
