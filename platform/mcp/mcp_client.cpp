/*
 * Matches requests with their answers over one transport. startRequest() files a promise in
 * m_pending under a new id, and whoever takes it out of there settles it: onMessage() with the
 * answer, cancel() for the caller, or onClosed() and the destructor when the connection goes. The
 * handshake is startInitialize(), then finishInitialize() with its result, before other requests.
 */
#include "platform/mcp/mcp_client.h"

namespace quorvel::mcp {

namespace {

// Settles a promise with an error, and does nothing if it is already finished. Storing the
// exception isn't enough: the future counts as finished only after finish().
void fail(const std::shared_ptr<QPromise<nlohmann::ordered_json>> &promise, const std::exception_ptr &error)
{
    if (promise->future().isFinished())
        return;
    promise->setException(error);
    promise->finish();
}

} // namespace

const QStringList &supportedProtocolVersions()
{
    static const QStringList versions{QStringLiteral("2025-11-25"), QStringLiteral("2025-06-18"),
                                      QStringLiteral("2025-03-26"), QStringLiteral("2024-11-05")};
    return versions;
}

Client::Client(std::unique_ptr<Transport> transport, QObject *parent)
    : QObject(parent)
    , m_transport(std::move(transport))
{
    connect(m_transport.get(), &Transport::received, this, &Client::onMessage);
    connect(m_transport.get(), &Transport::closed, this, &Client::onClosed);
}

Client::~Client()
{
    // Disconnected first, so that closing the transport doesn't call onClosed() and emit closed()
    // from an object being destroyed. The pending requests are therefore failed here by hand.
    m_transport->disconnect(this);
    if (!m_closed)
        m_transport->close();
    for (auto &[id, promise] : m_pending)
        fail(promise, std::make_exception_ptr(McpClosed(QStringLiteral("closed"))));
}

// Never throws for a closed connection: the caller gets a future that has already failed with
// McpClosed. Ids count up from 1 and are not used again.
PendingRequest Client::startRequest(const QString &method, nlohmann::ordered_json params)
{
    const qint64 id = m_nextId++;
    auto promise = std::make_shared<QPromise<nlohmann::ordered_json>>();
    promise->start();
    PendingRequest pending{id, promise->future()};
    if (m_closed) {
        fail(promise, std::make_exception_ptr(McpClosed(QStringLiteral("the connection is closed"))));
        return pending;
    }
    // Filed before sending, so an answer or a close that comes during send() already finds the
    // request.
    m_pending.emplace(id, promise);
    m_transport->send(nlohmann::ordered_json{
        {"jsonrpc", "2.0"}, {"id", id}, {"method", method.toStdString()}, {"params", std::move(params)}});
    return pending;
}

PendingRequest Client::startInitialize()
{
    return startRequest(QStringLiteral("initialize"),
                        nlohmann::ordered_json{{"protocolVersion", supportedProtocolVersions().front().toStdString()},
                                               {"capabilities", nlohmann::ordered_json::object()},
                                               {"clientInfo", {{"name", "Quorvel"}, {"version", "1"}}}});
}

// Takes any version of the list, not just the one offered: after offering "2025-11-25", an answer
// of "2024-11-05" is fine. On a throw nothing is sent and the connection stays open, so the caller
// decides what follows.
void Client::finishInitialize(const nlohmann::ordered_json &result)
{
    const auto version = result.is_object() ? result.find("protocolVersion") : result.end();
    // A missing version, or one that is not a string, becomes empty text, which is not in the list
    // and so is refused below.
    const QString named = version != result.end() && version->is_string()
        ? QString::fromStdString(version->get<std::string>())
        : QString();
    if (!supportedProtocolVersions().contains(named))
        throw McpError(
            -32602, QStringLiteral("the server speaks MCP version \u201c%1\u201d, which Quorvel does not").arg(named));
    m_protocolVersion = named;
    // Before the notification, so that over HTTP this message already carries the version header.
    m_transport->setProtocolVersion(named);
    m_transport->send(nlohmann::ordered_json{{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}});
}

PendingRequest Client::startToolCall(const QString &name, nlohmann::ordered_json arguments)
{
    return startRequest(QStringLiteral("tools/call"),
                        nlohmann::ordered_json{{"name", name.toStdString()}, {"arguments", std::move(arguments)}});
}

// Does nothing for an id that is unknown or already answered, so it may cross with the answer.
void Client::cancel(qint64 id, const QString &reason)
{
    auto found = m_pending.find(id);
    if (found == m_pending.end())
        return;
    auto promise = found->second;
    // Taken out before anything is sent, so an answer arriving from now on is dropped by
    // onMessage(). The copied pointer keeps the promise alive.
    m_pending.erase(found);
    m_transport->send(nlohmann::ordered_json{{"jsonrpc", "2.0"},
                                             {"method", "notifications/cancelled"},
                                             {"params", {{"requestId", id}, {"reason", reason.toStdString()}}}});
    fail(promise, std::make_exception_ptr(McpClosed(reason)));
}

void Client::close()
{
    if (m_closed)
        return;
    // m_closed is not set here: the transport's closed signal leads to onClosed(), which sets it
    // and fails what is pending.
    m_transport->close();
}

// Takes the server's messages and also the errors the HTTP transport makes up for failed requests.
void Client::onMessage(const nlohmann::ordered_json &message)
{
    if (!message.is_object())
        return;
    const bool hasMethod = message.contains("method");
    if (hasMethod) {
        // The server asks something of us (ping, sampling, roots): only ping is known.
        if (message.contains("id")) {
            if (message["method"] == "ping")
                m_transport->send(nlohmann::ordered_json{
                    {"jsonrpc", "2.0"}, {"id", message["id"]}, {"result", nlohmann::ordered_json::object()}});
            else
                m_transport->send(
                    nlohmann::ordered_json{{"jsonrpc", "2.0"},
                                           {"id", message["id"]},
                                           {"error", {{"code", -32601}, {"message", "Method not found"}}}});
        }
        return;
    }
    const auto id = message.find("id");
    // This client sends only integer ids, so an answer under any other kind can't be its own.
    if (id == message.end() || !id->is_number_integer())
        return;
    auto found = m_pending.find(id->get<qint64>());
    if (found == m_pending.end())
        return; // late, cancelled or repeated
    auto promise = found->second;
    m_pending.erase(found);
    // An "error" field decides, even beside a "result" or when it is null; a null one gives code
    // -32603 and the stand-by text.
    if (const auto error = message.find("error"); error != message.end()) {
        const int code = error->is_object() && error->contains("code") && (*error)["code"].is_number_integer()
            ? (*error)["code"].get<int>()
            : -32603;
        QString text = QStringLiteral("an error without a message");
        if (error->is_object() && error->contains("message") && (*error)["message"].is_string())
            text = QString::fromStdString((*error)["message"].get<std::string>());
        fail(promise, std::make_exception_ptr(McpError(code, text)));
        return;
    }
    // An answer with neither field counts as success with an empty object.
    promise->addResult(message.value("result", nlohmann::ordered_json::object()));
    promise->finish();
}

void Client::onClosed(const QString &reason)
{
    if (m_closed)
        return;
    m_closed = true;
    // Moved out first, because failing a promise may run code that calls back into this client and
    // changes m_pending. With m_closed already set, a request started from there fails at once.
    auto pending = std::move(m_pending);
    m_pending.clear();
    for (auto &[id, promise] : pending)
        fail(promise, std::make_exception_ptr(McpClosed(reason)));
    emit closed(reason);
}

// Keeps the text items in their order and skips other kinds: a text "a" followed by an image gives
// just "a". A result that is not an object gives an empty ToolResult with isError false.
ToolResult Client::toolResultOf(const nlohmann::ordered_json &result)
{
    ToolResult tool;
    if (!result.is_object())
        return tool;
    if (const auto content = result.find("content"); content != result.end() && content->is_array()) {
        for (const auto &item : *content) {
            if (item.is_object() && item.value("type", "") == "text" && item.contains("text") &&
                item["text"].is_string())
                tool.texts.append(QString::fromStdString(item["text"].get<std::string>()));
        }
    }
    // A null here is treated like a missing field, so structuredContent stays unset.
    if (const auto structured = result.find("structuredContent"); structured != result.end() && !structured->is_null())
        tool.structuredContent = *structured;
    tool.isError = result.value("isError", false) == true;
    return tool;
}

} // namespace quorvel::mcp
