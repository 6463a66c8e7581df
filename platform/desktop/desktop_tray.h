#pragma once

#include "platform/desktop/tray_icon.h"

#include <QDBusConnection>

namespace quorvel::desktop {

class QtSystemTray;
class StatusNotifierTray;

// The tray icon of a Linux desktop: the session bus's StatusNotifierItem when a tray
// watches for items there, else Qt's own system tray. Each add() picks again, so an
// icon follows a tray that came or went. Events of either arrive as this object's.
class DesktopTray : public TrayIcon
{
    Q_OBJECT

public:
    explicit DesktopTray(const QDBusConnection &bus, QObject *parent = nullptr);
    ~DesktopTray() override;

    bool add() override;
    void remove() override;
    bool isShown() const override;
    void showNotice(const QString &title, const QString &text) override;
    void setNoticeAction(const QString &label) override;
    std::optional<int> execMenu(const QList<TrayMenuEntry> &entries) override;

    // The one showing the icon, or none.
    TrayIcon *active() const { return m_active; }
    StatusNotifierTray *statusNotifier() const { return m_statusNotifier; }

private:
    void forward(TrayIcon *tray);

    StatusNotifierTray *m_statusNotifier;
    QtSystemTray *m_qtTray;
    TrayIcon *m_active = nullptr;
};

} // namespace quorvel::desktop
