#pragma once

#include "tests/platform/desktop/fake_desktop_bus.h"

#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>

namespace quorvel::test {

// The desktop's Settings portal with values the test sets. Version 1 knows only Read
// (its answer a variant inside a variant); version 2 adds ReadOne.
class FakeSettingsPortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
    Q_PROPERTY(uint version READ version)

public:
    explicit FakeSettingsPortal(uint version) : m_version(version) {}

    uint version() const { return m_version; }
    void setValue(const QString &nameSpace, const QString &key, const QVariant &value);
    // Answers to Read and ReadOne come this late.
    void setAnswerDelay(int ms);
    // "Read ns key" or "ReadOne ns key" for each call, in order.
    QStringList calls() const;
    // Emits SettingChanged (from any thread).
    void change(const QString &nameSpace, const QString &key, const QVariant &value);

public slots:
    QDBusVariant Read(const QString &nameSpace, const QString &key);
    QDBusVariant ReadOne(const QString &nameSpace, const QString &key);

signals:
    void SettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    QDBusVariant answer(const QString &method, const QString &nameSpace, const QString &key, bool wrapped);

    const uint m_version;
    mutable QMutex m_mutex;
    QHash<QString, QVariant> m_values;
    QStringList m_calls;
    int m_delayMs = 0;
};

// The portal on a connection of its own, served from its own thread, under the portal's
// bus name.
class FakePortalPeer
{
public:
    FakePortalPeer(PrivateBus &bus, uint version);
    ~FakePortalPeer();

    bool start();
    FakeSettingsPortal *portal() const { return m_portal; }
    // Keeps the portal's thread busy, so nothing it is asked is answered meanwhile.
    void hang(int ms);

private:
    QThread m_thread;
    QDBusConnection m_connection;
    FakeSettingsPortal *m_portal;
};

} // namespace quorvel::test
