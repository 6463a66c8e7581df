/*
 * Runs a dbus-daemon for one test and serves a fake tray watcher and a fake notification server on
 * it. The daemon prints its address, which PrivateBus keeps and uses for each connection it opens.
 * FakeDesktopPeers puts both fakes in one thread; bus calls run there while the test reads the
 * records from its own thread, so each fake guards its data with a mutex. Registering, emitting
 * and deleting are handed over to that thread.
 */
#include "tests/platform/desktop/fake_desktop_bus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QMetaObject>
#include <QMutexLocker>

namespace quorvel::test {

// On failure the address stays empty, which is what isRunning() tests. With --nofork the daemon
// remains the direct child of m_daemon, so the destructor can stop it.
PrivateBus::PrivateBus()
{
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(10000))
        return;
    // Output may arrive in pieces, so this waits for a whole line and never takes half an address.
    while (!m_daemon.canReadLine()) {
        if (!m_daemon.waitForReadyRead(10000))
            return;
    }
    m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
}

// Connections are closed before their daemon goes. It gets 5 seconds to end by itself and is then
// killed; the waits keep QProcess from being destroyed with a running child.
PrivateBus::~PrivateBus()
{
    for (const QString &name : std::as_const(m_names))
        QDBusConnection::disconnectFromBus(name);
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(5000)) {
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
}

// QtDBus keeps connections by name for the whole process, and a name already in use gives back the
// existing connection. Peers that should be separate need different names.
QDBusConnection PrivateBus::connect(const QString &name)
{
    m_names.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

bool FakeWatcher::hostRegistered() const
{
    QMutexLocker lock(&m_mutex);
    return m_hostRegistered;
}

void FakeWatcher::setHostRegistered(bool value)
{
    QMutexLocker lock(&m_mutex);
    m_hostRegistered = value;
}

QStringList FakeWatcher::registrations() const
{
    QMutexLocker lock(&m_mutex);
    return m_registrations;
}

void FakeWatcher::RegisterStatusNotifierItem(const QString &service)
{
    {
        // The inner scope frees the mutex before the signal goes out. It is not recursive, so a
        // directly connected slot that called registrations() would otherwise deadlock.
        QMutexLocker lock(&m_mutex);
        // Who sent it, and what it named: a real watcher keeps both.
        m_registrations.append(service + QLatin1Char('@') + message().service());
    }
    emit StatusNotifierItemRegistered(service);
}

QList<FakeNotifications::Call> FakeNotifications::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

void FakeNotifications::setCapabilities(const QStringList &capabilities)
{
    QMutexLocker lock(&m_mutex);
    m_capabilities = capabilities;
}

uint FakeNotifications::Notify(const QString &appName, uint replacesId, const QString &, const QString &summary,
                               const QString &body, const QStringList &actions, const QVariantMap &hints, int)
{
    QMutexLocker lock(&m_mutex);
    Call call{appName, replacesId, summary, body, actions, hints, 0};
    // A replacing notice keeps its id and uses up no new one: two new notices get 41 and 42,
    // replacing 41 returns 41, and the next new one is 43.
    call.id = replacesId != 0 ? replacesId : m_nextId++;
    m_calls.append(call);
    return call.id;
}

QStringList FakeNotifications::GetCapabilities()
{
    QMutexLocker lock(&m_mutex);
    return m_capabilities;
}

void FakeNotifications::click(uint id, const QString &action)
{
    // Queued, so the signal is emitted in the fake's own thread and click() returns before that
    // happens.
    QMetaObject::invokeMethod(
        this, [this, id, action] { emit ActionInvoked(id, action); }, Qt::QueuedConnection);
}

FakeDesktopPeers::FakeDesktopPeers(PrivateBus &bus)
    : m_connection(bus.connect(QStringLiteral("quorvel-test-peers")))
    , m_watcher(new FakeWatcher)
    , m_notifications(new FakeNotifications)
{
    // Moved before the thread starts and without a parent, since QObject refuses to move a child.
    m_watcher->moveToThread(&m_thread);
    m_notifications->moveToThread(&m_thread);
    m_thread.start();
}

FakeDesktopPeers::~FakeDesktopPeers()
{
    // Blocks until both paths are gone, so no new bus call can reach the fakes while they are
    // deleted. Calling this from m_thread itself would deadlock.
    QMetaObject::invokeMethod(
        m_watcher,
        [connection = m_connection]() mutable {
            connection.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
            connection.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        },
        Qt::BlockingQueuedConnection);
    // Deleted where they live, so their last signals are emitted in their thread.
    QMetaObject::invokeMethod(
        m_watcher, [this] { delete m_notifications; }, Qt::BlockingQueuedConnection);
    // The watcher was the context for the calls above, so it goes last. A deferred delete still
    // pending when the thread finishes is carried out then.
    m_watcher->deleteLater();
    m_thread.quit();
    m_thread.wait();
}

namespace {

// Registers `object` from its own thread, which is where QtDBus wants it done.
void registerInItsThread(QDBusConnection connection, const QString &path, QObject *object,
                         QDBusConnection::RegisterOptions options)
{
    QMetaObject::invokeMethod(
        object, [=]() mutable { connection.registerObject(path, object, options); }, Qt::BlockingQueuedConnection);
}

} // namespace

bool FakeDesktopPeers::startWatcher()
{
    const auto options =
        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals | QDBusConnection::ExportAllProperties;
    // The object comes before the name, so whoever sees the service appear can call it at once.
    registerInItsThread(m_connection, QStringLiteral("/StatusNotifierWatcher"), m_watcher, options);
    return m_connection.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
}

void FakeDesktopPeers::stopWatcher()
{
    // Gives up only the name. The object stays at its path, and startWatcher() can claim the name
    // again.
    m_connection.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
}

bool FakeDesktopPeers::startNotifications()
{
    const auto options = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals;
    registerInItsThread(m_connection, QStringLiteral("/org/freedesktop/Notifications"), m_notifications, options);
    return m_connection.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

} // namespace quorvel::test
