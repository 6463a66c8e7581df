/*
 * Plays the desktop's Settings portal from a table of values that the test fills. Questions arrive
 * in the portal's own thread and all go through answer(), which records them and replies at once,
 * after a delay or with an error. FakePortalPeer owns that thread and the connection, and
 * publishes the portal in start(). The mutex covers the table, the delay and the record, which the
 * test uses from its own thread.
 */
#include "tests/platform/desktop/fake_settings_portal.h"

#include <QDBusConnection>
#include <QMetaObject>
#include <QMutexLocker>
#include <QTimer>

namespace quorvel::test {

namespace {

// The line break keeps the two parts apart: without it "a" with "bc" and "ab" with "c" would share
// one entry.
QString keyOf(const QString &nameSpace, const QString &key)
{
    return nameSpace + QLatin1Char('\n') + key;
}

} // namespace

void FakeSettingsPortal::setValue(const QString &nameSpace, const QString &key, const QVariant &value)
{
    QMutexLocker lock(&m_mutex);
    m_values.insert(keyOf(nameSpace, key), value);
}

void FakeSettingsPortal::setAnswerDelay(int ms)
{
    QMutexLocker lock(&m_mutex);
    m_delayMs = ms;
}

QStringList FakeSettingsPortal::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

void FakeSettingsPortal::change(const QString &nameSpace, const QString &key, const QVariant &value)
{
    // Stored before it is announced, so a reader that asks on receiving the signal finds the new
    // value. setValue() alone tells nobody.
    setValue(nameSpace, key, value);
    QMetaObject::invokeMethod(
        this, [=, this] { emit SettingChanged(nameSpace, key, QDBusVariant(value)); }, Qt::QueuedConnection);
}

QDBusVariant FakeSettingsPortal::Read(const QString &nameSpace, const QString &key)
{
    return answer(QStringLiteral("Read"), nameSpace, key, true);
}

QDBusVariant FakeSettingsPortal::ReadOne(const QString &nameSpace, const QString &key)
{
    // Version 1 refuses the method as if it did not exist. This happens before answer(), so the
    // refused call does not appear in calls().
    if (m_version < 2) {
        sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method ReadOne"));
        return {};
    }
    return answer(QStringLiteral("ReadOne"), nameSpace, key, false);
}

QDBusVariant FakeSettingsPortal::answer(const QString &method, const QString &nameSpace, const QString &key,
                                        bool wrapped)
{
    QMutexLocker lock(&m_mutex);
    m_calls.append(method + QLatin1Char(' ') + nameSpace + QLatin1Char(' ') + key);
    const auto found = m_values.constFind(keyOf(nameSpace, key));
    const bool known = found != m_values.constEnd();
    const QVariant value = known ? *found : QVariant();
    // Read's answer is a variant holding a variant.
    const QVariant sent = wrapped ? QVariant::fromValue(QDBusVariant(value)) : value;
    if (m_delayMs == 0) {
        // Once an error reply is sent, QtDBus ignores the slot's return value, so the return below
        // does no harm for an unknown key.
        if (!known)
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Not found"));
        return QDBusVariant(sent);
    }
    setDelayedReply(true);
    // The message and connection are only available during the call, so copies are kept for the
    // timer. The thread stays free meanwhile: three questions asked together are all answered
    // after about one delay, not three.
    const QDBusMessage question = message();
    QDBusConnection connection = this->connection();
    // With the portal as context the timer runs in its thread, and answers still waiting when it
    // is deleted are dropped.
    QTimer::singleShot(m_delayMs, this, [question, connection, known, sent]() mutable {
        connection.send(known ? question.createReply(QVariant::fromValue(QDBusVariant(sent)))
                              : question.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                                          QStringLiteral("Not found")));
    });
    return {};
}

FakePortalPeer::FakePortalPeer(PrivateBus &bus, uint version)
    : m_connection(bus.connect(QStringLiteral("quorvel-test-portal")))
    , m_portal(new FakeSettingsPortal(version))
{
    m_portal->moveToThread(&m_thread);
    m_thread.start();
}

FakePortalPeer::~FakePortalPeer()
{
    // Waits its turn in the portal's thread, so after hang(1500) the destructor may block until
    // that sleep is over.
    QMetaObject::invokeMethod(
        m_portal,
        [connection = m_connection]() mutable {
            connection.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
        },
        Qt::BlockingQueuedConnection);
    m_portal->deleteLater();
    m_thread.quit();
    m_thread.wait();
}

bool FakePortalPeer::start()
{
    const auto options =
        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals | QDBusConnection::ExportAllProperties;
    // Registered in the portal's thread and finished before the name is claimed, so the first
    // caller already finds the object. The result tells only whether the name was obtained.
    QMetaObject::invokeMethod(
        m_portal,
        [connection = m_connection, portal = m_portal, options]() mutable {
            connection.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal, options);
        },
        Qt::BlockingQueuedConnection);
    return m_connection.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
}

void FakePortalPeer::hang(int ms)
{
    // Puts the whole thread to sleep, unlike setAnswerDelay(): questions are not even recorded
    // until it wakes. The call itself returns at once.
    QMetaObject::invokeMethod(
        m_portal, [ms] { QThread::msleep(ms); }, Qt::QueuedConnection);
}

} // namespace quorvel::test
