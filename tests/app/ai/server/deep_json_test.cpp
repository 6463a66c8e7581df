// JSON nested past the bound at every door the app reads from outside: an MCP line of
// an agent, the first line of a channel session, and an MCP module's answer (its text,
// or the whole message). Each depth gets its answer, the app lives on, and the peak
// memory of the process stays near where it was.

#include "server_fixture.h"
#include "server_peer.h"

#include "app/sources/calls/module_request.h"
#include "app/sources/modules/manifest_file.h"
#include "app/sources/runtime/mcp_module_instance.h"
#include "platform/desktop/launch/child_job.h"
#include "platform/desktop/launch/program_search.h"
#include "tests/support/deep_json.h"
#include "tests/support/peak_memory.h"

using namespace quorvel;
using namespace quorvel::test;
using nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

ordered_json rpcRequest(int id, const char *method, ordered_json params = ordered_json::object())
{
    return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}

// "error CODE" or "result" of an MCP answer.
QString rpcOutcome(const ordered_json &answer)
{
    if (answer.contains("error"))
        return QStringLiteral("error %1").arg(answer["error"]["code"].get<int>());
    return answer.contains("result") ? QStringLiteral("result") : QString::fromStdString(answer.dump());
}

class DeepJson : public ServerFixture
{
protected:
    // A tools/call whose whole line nests `depth` deep: the message, its params and
    // their arguments are three levels, an argument the rest. The session answers a
    // ping after it.
    QString mcpLineAnswer(int depth)
    {
        ServerPeer peer(server->port());
        peer.send(secretLine());
        peer.sendJson(mcpSessionLine());
        if (peer.nextLine() != R"({"type":"hello","version":2,"by":"Quorvel"})")
            return QStringLiteral("no hello");
        peer.sendJson(rpcRequest(1, "initialize",
                                 {{"protocolVersion", "2025-06-18"},
                                  {"capabilities", ordered_json::object()},
                                  {"clientInfo", {{"name", "test"}, {"version", "1"}}}}));
        peer.nextAnswer();
        peer.sendJson({{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}});
        peer.send(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"no_such_tool","arguments":{"v":)" +
                  nestedArrays(depth - 3) + "}}}\n");
        const QString outcome = rpcOutcome(peer.nextAnswer());
        peer.sendJson(rpcRequest(3, "ping"));
        if (peer.nextAnswer().dump() != R"({"jsonrpc":"2.0","id":3,"result":{}})")
            return outcome + QStringLiteral(", then no answer to a ping");
        return outcome;
    }

    // A session line whose extra member nests the whole line `depth` deep; what the
    // server answers it with.
    QString channelAnswer(int depth)
    {
        ServerPeer peer(server->port());
        peer.send(secretLine());
        peer.send(R"({"type":"session","version":2,"kind":"mcp","appVersion":"1","extra":)" + nestedArrays(depth - 1) +
                  "}\n");
        const ordered_json answer = peer.nextJson();
        if (answer.value("type", "") == "error")
            return QStringLiteral("error: ") + QString::fromStdString(answer["error"]["message"].get<std::string>());
        return QString::fromStdString(answer.dump());
    }
};

// One hints call of the misbehaving MCP module in the given mode: the answer or
// "kind: message" of the failure.
QString moduleAnswer(const QString &mode)
{
    const QString folder = fixturePath(QStringLiteral("sources/modules/mcp-misbehaving"));
    ModuleManifest manifest = std::get<ModuleManifest>(readManifestFile(folder));
    manifest.run.command = {"python3", "server.py", mode};
    McpModuleInstance instance(
        manifest, folder, launch::searchFolders(qEnvironmentVariable("PATH")),
        []() -> QCoro::Task<ModuleValues> { co_return ModuleValues{}; }, [](const QString &) {});
    QString outcome;
    try {
        outcome = QString::fromStdString(
            awaitTask(instance.call(EModuleCall::hints,
                                    buildModuleRequest(EModuleCall::hints, "us", ordered_json{{"term", "x"}}), nullptr))
                .dump());
    } catch (const SourceError &error) {
        outcome = enumName(error.kind()) + ": " + error.message();
    }
    awaitTask(instance.dispose());
    return outcome;
}

} // namespace

TEST_F(DeepJson, EachDoorRefusesNestingPastTheBoundWithBoundedMemory)
{
    startAccepting();
    const QString notJson = QStringLiteral("unreadable: Misbehaving MCP answered with something that is not JSON");
    const QString tooDeep = QStringLiteral("error: quorvel has to open its session first. nested more than 64 deep");
    const struct
    {
        const char *door;
        int depth;
        QString answer;
    } cases[] = {
        {"mcp line", 64, "error -32602"},
        {"mcp line", 65, "error -32700"},
        {"mcp line", 100'000, "error -32700"},
        {"mcp line", 3'500'000, "error -32700"},
        {"channel", 64, R"({"type":"hello","version":2,"by":"Quorvel"})"},
        {"channel", 65, tooDeep},
        {"channel", 100'000, tooDeep},
        // Past the first line's megabyte, the length refuses it before its depth does.
        {"channel", 3'500'000, "error: quorvel has to open its session first. The first line is too long."},
        {"module text", 64, QString::fromLatin1(nestedArrays(64))},
        {"module text", 65, notJson},
        {"module text", 100'000, notJson},
        {"module text", 3'500'000, notJson},
        {"module message", 64, QString::fromLatin1(nestedArrays(62))},
        {"module message", 65, notJson},
        {"module message", 100'000, notJson},
        {"module message", 3'500'000, notJson},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.door) + " nested " + std::to_string(c.depth));
        const PeakMemoryProbe memory;
        ASSERT_TRUE(memory.isReady());
        const QString door = QString::fromLatin1(c.door);
        QString answer;
        if (door == "mcp line")
            answer = mcpLineAnswer(c.depth);
        else if (door == "channel")
            answer = channelAnswer(c.depth);
        else if (door == "module text")
            answer = moduleAnswer(QStringLiteral("deep-text-%1").arg(c.depth));
        else
            answer = moduleAnswer(QStringLiteral("deep-message-%1").arg(c.depth));
        EXPECT_EQ(answer.toStdString(), c.answer.toStdString());
        if (peakMemoryIsMeaningful)
            EXPECT_LT(memory.growthKiB(), 64 * 1024);
    }
    EXPECT_TRUE(server->isAccepting());
    EXPECT_TRUE(spinUntil([] { return launch::ChildJob::liveJobCount() == 0; }, 10s));
}
