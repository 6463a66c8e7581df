// Modules, each beside a bare reference in the same run:
//  - results calls (40 a repetition) to a command module answering 50 cards, through routing,
//    pacing and the answer checks, beside bare QProcess starts that write the
//    same request and read the answer;
//  - tools/call over standard streams through the MCP module, beside
//    hand-written JSON-RPC round trips on the same server's pipes;
//  - the same over streamable HTTP, beside plain QNetworkAccessManager POSTs
//    of the same messages in the same session;
//  - readResultsAnswer of 200 cards beside the bare JSON parse.
// Goals: within 1.1x (and under 2 ms added per call), 1.3x, 2x.

#include "app/sources/calls/answer_readers.h"
#include "app/sources/calls/module_request.h"
#include "app/sources/modules/manifest_file.h"
#include "app/sources/routing/operation_calls.h"
#include "app/sources/runtime/mcp_module_instance.h"
#include "platform/desktop/launch/program_search.h"
#include "bench/bench_reporter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

using namespace quorvel;
using json = nlohmann::ordered_json;

namespace {

// QUORVEL_SOURCE_DIR has to be a string literal, because it is joined to the path while compiling.
// The argument may name a folder, as "bench-cards" does, or a file inside one.
QString fixture(const char *relative)
{
    return QStringLiteral(QUORVEL_SOURCE_DIR "/tests/fixtures/sources/modules/") + QLatin1String(relative);
}

// The manager, its settings and the route table are made once, ahead of the loop. Each iteration
// resolves the source from the table and then asks it, so the cost of routing is timed together
// with the call.
void BM_CommandModuleResults(benchmark::State &state)
{
    ModuleManager manager([](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
                          launch::searchFolders(qEnvironmentVariable("PATH")));
    QCoro::waitFor(manager.applySettings({{"bench-cards", fixture("bench-cards"), {}, std::nullopt}}, {}));
    // The route names the module by the id it was given in applySettings, so the two "bench-cards"
    // strings have to stay equal.
    SourceRouteTable routes =
        replaceStoreRoutes({}, EStore::appStore, DataKind::results, SourceRoute{"bench-cards", "d"});
    for (auto _ : state) {
        ResultsAnswer answer = QCoro::waitFor(
            resultsFromSource(resolveDataSource(manager, routes, "us", DataKind::results), "chess", "us"));
        // A failed or shortened answer could come back sooner than a full one, so a count other
        // than 50 is reported as an error and not passed off as a good time.
        if (answer.apps.size() != 50)
            state.SkipWithError("the module did not answer 50 cards");
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(BM_CommandModuleResults)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_ReferenceBareProcess(benchmark::State &state)
{
    // The request is built and dumped once, so the loop below times the process and its pipes but
    // not the making of the JSON.
    const QByteArray request = QByteArray::fromStdString(
        buildModuleRequest(EModuleCall::results, "us", json{{"phrase", "chess"}}, json{{"settings", json::object()}})
            .dump());
    for (auto _ : state) {
        // A new QProcess for each iteration keeps the start of the interpreter inside the measured
        // time.
        QProcess process;
        process.setWorkingDirectory(fixture("bench-cards"));
        process.start("python3", {"cards.py"});
        process.write(request);
        // Closing the channel gives the script the end of its input once the buffered request is
        // written. A script that reads to the end would otherwise keep waiting, and
        // waitForFinished would run into its 10 seconds.
        process.closeWriteChannel();
        process.waitForFinished(10000);
        const QByteArray answer = process.readAllStandardOutput();
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(BM_ReferenceBareProcess)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_McpToolCallStdio(benchmark::State &state)
{
    // std::get throws if readManifestFile returned something other than a manifest, so the
    // benchmark stops here and does not time a module that was never loaded.
    ModuleManifest manifest = std::get<ModuleManifest>(readManifestFile(fixture("mcp-store")));
    McpModuleInstance instance(manifest, fixture("mcp-store"), launch::searchFolders(qEnvironmentVariable("PATH")),
                               []() -> QCoro::Task<ModuleValues> { co_return ModuleValues{}; }, {});
    const json request = buildModuleRequest(EModuleCall::hints, "us", json{{"term", "pid"}});
    // One call is made before the loop, so work done only for the first call stays out of the 1000
    // timed ones. The reference likewise starts its server and shakes hands before its loop.
    QCoro::waitFor(instance.call(EModuleCall::hints, request, nullptr));
    for (auto _ : state) {
        json answer = QCoro::waitFor(instance.call(EModuleCall::hints, request, nullptr));
        benchmark::DoNotOptimize(answer);
    }
    // Disposal is waited for while the instance is still in scope, and after the loop, so it adds
    // nothing to the time.
    QCoro::waitFor(instance.dispose());
}
BENCHMARK(BM_McpToolCallStdio)->Unit(benchmark::kMicrosecond)->Iterations(1000);

void BM_ReferenceHandWrittenJsonRpc(benchmark::State &state)
{
    QProcess server;
    server.setWorkingDirectory(fixture("mcp-store"));
    server.start("node", {"server.mjs"});
    server.waitForStarted();
    // Sends one message as one line and returns the next line from the server. dump() without an
    // indent writes no line breaks, so the added newline is the only one and marks the end of the
    // message. Use it just for messages that get an answer, since it waits until a whole line is
    // there.
    auto roundTrip = [&server](const json &message) {
        server.write(QByteArray::fromStdString(message.dump()) + '\n');
        // A read may bring only part of a long line, so the wait is repeated until a newline has
        // arrived.
        while (!server.canReadLine())
            server.waitForReadyRead(10000);
        return server.readLine();
    };
    roundTrip(json{{"jsonrpc", "2.0"},
                   {"id", 0},
                   {"method", "initialize"},
                   {"params",
                    {{"protocolVersion", "2025-11-25"},
                     {"capabilities", json::object()},
                     {"clientInfo", {{"name", "bench"}, {"version", "1"}}}}}});
    // A notification has no id and gets no answer, so it is written directly; roundTrip would wait
    // for a line that does not come. The newline stands in a second, ordinary literal because a
    // raw string would keep the backslash and the n as two characters.
    server.write(R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
                 "\n");
    const json arguments = buildModuleRequest(EModuleCall::hints, "us", json{{"term", "pid"}});
    // Id 0 went to initialize, so the calls count from 1 and no id is used twice in the session.
    qint64 id = 1;
    for (auto _ : state) {
        const QByteArray line = roundTrip(json{{"jsonrpc", "2.0"},
                                               {"id", id++},
                                               {"method", "tools/call"},
                                               {"params", {{"name", "store_hints"}, {"arguments", arguments}}}});
        // The answer is parsed inside the loop because the module's call also ends in a json
        // value.
        json answer = json::parse(line.constBegin(), line.constEnd());
        benchmark::DoNotOptimize(answer);
    }
    server.closeWriteChannel();
    server.waitForFinished(5000);
}
BENCHMARK(BM_ReferenceHandWrittenJsonRpc)->Unit(benchmark::kMicrosecond)->Iterations(1000);

// The fixture MCP server over HTTP on a free loopback port, for one benchmark.
struct HttpServer
{
    QProcess process;
    int port = 0;
    // Blocks until the server prints its first output, which must begin with the port as a line of
    // its own. If that text is not a number, toInt gives 0 and the port is 0.
    HttpServer()
    {
        process.start("node", {fixture("mcp-store/server.mjs"), "--http"});
        process.waitForStarted();
        process.waitForReadyRead(20000);
        port = process.readLine().trimmed().toInt();
    }
    // Ends the process and waits up to 5 seconds for it to be gone, so the next benchmark does not
    // share the machine with it.
    ~HttpServer()
    {
        process.closeWriteChannel();
        process.kill();
        process.waitForFinished(5000);
    }
};

void BM_McpToolCallHttp(benchmark::State &state)
{
    // Declared before the instance, so it is destroyed after it and the server still runs while
    // the instance is disposed.
    HttpServer server;
    ModuleManifest manifest = std::get<ModuleManifest>(readManifestFile(fixture("mcp-http-store")));
    // The port is known only once the server is up, so the ":1/" in the manifest's address is
    // replaced before the instance is built. With port 43127 it becomes ":43127/".
    manifest.run.address.replace(":1/", QStringLiteral(":%1/").arg(server.port));
    McpModuleInstance instance(manifest, fixture("mcp-http-store"), launch::searchFolders(qEnvironmentVariable("PATH")),
                               []() -> QCoro::Task<ModuleValues> { co_return ModuleValues{}; }, {});
    const json request = buildModuleRequest(EModuleCall::hints, "us", json{{"term", "pid"}});
    QCoro::waitFor(instance.call(EModuleCall::hints, request, nullptr));
    for (auto _ : state) {
        json answer = QCoro::waitFor(instance.call(EModuleCall::hints, request, nullptr));
        benchmark::DoNotOptimize(answer);
    }
    QCoro::waitFor(instance.dispose());
}
BENCHMARK(BM_McpToolCallHttp)->Unit(benchmark::kMicrosecond)->Iterations(1000);

void BM_ReferencePlainHttpPosts(benchmark::State &state)
{
    HttpServer server;
    QNetworkAccessManager network;
    const QUrl address(QStringLiteral("http://127.0.0.1:%1/mcp").arg(server.port));
    // Empty until the first reply. That reply, to initialize, fills it from its header, and the
    // later posts send it back, so initialize must be the first message.
    QByteArray session;
    auto post = [&](const json &message) {
        QNetworkRequest request(address);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("Accept", "application/json, text/event-stream");
        if (!session.isEmpty()) {
            request.setRawHeader("Mcp-Session-Id", session);
            request.setRawHeader("MCP-Protocol-Version", "2025-11-25");
        }
        QNetworkReply *reply = network.post(request, QByteArray::fromStdString(message.dump()));
        // A local event loop turns the asynchronous reply into a blocking call: it runs until
        // finished is emitted, after which the whole body can be read.
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        if (session.isEmpty())
            session = reply->rawHeader("Mcp-Session-Id");
        const QByteArray body = reply->readAll();
        // The body has already been read into its own array, so the reply can go; deleteLater
        // leaves the deletion to an event loop, such as the one of the next post.
        reply->deleteLater();
        return body;
    };
    post(json{{"jsonrpc", "2.0"},
              {"id", 0},
              {"method", "initialize"},
              {"params",
               {{"protocolVersion", "2025-11-25"},
                {"capabilities", json::object()},
                {"clientInfo", {{"name", "bench"}, {"version", "1"}}}}}});
    // Unlike on the pipes, a notification can go through the same helper here, since the POST
    // itself still gets an HTTP reply.
    post(json{{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}});
    const json arguments = buildModuleRequest(EModuleCall::hints, "us", json{{"term", "pid"}});
    qint64 id = 1;
    for (auto _ : state) {
        const QByteArray body = post(json{{"jsonrpc", "2.0"},
                                          {"id", id++},
                                          {"method", "tools/call"},
                                          {"params", {{"name", "store_hints"}, {"arguments", arguments}}}});
        // A JSON body, or an event stream whose data line is the answer.
        const qsizetype data = body.indexOf("data: ");
        // Skips the six characters of "data: " and stops before the line's newline. In "event:
        // message\ndata: {}\n" the mark is at 15 and the newline at 23, so 23 - 15 - 6 = 2
        // characters are taken, the "{}".
        const QByteArray message = data < 0 ? body : body.mid(data + 6, body.indexOf('\n', data) - data - 6);
        json answer = json::parse(message.constBegin(), message.constEnd());
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(BM_ReferencePlainHttpPosts)->Unit(benchmark::kMicrosecond)->Iterations(1000);

// Builds cards with ids 100000 to 100199. The ranking holds the same ids that key the apps, so
// each ranked id has its card.
QByteArray resultsOf200Cards()
{
    json ranking = json::array();
    json apps = json::object();
    for (int i = 0; i < 200; ++i) {
        const std::string id = std::to_string(100000 + i);
        ranking.push_back(id);
        apps[id] = {{"name", "App " + id},
                    {"subtitle", "Sub"},
                    {"developer", "Dev"},
                    {"stars", 4.2},
                    {"ratings", 1000 + i},
                    {"installs", 50000},
                    {"installsBelow", 100000},
                    {"icon", "https://example.com/" + id + ".png"},
                    {"url", "https://example.com/app/" + id}};
    }
    return QByteArray::fromStdString(json{{"ranking", ranking}, {"apps", apps}, {"subtitles", true}}.dump());
}

void BM_ReadResultsAnswer200(benchmark::State &state)
{
    // Both benchmarks of this pair parse the same text, made before the loop, so the gap between
    // them is what readResultsAnswer adds to the parse.
    const QByteArray text = resultsOf200Cards();
    for (auto _ : state) {
        ResultsAnswer answer = readResultsAnswer(json::parse(text.constBegin(), text.constEnd()));
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(BM_ReadResultsAnswer200)->Unit(benchmark::kMicrosecond);

void BM_ReferenceBareParse200(benchmark::State &state)
{
    const QByteArray text = resultsOf200Cards();
    for (auto _ : state) {
        json answer = json::parse(text.constBegin(), text.constEnd());
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(BM_ReferenceBareParse200)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt's processes, network and event loops need the application object, so it is made before
    // the benchmarks run.
    QCoreApplication app(argc, argv);
    using quorvel::bench::Ratio;
    // Each row joins a label to two benchmarks by name. The strings must match the function names
    // registered above, so renaming a function means changing its row too.
    return quorvel::bench::runPairs(
        argc, argv,
        {
            {"command module call", "BM_CommandModuleResults", "BM_ReferenceBareProcess", Ratio::Time},
            {"MCP tool call (stdio)", "BM_McpToolCallStdio", "BM_ReferenceHandWrittenJsonRpc", Ratio::Time},
            {"MCP tool call (HTTP)", "BM_McpToolCallHttp", "BM_ReferencePlainHttpPosts", Ratio::Time},
            {"results answer, 200 cards", "BM_ReadResultsAnswer200", "BM_ReferenceBareParse200", Ratio::Time},
        });
}
