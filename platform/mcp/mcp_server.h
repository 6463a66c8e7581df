#pragma once
// The server side of the Model Context Protocol over one line channel: the initialize
// exchange and its protocol version, ping, one page of tools, tool calls run as
// coroutines (several in flight at once), their cancellation and their notifications.
#include "platform/mcp/line_channel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace quorvel::mcp {

// The revisions this server speaks, newest first; the first is the answer to any other.
const QStringList &serverProtocolVersions();
// The one revision that requires JSON-RPC batches.
inline constexpr const char *batchProtocolVersion = "2025-03-26";

struct ServerIdentity
{
    QString name;
    QString title;
    QString version;
};

struct ServerOptions
{
    ServerIdentity identity;
    // The "capabilities" object of the initialize answer, as given.
    nlohmann::ordered_json capabilities = nlohmann::ordered_json::object();
    QString instructions; // left out when empty
    QStringList protocolVersions = serverProtocolVersions();
};

// One tool call while it runs: what the request carried, its cancel, and notifications
// tied to it.
class ToolCall : public QObject
{
    Q_OBJECT

public:
    ToolCall(nlohmann::ordered_json requestId, nlohmann::ordered_json meta, QObject *parent = nullptr);

    const nlohmann::ordered_json &requestId() const { return m_requestId; }
    // The request's "_meta" object; empty when it had none.
    const nlohmann::ordered_json &meta() const { return m_meta; }
    bool isCancelled() const { return m_cancelled; }
    // Sends a notification while the call runs; false once the session has closed.
    bool notify(const QString &method, nlohmann::ordered_json params);

signals:
    // The client cancelled the request, or the session closed under it. Fires once.
    void cancelled();

private:
    friend class Server;
    void cancel();

    nlohmann::ordered_json m_requestId;
    nlohmann::ordered_json m_meta;
    std::function<bool(const QString &, nlohmann::ordered_json)> m_notify;
    bool m_cancelled = false;
};

// Runs one call: given the arguments object, gives the "result" of tools/call. A thrown
// McpError answers with its code; any other exception with an internal error.
using ToolHandler = std::function<QCoro::Task<nlohmann::ordered_json>(nlohmann::ordered_json arguments,
                                                                      std::shared_ptr<ToolCall> call)>;

struct ToolDefinition
{
    // The tool as tools/list gives it: "name", "title", "description", "inputSchema"...
    nlohmann::ordered_json declaration;
    ToolHandler handler;
};

class Server : public QObject
{
    Q_OBJECT

public:
    explicit Server(ServerOptions options, QObject *parent = nullptr);
    ~Server() override;

    // Tools are fixed once the server is connected.
    void addTool(ToolDefinition tool);
    // Serves the channel until it closes; the channel is not owned.
    void connectTo(LineChannel *channel);
    void close();

    bool isClosed() const { return m_closed; }
    // The revision agreed at initialize; empty before.
    QString protocolVersion() const { return m_protocolVersion; }
    std::size_t callsInFlight() const { return m_calls.size(); }

signals:
    void closed();

private:
    struct Batch;
    struct RunningCall
    {
        std::shared_ptr<ToolCall> call;
        std::shared_ptr<Batch> batch;
    };

    void receive(const nlohmann::ordered_json &message);
    void receiveBatch(const nlohmann::ordered_json &messages);
    // Answers now, or none when the answer comes later (a tool call) or never (a notification).
    std::optional<nlohmann::ordered_json> handle(const nlohmann::ordered_json &message,
                                                 const std::shared_ptr<Batch> &batch);
    nlohmann::ordered_json initializeResult(const nlohmann::ordered_json &params);
    nlohmann::ordered_json toolsListResult() const;
    std::optional<nlohmann::ordered_json> startToolCall(const nlohmann::ordered_json &id,
                                                        const nlohmann::ordered_json &params,
                                                        const std::shared_ptr<Batch> &batch);
    QCoro::Task<void> runToolCall(quint64 serial, const ToolHandler *handler, nlohmann::ordered_json arguments);
    void cancelRequest(const nlohmann::ordered_json &params);
    void answer(nlohmann::ordered_json message, const std::shared_ptr<Batch> &batch);
    void send(const nlohmann::ordered_json &message);
    void onChannelClosed();

    ServerOptions m_options;
    std::vector<ToolDefinition> m_tools;
    std::map<std::string, std::size_t> m_toolIndex;
    QPointer<LineChannel> m_channel;
    QString m_protocolVersion;
    std::map<quint64, RunningCall> m_calls;
    quint64 m_nextSerial = 1;
    bool m_closed = false;
};

} // namespace quorvel::mcp
