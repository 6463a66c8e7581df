#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QMutex>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

namespace quorvel::test {

// A private session bus: a real dbus-daemon of its own for one test.
class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();
    bool isRunning() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    QDBusConnection connect(const QString &name);

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

// The desktop's tray watcher, recording which items announced themselves.
class FakeWatcher : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    bool hostRegistered() const;
    void setHostRegistered(bool value);
    int protocolVersion() const { return 0; }
    QStringList registrations() const;

public slots:
    void RegisterStatusNotifierItem(const QString &service);

signals:
    void StatusNotifierItemRegistered(const QString &service);

private:
    mutable QMutex m_mutex;
    bool m_hostRegistered = true;
    QStringList m_registrations;
};

// The desktop's notification server, recording every Notify.
class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call
    {
        QString appName;
        uint replacesId = 0;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        uint id = 0;
    };

    QList<Call> calls() const;
    void setCapabilities(const QStringList &capabilities);

public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout);
    QStringList GetCapabilities();
    // The user clicks a notice (called from the test's thread).
    void click(uint id, const QString &action);

signals:
    void ActionInvoked(uint id, const QString &actionKey);

private:
    mutable QMutex m_mutex;
    QList<Call> m_calls;
    QStringList m_capabilities{QStringLiteral("actions"), QStringLiteral("body")};
    uint m_nextId = 41;
};

// Both fakes on a connection of their own, served from a thread of their own so the
// code under test may call them blocking from the main thread.
class FakeDesktopPeers
{
public:
    explicit FakeDesktopPeers(PrivateBus &bus);
    ~FakeDesktopPeers();

    bool startWatcher();
    void stopWatcher();
    bool startNotifications();

    QDBusConnection connection() const { return m_connection; }
    FakeWatcher *watcher() const { return m_watcher; }
    FakeNotifications *notifications() const { return m_notifications; }

private:
    QThread m_thread;
    QDBusConnection m_connection;
    FakeWatcher *m_watcher;
    FakeNotifications *m_notifications;
};

} // namespace quorvel::test
