/*
 * Asks an MCP server in the same process what it offers and gives the answers as one JSON text.
 * For a protocol version, describeForVersion runs serveMcp on one end of a memory pipe and a small
 * client on the other, which goes through initialize, the initialized notice and tools/list.
 * describeServer merges the versions that got identical answers, and describeServerOnThisThread
 * blocks until all of it is done. No tool is run on the way; the caller given to the server throws
 * if one is.
 */
#include "app/ai/server/server_description.h"

#include "app/ai/server/device_waits.h"
#include "platform/mcp/memory_pipe.h"

#include <QStringDecoder>
#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace quorvel {

using nlohmann::ordered_json;

const QStringList &describedProtocolVersions()
{
    // The order shows in the result: groups, and the protocols within a group, follow it.
    static const QStringList versions = {QStringLiteral("2025-11-25"), QStringLiteral("2025-06-18"),
                                         QStringLiteral("2025-03-26"), QStringLiteral("2024-11-05"),
                                         QStringLiteral("2024-10-07")};
    return versions;
}

ActionCaller describingCaller()
{
    ActionCaller caller;
    caller.run = [](QString name, nlohmann::json, RunProgress, StopSignalPtr) -> QCoro::Task<nlohmann::ordered_json> {
        throw OperationError(EActionFailure::failed,
                             QStringLiteral("The server that describes itself was called: ") + name);
        // Never reached, but it makes the lambda a coroutine: the exception is stored in the task
        // and appears at the co_await, where a plain function would throw at the call.
        co_return nlohmann::ordered_json();
    };
    return caller;
}

namespace {

// The client end of the pipe: messages out, the server's lines in, read strictly.
class DescribingClient
{
public:
    explicit DescribingClient(mcp::MemoryPipeEnd &end) : m_end(end) {}

    void send(ordered_json members)
    {
        ordered_json message = {{"jsonrpc", "2.0"}};
        for (auto &[key, value] : members.items())
            message[key] = value;
        m_end.write(QByteArray::fromStdString(message.dump()) + '\n');
    }

    // The result of the answer to the id when it is an object; none when the lines end.
    QCoro::Task<std::optional<ordered_json>> answerTo(int id)
    {
        while (true) {
            // Takes the whole lines out of the buffer one by one. What follows the last line feed
            // stays in m_buffer for the next read or the next call.
            while (true) {
                const qsizetype end = m_buffer.indexOf('\n');
                if (end < 0)
                    break;
                const QByteArray line = m_buffer.first(end);
                m_buffer.remove(0, end + 1);
                ordered_json message;
                try {
                    QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                    const QString text = strict(line);
                    if (strict.hasError())
                        throw std::runtime_error("not UTF-8");
                    message = ordered_json::parse(text.toStdString());
                } catch (const std::exception &) {
                    throw std::runtime_error("The MCP server wrote a line that is not JSON: " +
                                             line.left(200).toStdString());
                }
                // A message without an id yields null here, which equals no number, so notices are
                // passed over; a request of the server's own under the same id is told apart by
                // its "method".
                if (message.is_object() && message.value("id", ordered_json()) == id && !message.contains("method")) {
                    const auto result = message.find("result");
                    if (result != message.end() && result->is_object())
                        co_return *result;
                    // An error answer ends here, and looks to the caller just like a server that
                    // has closed.
                    co_return std::nullopt;
                }
            }
            // Asked only when no whole line is left in the buffer. As unread bytes keep inputEnded
            // false, the last lines of a closed server are still read.
            if (inputEnded(&m_end))
                co_return std::nullopt;
            co_await nextActivity(&m_end);
            m_buffer += m_end.readAll();
        }
    }

private:
    // Held by reference, so the pipe must outlive the client.
    mcp::MemoryPipeEnd &m_end;
    QByteArray m_buffer;
};

} // namespace

QCoro::Task<std::optional<VersionDescription>> describeForVersion(QString version, McpTools tools)
{
    mcp::MemoryPipe pipe;
    mcp::MemoryPipeEnd *serverEnd = pipe.first.get();
    mcp::MemoryPipeEnd *clientEnd = pipe.second.get();
    bool serverEnded = false;
    auto serve = [](mcp::MemoryPipeEnd *end, bool *ended, McpTools served) -> QCoro::Task<void> {
        auto serving = serveMcp(describingCaller(), QString(), end, QByteArray(), std::move(served));
        co_await serving;
        *ended = true;
    };
    // A QCoro task starts at once: the server runs up to its first suspension here, then shares
    // the thread with the client, each going on while the other waits.
    QCoro::Task<void> serving = serve(serverEnd, &serverEnded, std::move(tools));

    DescribingClient client(*clientEnd);
    std::optional<VersionDescription> description;
    std::exception_ptr failure;
    try {
        client.send({{"id", 1},
                     {"method", "initialize"},
                     {"params",
                      {{"protocolVersion", version.toStdString()},
                       {"capabilities", ordered_json::object()},
                       {"clientInfo", {{"name", "quorvel"}, {"version", ""}}}}}});
        const auto hello = co_await client.answerTo(1);
        // A server answers with another version when it does not support the one asked for; such a
        // version gets no description.
        if (hello && hello->value("protocolVersion", ordered_json()) == version.toStdString()) {
            client.send({{"method", "notifications/initialized"}});
            client.send({{"id", 2}, {"method", "tools/list"}});
            const auto tools = co_await client.answerTo(2);
            // A cursor means that more pages follow, and a partial list would pass for the full
            // one.
            if (tools && !tools->contains("nextCursor")) {
                ordered_json withoutVersion = *hello;
                // The version would make every hello differ; without it describeServer can find
                // versions with equal answers.
                withoutVersion.erase("protocolVersion");
                description = VersionDescription{std::move(withoutVersion), *tools};
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Closing the client's end is what lets serveMcp finish, so it has to come before the await.
    // The await in turn keeps the pipe alive while the server still uses it, and stands outside
    // the handler because co_await is not allowed in a catch block.
    clientEnd->close();
    co_await serving;
    if (failure)
        std::rethrow_exception(failure);
    co_return description;
}

QCoro::Task<ordered_json> describeServer(QStringList versions, McpTools tools)
{
    struct Group
    {
        std::string hello;
        std::string tools;
        QStringList versions;
    };
    std::vector<Group> groups;
    for (const QString &version : versions) {
        auto asking = describeForVersion(version, tools);
        const auto description = co_await asking;
        if (!description)
            continue;
        std::string hello = description->hello.dump();
        std::string tools = description->tools.dump();
        // Compares the dumped texts, so member order counts too. If the first and third of three
        // versions answer alike and the second differs, the groups are first with third, then
        // second.
        auto same = std::find_if(groups.begin(), groups.end(),
                                 [&](const Group &g) { return g.hello == hello && g.tools == tools; });
        if (same != groups.end())
            same->versions.append(version);
        else
            groups.push_back({std::move(hello), std::move(tools), {version}});
    }
    ordered_json sessions = ordered_json::array();
    for (const Group &group : groups) {
        ordered_json protocols = ordered_json::array();
        for (const QString &version : group.versions)
            protocols.push_back(version.toStdString());
        sessions.push_back({{"protocols", std::move(protocols)},
                            {"hello", ordered_json::parse(group.hello)},
                            {"tools", ordered_json::parse(group.tools)}});
    }
    co_return ordered_json{{"format", 1}, {"sessions", std::move(sessions)}};
}

QByteArray describeServerOnThisThread(McpTools tools)
{
    // Runs a nested event loop until the task is done, which delivers the signals the waits depend
    // on; other events of this thread are handled meanwhile.
    const ordered_json description = QCoro::waitFor(describeServer(describedProtocolVersions(), std::move(tools)));
    return QByteArray::fromStdString(description.dump());
}

} // namespace quorvel
