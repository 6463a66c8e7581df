/*
 * Serves JSON-RPC messages that arrive on one LineChannel. Each message enters at receive, and
 * handle either returns the answer at once or, for tools/call, starts a coroutine whose outcome
 * later goes through answer. Calls in flight sit in m_calls under the server's own serials, and a
 * coroutine that no longer finds its entry there ends without answering. Tools have to be added
 * before connectTo, and once m_closed is set, send drops whatever still comes.
 */
#include "platform/mcp/mcp_server.h"

#include "platform/mcp/json_rpc.h"
#include "platform/mcp/mcp_client.h"

namespace quorvel::mcp {

using nlohmann::ordered_json;

const QStringList &serverProtocolVersions()
{
    static const QStringList versions = {QStringLiteral("2025-11-25"), QStringLiteral("2025-06-18"),
                                         QStringLiteral("2025-03-26"), QStringLiteral("2024-11-05"),
                                         QStringLiteral("2024-10-07")};
    return versions;
}

// A "_meta" that is not an object, such as null or 5, becomes an empty object, so readers of
// meta() can search it without checking its type.
ToolCall::ToolCall(ordered_json requestId, ordered_json meta, QObject *parent)
    : QObject(parent)
    , m_requestId(std::move(requestId))
    , m_meta(meta.is_object() ? std::move(meta) : ordered_json::object())
{}

// m_notify is set by startToolCall and dropped by cancel, so this also gives false once the call
// has been cancelled.
bool ToolCall::notify(const QString &method, ordered_json params)
{
    return m_notify && m_notify(method, std::move(params));
}

void ToolCall::cancel()
{
    if (m_cancelled)
        return;
    // The flag is set and m_notify dropped before the signal goes out, so a slot on cancelled()
    // already sees the final state and can send no more notifications.
    m_cancelled = true;
    m_notify = nullptr;
    emit cancelled();
}

// The answers of one batch, sent together once its last call has ended.
struct Server::Batch
{
    ordered_json answers = ordered_json::array();
    // Tool calls of this batch that have started and not yet ended.
    int waiting = 0;
    // Set once receiveBatch has gone through every message. Without it, a call that ends at once
    // would bring waiting back to 0 and send the array before the later messages were handled.
    bool sealed = false;
};

Server::Server(ServerOptions options, QObject *parent) : QObject(parent), m_options(std::move(options)) {}

Server::~Server()
{
    // Calls still running see a cancel; their answers have nowhere to go.
    const auto calls = std::move(m_calls);
    // The loop runs over the moved-out map, so a call that ends inside cancel() cannot change what
    // is being walked.
    for (const auto &[serial, running] : calls)
        running.call->cancel();
}

void Server::addTool(ToolDefinition tool)
{
    Q_ASSERT(!m_channel);
    const std::string name = tool.declaration.value("name", std::string());
    // The index is taken before the push, so a third tool gets 2. A repeated name points to the
    // newer tool, while tools/list still gives both.
    m_toolIndex[name] = m_tools.size();
    m_tools.push_back(std::move(tool));
}

void Server::connectTo(LineChannel *channel)
{
    m_channel = channel;
    connect(channel, &LineChannel::messageReceived, this, &Server::receive);
    connect(channel, &LineChannel::badLine, this,
            [this](const QString &reason) { send(errorAnswer(nullptr, rpc::parseError, reason)); });
    connect(channel, &LineChannel::closed, this, &Server::onChannelClosed);
    // Started last, so that whatever the channel emits from here on finds its slots connected.
    channel->start();
}

void Server::close()
{
    if (m_channel)
        m_channel->close();
    // Called directly too, so the session ends even with no channel or one that reports its
    // closing later. If closed() has already run it, m_closed makes this a no-op.
    onChannelClosed();
}

void Server::receive(const ordered_json &message)
{
    if (m_closed)
        return;
    if (message.is_array()) {
        receiveBatch(message);
        return;
    }
    if (auto answer = handle(message, nullptr))
        send(*answer);
}

void Server::receiveBatch(const ordered_json &messages)
{
    // Batches are part of one revision only; elsewhere an array is not a request.
    if (m_protocolVersion != QLatin1String(batchProtocolVersion)) {
        // m_protocolVersion is empty until initialize, so an array sent before that is refused
        // here as well.
        send(errorAnswer(nullptr, rpc::invalidRequest, QStringLiteral("batches are not accepted in this revision")));
        return;
    }
    if (messages.empty()) {
        send(errorAnswer(nullptr, rpc::invalidRequest, QStringLiteral("an empty batch")));
        return;
    }
    auto batch = std::make_shared<Batch>();
    for (const auto &message : messages) {
        if (auto answer = handle(message, batch))
            batch->answers.push_back(std::move(*answer));
    }
    batch->sealed = true;
    // Sends here when no call is left waiting; otherwise answer sends after the last one. For a
    // ping and a slow tools/call, the array holds one answer now and goes out with two when the
    // call ends. A batch of notifications gets nothing back.
    if (batch->waiting == 0 && !batch->answers.empty())
        send(batch->answers);
}

std::optional<ordered_json> Server::handle(const ordered_json &message, const std::shared_ptr<Batch> &batch)
{
    const IncomingMessage incoming = readIncomingMessage(message);
    switch (incoming.kind) {
    case IncomingMessage::Kind::invalid:
        return errorAnswer(incoming.id, rpc::invalidRequest, incoming.problem);
    case IncomingMessage::Kind::response:
        return std::nullopt; // this server asks nothing of its client
    case IncomingMessage::Kind::notification:
        if (incoming.method == QLatin1String("notifications/cancelled"))
            cancelRequest(incoming.params);
        return std::nullopt;
    case IncomingMessage::Kind::request:
        break;
    }
    // Checked after the switch, so that a notification with bad params gets no error answer;
    // cancelRequest checks its own.
    if (!incoming.params.is_null() && !incoming.params.is_object())
        return errorAnswer(incoming.id, rpc::invalidParams, QStringLiteral("\"params\" must be an object"));
    const ordered_json params = incoming.params.is_object() ? incoming.params : ordered_json::object();
    if (incoming.method == QLatin1String("initialize"))
        return resultAnswer(incoming.id, initializeResult(params));
    if (incoming.method == QLatin1String("ping"))
        return resultAnswer(incoming.id, ordered_json::object());
    if (incoming.method == QLatin1String("tools/list"))
        return resultAnswer(incoming.id, toolsListResult());
    if (incoming.method == QLatin1String("tools/call"))
        return startToolCall(incoming.id, params, batch);
    return errorAnswer(incoming.id, rpc::methodNotFound, QStringLiteral("Method not found: ") + incoming.method);
}

ordered_json Server::initializeResult(const ordered_json &params)
{
    const auto asked = params.find("protocolVersion");
    // The fallback is the first listed version, or an empty text if the options list none. With
    // the default list, a client asking for "2024-11-05" gets it back, and one asking for an
    // unlisted version gets "2025-11-25".
    QString version = m_options.protocolVersions.value(0);
    if (asked != params.end() && asked->is_string()) {
        const QString askedVersion = QString::fromStdString(asked->get<std::string>());
        if (m_options.protocolVersions.contains(askedVersion))
            version = askedVersion;
    }
    m_protocolVersion = version;

    ordered_json info = ordered_json::object();
    info["name"] = m_options.identity.name.toStdString();
    if (!m_options.identity.title.isEmpty())
        info["title"] = m_options.identity.title.toStdString();
    info["version"] = m_options.identity.version.toStdString();

    ordered_json result = ordered_json::object();
    result["protocolVersion"] = version.toStdString();
    result["capabilities"] = m_options.capabilities;
    result["serverInfo"] = std::move(info);
    if (!m_options.instructions.isEmpty())
        result["instructions"] = m_options.instructions.toStdString();
    return result;
}

ordered_json Server::toolsListResult() const
{
    ordered_json tools = ordered_json::array();
    for (const auto &tool : m_tools)
        tools.push_back(tool.declaration);
    // nlohmann reads a braced list of pairs that begin with a string as an object, so this is
    // {"tools": [...]}.
    return {{"tools", std::move(tools)}};
}

std::optional<ordered_json> Server::startToolCall(const ordered_json &id, const ordered_json &params,
                                                  const std::shared_ptr<Batch> &batch)
{
    const auto name = params.find("name");
    if (name == params.end() || !name->is_string())
        return errorAnswer(id, rpc::invalidParams, QStringLiteral("tools/call needs the tool's \"name\""));
    const auto tool = m_toolIndex.find(name->get<std::string>());
    if (tool == m_toolIndex.end())
        return errorAnswer(id, rpc::invalidParams,
                           QStringLiteral("Tool %1 not found").arg(QString::fromStdString(name->get<std::string>())));
    const auto arguments = params.find("arguments");
    if (arguments != params.end() && !arguments->is_object() && !arguments->is_null())
        return errorAnswer(id, rpc::invalidParams, QStringLiteral("\"arguments\" must be an object"));

    auto call = std::make_shared<ToolCall>(id, params.value("_meta", ordered_json::object()));
    // A handler may keep its ToolCall longer than the server lives, hence the guarded pointer. The
    // lambda does not capture the call, which would then keep itself alive.
    QPointer<Server> self(this);
    call->m_notify = [self](const QString &method, ordered_json notificationParams) {
        if (!self || self->m_closed)
            return false;
        self->send(notificationMessage(method, std::move(notificationParams)));
        return true;
    };
    // The key is the server's own because nothing here stops a client from using the same request
    // id twice.
    const quint64 serial = m_nextSerial++;
    // The entry and the batch count must be in place before runToolCall: the coroutine looks up
    // its serial at once and may even end before that line returns.
    m_calls.emplace(serial, RunningCall{call, batch});
    if (batch)
        ++batch->waiting;
    runToolCall(serial, &m_tools[tool->second].handler,
                arguments == params.end() || arguments->is_null() ? ordered_json::object() : *arguments);
    return std::nullopt;
}

QCoro::Task<void> Server::runToolCall(quint64 serial, const ToolHandler *handler, ordered_json arguments)
{
    QPointer<Server> self(this);
    std::shared_ptr<ToolCall> call = m_calls.at(serial).call;
    const ordered_json id = call->requestId();
    ordered_json answerMessage;
    try {
        // The handler is copied: the server may be gone when the call ends.
        const ToolHandler run = *handler;
        // An empty handler throws std::bad_function_call here, which is answered as an internal
        // error.
        ordered_json result = co_await run(std::move(arguments), call);
        answerMessage = resultAnswer(id, std::move(result));
    } catch (const McpError &error) {
        answerMessage = errorAnswer(id, error.code(), error.message());
    } catch (const std::exception &error) {
        answerMessage = errorAnswer(id, rpc::internalError, QString::fromUtf8(error.what()));
    } catch (...) {
        answerMessage = errorAnswer(id, rpc::internalError, QStringLiteral("the tool failed"));
    }
    if (!self)
        co_return;
    const auto running = self->m_calls.find(serial);
    if (running == self->m_calls.end())
        co_return; // cancelled, or the session closed: no answer
    // Copied out because the erase below destroys the entry that holds it.
    const std::shared_ptr<Batch> batch = running->second.batch;
    const bool cancelled = running->second.call->isCancelled();
    self->m_calls.erase(running);
    // A result that came in spite of the cancel is discarded, but a batch must still count the
    // call down. If one of two calls is cancelled, waiting goes from 2 to 1 with nothing added,
    // and the other's answer goes out alone in the array.
    if (cancelled) {
        if (batch)
            self->answer(ordered_json(), batch);
        co_return;
    }
    self->answer(std::move(answerMessage), batch);
}

void Server::cancelRequest(const ordered_json &params)
{
    if (!params.is_object())
        return;
    const auto requestId = params.find("requestId");
    if (requestId == params.end() || !isValidRequestId(*requestId))
        return;
    // Only tool calls run long enough to be cancelled; initialize never is, and an id
    // the server does not know is ignored.
    for (auto &[serial, running] : m_calls) {
        // JSON equality keeps types apart, so 1 does not match "1". A cancelled call stays in
        // m_calls until its coroutine ends, and is skipped here in case its id is in use again.
        if (running.call->requestId() == *requestId && !running.call->isCancelled()) {
            running.call->cancel();
            // The loop must not go on: a slot on cancelled() may have ended the call and erased
            // this entry.
            return;
        }
    }
}

void Server::answer(ordered_json message, const std::shared_ptr<Batch> &batch)
{
    if (!batch) {
        send(message);
        return;
    }
    if (!message.is_null())
        batch->answers.push_back(std::move(message));
    --batch->waiting;
    if (batch->sealed && batch->waiting == 0 && !batch->answers.empty())
        send(batch->answers);
}

void Server::send(const ordered_json &message)
{
    if (!m_closed && m_channel)
        m_channel->send(message);
}

void Server::onChannelClosed()
{
    if (m_closed)
        return;
    // Set before the cancels, so that anything a cancelled call tries to send is dropped.
    m_closed = true;
    const auto calls = std::move(m_calls);
    m_calls.clear();
    for (const auto &[serial, running] : calls)
        running.call->cancel();
    emit closed();
}

} // namespace quorvel::mcp
