#pragma once

#include "platform/desktop/dbus_image.h"

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>

namespace quorvel::desktop {

class StatusNotifierTray;

// The org.kde.StatusNotifierItem interface of the tray icon's bus object.
class StatusNotifierItemAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category CONSTANT)
    Q_PROPERTY(QString Id READ id CONSTANT)
    Q_PROPERTY(QString Title READ title CONSTANT)
    Q_PROPERTY(QString Status READ status CONSTANT)
    Q_PROPERTY(int WindowId READ windowId CONSTANT)
    Q_PROPERTY(QString IconName READ emptyName CONSTANT)
    Q_PROPERTY(QList<quorvel::desktop::DBusImage> IconPixmap READ iconPixmap CONSTANT)
    Q_PROPERTY(QString OverlayIconName READ emptyName CONSTANT)
    Q_PROPERTY(QList<quorvel::desktop::DBusImage> OverlayIconPixmap READ noImages CONSTANT)
    Q_PROPERTY(QString AttentionIconName READ emptyName CONSTANT)
    Q_PROPERTY(QList<quorvel::desktop::DBusImage> AttentionIconPixmap READ noImages CONSTANT)
    Q_PROPERTY(QString AttentionMovieName READ emptyName CONSTANT)
    Q_PROPERTY(quorvel::desktop::DBusToolTip ToolTip READ toolTip CONSTANT)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu CONSTANT)
    Q_PROPERTY(QDBusObjectPath Menu READ menu CONSTANT)

public:
    explicit StatusNotifierItemAdaptor(StatusNotifierTray *tray);

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return QStringLiteral("quorvel"); }
    QString title() const { return QStringLiteral("Quorvel"); }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString emptyName() const { return {}; }
    QList<DBusImage> iconPixmap() const { return m_icon; }
    QList<DBusImage> noImages() const { return {}; }
    DBusToolTip toolTip() const;
    bool itemIsMenu() const { return false; }
    // No exported menu: the host asks for ours through ContextMenu.
    QDBusObjectPath menu() const { return QDBusObjectPath(QStringLiteral("/NO_DBUSMENU")); }

public slots:
    void Activate(int x, int y);
    void ContextMenu(int x, int y);
    void SecondaryActivate(int x, int y);
    void Scroll(int delta, const QString &orientation);

signals:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString &status);

private:
    StatusNotifierTray *m_tray;
    QList<DBusImage> m_icon;
};

} // namespace quorvel::desktop
