/*
 * Runs the Python fake of GitHub as a child process and talks to it in two ways. Faults and
 * repositories go to it by POST on the loopback port, and the requests it has served are read back
 * from a log file in a temporary folder. The port is the first line the script prints; it stays 0
 * if the start fails, which isRunning reports.
 */
#include "tests/app/sources/catalog/fake_github.h"

#include "tests/support/loopback_post.h"
#include "tests/support/test_support.h"

#include <QFile>
#include <QJsonDocument>

namespace quorvel::test {

FakeGithub::FakeGithub()
{
    m_process.start(QStringLiteral("python3"),
                    {fixturePath(QStringLiteral("catalog/fake_github.py")), m_folder.filePath("requests.log")});
    if (m_process.waitForStarted(10000) && m_process.waitForReadyRead(10000))
        m_port = m_process.readLine().trimmed().toInt();
}

FakeGithub::~FakeGithub()
{
    // The end of its standard input lets the script finish by itself. It is killed only after five
    // seconds, and the second wait collects it before the log folder is removed.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void FakeGithub::setFaults(const QJsonObject &faults)
{
    post("/control", QJsonObject{{"faults", faults}});
}

void FakeGithub::putRepo(const QJsonObject &repo)
{
    post("/repos", repo);
}

void FakeGithub::post(const QByteArray &path, const QJsonObject &value)
{
    test::postToLoopback(m_port, path, value);
}

// Reads the whole log anew on each call, so a test can poll it. A log that cannot be opened gives
// an empty list.
QList<FakeGithub::Request> FakeGithub::requests() const
{
    QList<Request> list;
    QFile file(m_folder.filePath("requests.log"));
    if (!file.open(QIODevice::ReadOnly))
        return list;
    while (!file.atEnd()) {
        const QJsonObject line = QJsonDocument::fromJson(file.readLine()).object();
        list.append({line.value("port").toString(), line.value("path").toString(), line.value("status").toInt(),
                     line.value("userAgent").toString(), line.value("accept").toString(),
                     line.value("auth").toString()});
    }
    return list;
}

// A plain text prefix: "/repositories/101" would also match "/repositories/1015" and paths below
// it.
QList<FakeGithub::Request> FakeGithub::requestsTo(const QString &prefix) const
{
    QList<Request> list;
    for (const Request &request : requests())
        if (request.path.startsWith(prefix))
            list.append(request);
    return list;
}

} // namespace quorvel::test
