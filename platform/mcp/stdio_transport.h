#pragma once

#include "platform/desktop/launch/child_job.h"
#include "platform/mcp/mcp_transport.h"

#include <memory>

namespace quorvel::mcp {

// A server started as a child program, one message a line each way. The
// child is bound like every child: its group dies with it and with the app.
class StdioTransport : public Transport
{
    Q_OBJECT

public:
    explicit StdioTransport(QObject *parent = nullptr);
    ~StdioTransport() override;
    bool start(const QString &program, const QStringList &arguments, const QString &workingFolder,
               const QProcessEnvironment &environment);
    QString startError() const { return m_startError; }
    qint64 processId() const { return m_job ? m_job->processId() : 0; }
    void send(const nlohmann::ordered_json &message) override;
    // Closes the server's input; SIGTERM to its group after 2 s, SIGKILL 2 s later.
    void close() override;

private:
    void take(const QByteArray &bytes);
    void finish(const QString &reason);

    std::unique_ptr<launch::ChildJob> m_job;
    QByteArray m_pending;
    QString m_startError;
    bool m_closed = false;
};

} // namespace quorvel::mcp
