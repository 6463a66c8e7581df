#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

namespace quorvel::test {

// tests/fixtures/catalog/fake_github.py, run on 127.0.0.1 for the life of the object.
class FakeGithub
{
public:
    FakeGithub();
    ~FakeGithub();
    bool isRunning() const { return m_port > 0; }
    // The REST address, the value of "githubApiUrl".
    QUrl address() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }
    // {"full name" or "search": fault}; each call replaces the last.
    void setFaults(const QJsonObject &faults);
    // Adds a repository or replaces the one of its full name (see the fake's description).
    void putRepo(const QJsonObject &repo);

    struct Request
    {
        QString port; // "api" or "download"
        QString path; // with the query
        int status = 0;
        QString userAgent;
        QString accept;
        QString auth;
    };
    QList<Request> requests() const;
    // The requests whose path starts with the prefix.
    QList<Request> requestsTo(const QString &prefix) const;

private:
    void post(const QByteArray &path, const QJsonObject &body);

    QTemporaryDir m_folder;
    QProcess m_process;
    int m_port = 0;
};

} // namespace quorvel::test
