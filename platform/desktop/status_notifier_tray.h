#pragma once

#include "platform/desktop/tray_icon.h"

#include <QDBusConnection>
#include <QPoint>

class QDBusServiceWatcher;

namespace quorvel::desktop {

class FreedesktopNotices;
class StatusNotifierItemAdaptor;

// The tray icon as a StatusNotifierItem: an object on the session bus that the
// desktop's StatusNotifierWatcher is told about. The host calls Activate on a click
// and ContextMenu on a right click (the item exports no menu of its own, so the host
// asks us to show ours). Notices go through org.freedesktop.Notifications.
class StatusNotifierTray : public TrayIcon
{
    Q_OBJECT

public:
    explicit StatusNotifierTray(const QDBusConnection &bus, QObject *parent = nullptr);
    ~StatusNotifierTray() override;

    bool add() override;
    void remove() override;
    bool isShown() const override { return m_shown; }
    void showNotice(const QString &title, const QString &text) override;
    void setNoticeAction(const QString &label) override;
    std::optional<int> execMenu(const QList<TrayMenuEntry> &entries) override;

    // The bus name the item is registered under while shown.
    QString serviceName() const { return m_serviceName; }

    static inline const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
    static inline const QString itemPath = QStringLiteral("/StatusNotifierItem");

private:
    friend class StatusNotifierItemAdaptor;
    void onActivate(int x, int y);
    void onContextMenu(int x, int y);

    QDBusConnection m_bus;
    QString m_serviceName;
    bool m_shown = false;
    bool m_objectRegistered = false;
    QPoint m_menuPosition;
    bool m_haveMenuPosition = false;
    StatusNotifierItemAdaptor *m_adaptor = nullptr;
    QDBusServiceWatcher *m_watcher = nullptr;
    FreedesktopNotices *m_notices = nullptr;
};

} // namespace quorvel::desktop
