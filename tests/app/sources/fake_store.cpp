#include "tests/app/sources/fake_store.h"

#include "tests/support/loopback_post.h"
#include "tests/support/test_support.h"

#include <QFile>
#include <QJsonDocument>

namespace quorvel::test {

FakeStore::FakeStore()
{
    m_process.start(QStringLiteral("python3"),
                    {fixturePath(QStringLiteral("sources/store/fake_store.py")), m_folder.filePath("requests.log")});
    if (m_process.waitForStarted(10000) && m_process.waitForReadyRead(10000))
        m_port = m_process.readLine().trimmed().toInt();
}

FakeStore::~FakeStore()
{
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void FakeStore::plan(const QJsonObject &plan)
{
    post("/control", plan);
}

void FakeStore::release()
{
    post("/release", QJsonObject());
}

void FakeStore::setAnswers(const QJsonObject &answers)
{
    post("/answers", answers);
}

void FakeStore::post(const QByteArray &path, const QJsonObject &value)
{
    test::postToLoopback(m_port, path, value);
}

namespace {

QList<FakeStore::Request> requestsIn(const QString &path)
{
    QList<FakeStore::Request> list;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return list;
    while (!file.atEnd()) {
        const QJsonObject line = QJsonDocument::fromJson(file.readLine()).object();
        list.append({line.value("time").toDouble(), line.value("path").toString(), line.value("status").toInt()});
    }
    return list;
}

} // namespace

QList<FakeStore::Request> FakeStore::requests() const
{
    return requestsIn(m_folder.filePath("requests.log"));
}

QList<FakeStore::Request> FakeStore::heldRequests() const
{
    return requestsIn(m_folder.filePath("requests.log.held"));
}

QString fixtureModule(const QString &name)
{
    return fixturePath(QStringLiteral("sources/modules/") + name);
}

} // namespace quorvel::test
