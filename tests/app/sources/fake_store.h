#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace quorvel::test {

// The fake store of tests/fixtures/sources/store, run on 127.0.0.1 for the
// life of the object.
class FakeStore
{
public:
    FakeStore();
    ~FakeStore();
    bool isRunning() const { return m_port > 0; }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    // Sets how the next requests are answered (see the store's description).
    void plan(const QJsonObject &plan);
    // Lets the answers held by a {"hold": true} plan go.
    void release();
    // Sets what searches find from now on: {"apps": {...}, "phrases": {...}} (see the
    // store's description); each call replaces the last.
    void setAnswers(const QJsonObject &answers);
    struct Request
    {
        double time;
        QString path;
        int status;
    };
    // The requests answered so far, in their order.
    QList<Request> requests() const;
    // The requests that came under a hold, as they came: one is listed here while its
    // answer is still held, and among requests() only once released.
    QList<Request> heldRequests() const;

private:
    void post(const QByteArray &path, const QJsonObject &body);

    QTemporaryDir m_folder;
    QProcess m_process;
    int m_port = 0;
};

// A fixture module folder under tests/fixtures/sources/modules.
QString fixtureModule(const QString &name);

} // namespace quorvel::test
