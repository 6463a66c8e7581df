#pragma once

#include "platform/desktop/tray_icon.h"

class QSystemTrayIcon;

namespace quorvel::desktop {

// The tray icon through Qt's own system tray, for desktops whose tray is not
// reached over the session bus (the older X11 tray protocol). Qt re-docks the icon
// by itself when such a tray restarts.
class QtSystemTray : public TrayIcon
{
    Q_OBJECT

public:
    explicit QtSystemTray(QObject *parent = nullptr);
    ~QtSystemTray() override;

    bool add() override;
    void remove() override;
    bool isShown() const override;
    void showNotice(const QString &title, const QString &text) override;
    std::optional<int> execMenu(const QList<TrayMenuEntry> &entries) override;

private:
    QSystemTrayIcon *m_icon = nullptr;
};

} // namespace quorvel::desktop
