#pragma once

#include "platform/mcp/mcp_transport.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QStringList>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

namespace quorvel::mcp {

// The protocol versions this client speaks, newest first; the first is offered.
const QStringList &supportedProtocolVersions();

// The server's JSON-RPC error answer.
class McpError : public std::runtime_error
{
public:
    McpError(int code, const QString &message)
        : std::runtime_error(message.toStdString())
        , m_code(code)
        , m_message(message)
    {}
    int code() const { return m_code; }
    const QString &message() const { return m_message; }

private:
    int m_code;
    QString m_message;
};

// The connection ended before the answer, or the request was cancelled.
class McpClosed : public std::runtime_error
{
public:
    explicit McpClosed(const QString &reason) : std::runtime_error(reason.toStdString()), m_reason(reason) {}
    const QString &reason() const { return m_reason; }

private:
    QString m_reason;
};

struct ToolResult
{
    QStringList texts;
    std::optional<nlohmann::ordered_json> structuredContent;
    bool isError = false;
};

// One request in flight: its id and the future of its result.
struct PendingRequest
{
    qint64 id = 0;
    QFuture<nlohmann::ordered_json> result;
};

// An MCP client over a transport it owns. Requests go out at once and are
// answered by id; a late or repeated answer is dropped. Time limits and
// stops are the caller's: it cancels a request by id.
class Client : public QObject
{
    Q_OBJECT

public:
    explicit Client(std::unique_ptr<Transport> transport, QObject *parent = nullptr);
    ~Client() override;

    // The handshake: "initialize" as "Quorvel" "1" with no capabilities, then
    // "notifications/initialized". Gives the request to wait for; its
    // result, once checked by finishInitialize, opens the session.
    PendingRequest startInitialize();
    // Checks the server's answer to initialize; throws McpError on a version
    // this client does not speak.
    void finishInitialize(const nlohmann::ordered_json &result);

    PendingRequest startRequest(const QString &method, nlohmann::ordered_json params);
    PendingRequest startToolCall(const QString &name, nlohmann::ordered_json arguments);
    // Sends "notifications/cancelled" and fails the request with McpClosed.
    void cancel(qint64 id, const QString &reason);
    void close();

    bool isOpen() const { return !m_closed; }
    QString protocolVersion() const { return m_protocolVersion; }
    Transport &transport() { return *m_transport; }

    static ToolResult toolResultOf(const nlohmann::ordered_json &result);

signals:
    void closed(const QString &reason);

private:
    void onMessage(const nlohmann::ordered_json &message);
    void onClosed(const QString &reason);

    std::unique_ptr<Transport> m_transport;
    qint64 m_nextId = 1;
    std::map<qint64, std::shared_ptr<QPromise<nlohmann::ordered_json>>> m_pending;
    QString m_protocolVersion;
    bool m_closed = false;
};

} // namespace quorvel::mcp
