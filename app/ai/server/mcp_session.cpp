/*
 * Serves the actions of a session as MCP tools over a byte device. runMcpSession takes the caller
 * and the tools from the offer and hands them to serveMcp, which registers one handler per tool
 * and waits until the server closes. A tool call goes through callMcpTool, which runs the caller
 * and shapes its answer, progress and errors for the protocol. Cancelling travels down as a
 * StopSignal, progress comes back through a callback. The session is closed after serving, also
 * when serving threw.
 */
#include "app/ai/server/mcp_session.h"

#include "app/ai/actions/action_use_cases.h"
#include "app/core/util/operation_error.h"
#include "platform/mcp/line_channel.h"

#include <qcoro/qcorosignal.h>

#include <atomic>
#include <cstdio>

namespace quorvel {

using nlohmann::ordered_json;

std::string spendsMetaKey()
{
    return std::string(toolMetaNamespace) + "/spends";
}

const QString &mcpServerInstructions()
{
    static const QString text = QStringLiteral(
        "Quorvel tracks where apps rank in App Store, Google Play and RuStore search, per keyword and market. Start "
        "with apps_list: the other tools take an app by the name or id it gives. Places and numbers come from scans "
        "Quorvel keeps; scan_run searches the stores again, keywords_scan some keywords alone. The store_* tools "
        "read any app, search, chart or listing of a store as it is now, without tracking it. Long work \u2014 scans, "
        "charts, the AI \u2014 runs as tasks in Quorvel: the call waits up to 45 seconds and answers with the task; "
        "call tasks_wait to wait more, task_stop to stop it. A task goes on when the agent disconnects. Ask the user "
        "before a tool that removes or replaces data, and before running a tool that spends their AI (it says so) for "
        "many apps or markets.");
    return text;
}

ActionCaller sessionActionCaller(std::shared_ptr<ActionSession> session)
{
    ActionCaller caller;
    // The lambda shares ownership of the session. callMcpTool keeps the caller as a by-value
    // parameter, so closure and session stay alive until the call is over.
    caller.run = [session](QString name, nlohmann::json arguments, RunProgress progress,
                           StopSignalPtr cancel) -> QCoro::Task<nlohmann::ordered_json> {
        // The environment of the app: the text of a failed build and the secrets to mask.
        SessionRunEnvironment environment = ActionEnvironment().sessionEnvironment();
        auto running = runSessionAction(session, std::move(name), std::move(arguments), std::move(cancel),
                                        std::move(progress), std::move(environment));
        co_return co_await running;
    };
    return caller;
}

namespace {

std::atomic<int> catalogueListings{0};

const McpTools &catalogueMcpTools()
{
    // The initialiser runs at the first request, so the counter is 0 until then and 1 afterwards.
    // Should the listing throw, the static stays unset and the next request lists, and counts,
    // again.
    static const McpTools tools = [] {
        ++catalogueListings;
        return toolCatalogToMcpTools();
    }();
    return tools;
}

} // namespace

McpOffer catalogueMcpOffer()
{
    return {[] { return catalogueMcpTools(); }, sessionActionCaller};
}

int catalogueMcpListings()
{
    return catalogueListings.load();
}

ordered_json mcpToolDeclaration(const ToolAnnotations &annotations, const ToolCatalogEntry &entry)
{
    // The notes are joined to the text the agent reads, the one on sources before the one on AI,
    // each after a space.
    QString description = entry.description;
    if (entry.asksSources)
        description += u' ' + asksSourcesNote();
    if (entry.spendsAi)
        description += u' ' + spendsAiNote();
    ordered_json tool = ordered_json::object();
    tool["name"] = entry.name.toStdString();
    tool["title"] = entry.title.toStdString();
    tool["description"] = description.toStdString();
    tool["inputSchema"] = entry.inputSchema;
    tool["annotations"] = {{"title", annotations.title.toStdString()},
                           {"readOnlyHint", annotations.readOnly},
                           {"destructiveHint", annotations.destructive},
                           {"idempotentHint", annotations.idempotent},
                           {"openWorldHint", annotations.openWorld}};
    if (entry.spendsAi)
        tool["_meta"] = {{spendsMetaKey(), "ai"}};
    return tool;
}

namespace {

ordered_json textContent(const ordered_json &value)
{
    ordered_json item = ordered_json::object();
    item["type"] = "text";
    // Compact output. With the replace handler an invalid UTF-8 byte becomes a replacement
    // character; the default handler would throw and the whole answer would be lost.
    item["text"] = value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    return ordered_json::array({std::move(item)});
}

// The progress notices of one call: numbered from 1, the tool's title where the report
// has no text, " (done/total)" where it has a total.
struct ToolProgress
{
    ordered_json token;
    QString title;
    // Weak, because the action holds the progress receiver and may keep it longer than the call
    // lives; a late report then finds no call instead of prolonging it.
    std::weak_ptr<mcp::ToolCall> call;
    int counter = 0;

    void report(std::optional<int> done, std::optional<QString> message, std::optional<int> total)
    {
        // A client that sent no progress token did not ask for notices.
        if (token.is_null())
            return;
        // With the title "Scan", no text, 3 done and a total of 10 this gives "Scan (3/10)"; a
        // missing done counts as 0.
        QString text = message.value_or(title);
        if (total)
            text += QStringLiteral(" (%1/%2)").arg(done.value_or(0)).arg(*total);
        ++counter;
        ordered_json params = ordered_json::object();
        params["progressToken"] = token;
        // The protocol wants a value that rises with each notice, which the reported numbers need
        // not do: two reports of 3/10 in a row are sent as progress 1 and 2.
        params["progress"] = counter;
        params["message"] = text.toStdString();
        const auto running = call.lock();
        if (!running || !running->notify(QStringLiteral("notifications/progress"), std::move(params)))
            std::fputs("quorvel: the progress notice could not be sent\n", stderr);
    }
};

} // namespace

QCoro::Task<ordered_json> callMcpTool(ActionCaller caller, const ToolCatalogEntry *entry, ordered_json arguments,
                                      std::shared_ptr<mcp::ToolCall> call)
{
    auto progress = std::make_shared<ToolProgress>();
    if (const auto token = call->meta().find("progressToken"); token != call->meta().end())
        progress->token = *token;
    progress->title = entry->title;
    progress->call = call;

    const StopSignalPtr cancel = StopSignal::create();
    // A cancel that came before the connection below will not be signalled again, so it is passed
    // on by hand.
    if (call->isCancelled())
        cancel->fire();
    // The slot holds the stop signal by shared pointer, so the connection keeps it alive until it
    // is undone after the run.
    const QMetaObject::Connection listening =
        QObject::connect(call.get(), &mcp::ToolCall::cancelled, cancel.get(), [cancel] { cancel->fire(); });

    ordered_json result = ordered_json::object();
    // An ordered object copies its members as it grows: room for the text beside the rest.
    result.get_ref<ordered_json::object_t &>().reserve(3);
    std::exception_ptr failure;
    try {
        RunProgress receiver = [progress](std::optional<int> done, std::optional<QString> text,
                                          std::optional<int> total) { progress->report(done, std::move(text), total); };
        auto running = caller.run(entry->name, nlohmann::json(std::move(arguments)), std::move(receiver), cancel);
        ordered_json answer = co_await running;
        // The text is made before the answer is moved into structuredContent; the other way round
        // it would show a moved-from value. The protocol takes only an object there, so an answer
        // that is an array, say, goes out as text alone.
        result["content"] = textContent(answer);
        if (answer.is_object())
            result["structuredContent"] = std::move(answer);
    } catch (const OperationError &error) {
        // An ordinary result marked as an error, so that the agent can read what went wrong and
        // react to it.
        result["content"] = textContent(ordered_json{{"error", operationErrorToJson(error)}});
        result["isError"] = true;
    } catch (...) {
        // Kept for later, so that the disconnect below runs on this path too before the exception
        // goes on.
        failure = std::current_exception();
    }
    QObject::disconnect(listening);
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

QCoro::Task<void> serveMcp(ActionCaller caller, QString version, QIODevice *device, QByteArray alreadyRead,
                           McpTools tools)
{
    mcp::ServerOptions options;
    options.identity = {QStringLiteral("quorvel"), QStringLiteral("Quorvel"), version};
    options.capabilities = {{"tools", {{"listChanged", true}}}};
    options.instructions = mcpServerInstructions();
    mcp::Server server(std::move(options));
    for (const auto &[annotations, entry] : tools) {
        mcp::ToolDefinition tool;
        tool.declaration = mcpToolDeclaration(annotations, *entry);
        // The handler copies the pointer, not the entry: the catalogue entries must live at least
        // as long as the server.
        const ToolCatalogEntry *held = entry;
        tool.handler = [caller, held](ordered_json arguments, std::shared_ptr<mcp::ToolCall> call) {
            return callMcpTool(caller, held, std::move(arguments), std::move(call));
        };
        server.addTool(std::move(tool));
    }
    const StopSignalPtr done = StopSignal::create();
    QObject::connect(&server, &mcp::Server::closed, done.get(), [done] { done->fire(); });
    mcp::LineChannel channel(device, std::move(alreadyRead));
    server.connectTo(&channel);
    // The server may close while it is being connected. The signal would then be past and the wait
    // would never resume, hence the question first.
    if (!done->isFired())
        co_await qCoro(done.get(), &StopSignal::fired);
}

QCoro::Task<void> runMcpSession(SessionMessage message, QIODevice *device, QByteArray alreadyRead,
                                std::shared_ptr<ActionSession> session, McpOffer offer)
{
    std::exception_ptr failure;
    try {
        // The tools are listed inside the try, so a failure to list them closes the session as
        // well.
        auto serving =
            serveMcp(offer.callerFor(session), message.appVersion, device, std::move(alreadyRead), offer.tools());
        co_await serving;
    } catch (...) {
        failure = std::current_exception();
    }
    session->close();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace quorvel
