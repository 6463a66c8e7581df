/*
 * Runs an MCP server as a child job and exchanges one JSON message a line with it. Output collects
 * in m_pending, where take cuts it at newlines and emits each parsed line. The end of a session is
 * reported through finish, which lets only the first reason out.
 */
#include "platform/mcp/stdio_transport.h"

#include "platform/json/bounded_json.h"

namespace quorvel::mcp {

StdioTransport::StdioTransport(QObject *parent) : Transport(parent) {}

StdioTransport::~StdioTransport()
{
    // Keeps signals the job may give while it is torn down from reaching this half-destroyed
    // object.
    if (m_job)
        m_job->disconnect(this);
}

bool StdioTransport::start(const QString &program, const QStringList &arguments, const QString &workingFolder,
                           const QProcessEnvironment &environment)
{
    m_job = std::make_unique<launch::ChildJob>();
    m_job->setStreaming(true);
    connect(m_job.get(), &launch::ChildJob::outputReceived, this, &StdioTransport::take);
    connect(m_job.get(), &launch::ChildJob::errorLine, this,
            [this](const QByteArray &line) { emit errorLine(QString::fromUtf8(line)); });
    connect(m_job.get(), &launch::ChildJob::ended, this,
            [this] { finish(QStringLiteral("the server ended with code %1").arg(m_job->exitCode())); });
    if (!m_job->start(program, arguments, workingFolder, environment)) {
        m_startError = m_job->errorText();
        return false;
    }
    return true;
}

void StdioTransport::send(const nlohmann::ordered_json &message)
{
    if (m_closed || !m_job || !m_job->isRunning())
        return;
    // dump() without an indent writes no line breaks and escapes those inside texts, so a message
    // stays on one line.
    m_job->process().write(QByteArray::fromStdString(message.dump()) + '\n');
}

void StdioTransport::take(const QByteArray &bytes)
{
    m_pending += bytes;
    qsizetype end;
    // Chunks need not match lines: one and a half messages give one received(), and the half waits
    // for the next chunk.
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end).trimmed();
        m_pending.remove(0, end + 1);
        if (line.isEmpty())
            continue;
        if (line.size() > maxMessageBytes) {
            m_pending.clear();
            // Finishing before the kill keeps this reason; the exit it causes finds m_closed set.
            finish(QString::fromLatin1(messageTooLargeReason));
            m_job->kill();
            return;
        }
        try {
            emit received(parseBoundedJson(line, maxMessageBytes));
        } catch (const BoundedJsonError &error) {
            if (error.kind() == BoundedJsonError::Kind::tooDeep) {
                m_pending.clear();
                finish(QString::fromLatin1(messageTooDeepReason));
                m_job->kill();
                return;
            }
            // Servers print banners and junk; only the lines that are messages count.
            emit errorLine(QString::fromUtf8(line.left(200)));
        }
        // A slot on received() may have closed the transport, and the remaining lines are then not
        // delivered.
        if (m_closed)
            return;
    }
    // Bounds a line whose newline has not come, which would otherwise grow m_pending without
    // limit.
    if (m_pending.size() > maxMessageBytes) {
        m_pending.clear();
        finish(QString::fromLatin1(messageTooLargeReason));
        m_job->kill();
    }
}

void StdioTransport::finish(const QString &reason)
{
    if (m_closed)
        return;
    m_closed = true;
    emit closed(reason);
}

void StdioTransport::close()
{
    if (m_job && m_job->isRunning())
        m_job->close();
    finish(QStringLiteral("closed"));
}

} // namespace quorvel::mcp
