// mcp_test_server: the MCP server of platform/mcp over standard input and output, with a
// few test tools, so that outside clients (the official SDK, the inspector) can check it.
//   echo            gives its arguments back, as text and as structured content
//   slow {steps}    one progress notification a step, 20 ms apart, then "done"
//   wait_for_cancel runs until the client cancels it, and says so on standard error
//   fail            answers with the JSON-RPC error -32001 "refused"
#include "platform/mcp/line_channel.h"
#include "platform/mcp/mcp_client.h"
#include "platform/mcp/mcp_server.h"
#include "platform/mcp/memory_pipe.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <cstdio>
#include <unistd.h>

using namespace quorvel::mcp;
using nlohmann::ordered_json;

namespace {

ordered_json textResult(const std::string &text)
{
    return {{"content", ordered_json::array({{{"type", "text"}, {"text", text}}})}};
}

ToolDefinition tool(const char *name, const char *description, ToolHandler handler)
{
    return {{{"name", name}, {"description", description}, {"inputSchema", {{"type", "object"}}}}, std::move(handler)};
}

void addTestTools(Server &server)
{
    server.addTool(tool("echo", "Gives its arguments back",
                        [](ordered_json arguments, std::shared_ptr<ToolCall>) -> QCoro::Task<ordered_json> {
                            ordered_json result = textResult(arguments.dump());
                            result["structuredContent"] = arguments;
                            co_return result;
                        }));
    server.addTool(tool("slow", "Reports each of its steps",
                        [](ordered_json arguments, std::shared_ptr<ToolCall> call) -> QCoro::Task<ordered_json> {
                            const int steps = arguments.value("steps", 3);
                            const ordered_json token = call->meta().value("progressToken", ordered_json());
                            for (int step = 1; step <= steps && !call->isCancelled(); ++step) {
                                QTimer timer;
                                timer.setSingleShot(true);
                                timer.start(20);
                                co_await timer;
                                if (!token.is_null())
                                    call->notify(QStringLiteral("notifications/progress"),
                                                 {{"progressToken", token},
                                                  {"progress", step},
                                                  {"total", steps},
                                                  {"message", "step " + std::to_string(step)}});
                            }
                            // A little work after the last report: the SDK's client drops a notification that
                            // comes in one read with the answer of its request.
                            QTimer last;
                            last.setSingleShot(true);
                            last.start(20);
                            co_await last;
                            co_return textResult("done");
                        }));
    server.addTool(tool("wait_for_cancel", "Runs until cancelled",
                        [](ordered_json, std::shared_ptr<ToolCall> call) -> QCoro::Task<ordered_json> {
                            if (!call->isCancelled())
                                co_await qCoro(call.get(), &ToolCall::cancelled);
                            std::fprintf(stderr, "cancelled %s\n", call->requestId().dump().c_str());
                            std::fflush(stderr);
                            co_return textResult("cancelled");
                        }));
    server.addTool(tool("fail", "Refuses", [](ordered_json, std::shared_ptr<ToolCall>) -> QCoro::Task<ordered_json> {
        throw McpError(-32001, QStringLiteral("refused"));
        co_return ordered_json();
    }));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ServerOptions options;
    options.identity = {QStringLiteral("mcp-test-server"), QStringLiteral("MCP test server"), QStringLiteral("1.0.0")};
    options.capabilities = {{"tools", {{"listChanged", true}}}};
    options.instructions = QStringLiteral("Test tools.");
    Server server(options);
    addTestTools(server);

    // The server's end of an in-memory pipe; the other end is bridged to the standard streams.
    MemoryPipe pipe;
    LineChannel channel(pipe.first.get());
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[65536];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count > 0) {
            pipe.second->write(buffer, count);
            return;
        }
        input.setEnabled(false);
        pipe.second->close();
    });
    QObject::connect(pipe.second.get(), &QIODevice::readyRead, [&] {
        const QByteArray bytes = pipe.second->readAll();
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
        std::fflush(stdout);
    });
    QObject::connect(&server, &Server::closed, &app, &QCoreApplication::quit);
    server.connectTo(&channel);
    return app.exec();
}
