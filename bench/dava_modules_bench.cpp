// Dava modules and their HTTP, each beside a bare reference in the same run:
//  - a module call answering 100 cards through the instance (request, worker, answer
//    limit, the answer as JSON), beside a direct call of the same function in an
//    interpreter of this thread;
//  - 500 fetches of 100 KB from a loopback server through the script HTTP (request
//    checks, host rule, manual redirects, the body limit), beside plain
//    QNetworkAccessManager GETs.
// Goals: within 2x and under 3 ms a call; within 1.2x.

#include "app/sources/dava_modules/dava_module_instance.h"
#include "app/sources/script_http/script_fetcher.h"
#include "bench/bench_reporter.h"
#include "platform/dava/interpreter.h"
#include "tests/app/sources/script_http/loopback_http_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotask.h>

using namespace quorvel;
using nlohmann::ordered_json;

namespace {

// With base 1000 the keys run from '1000' to '1099', and the last card has ratings 990. The keys
// differ, so the answer holds exactly 100 cards, the number the first benchmark checks.
const QString cardsScript = QStringLiteral(R"(
fun cards(request) {
  final out = {};
  for (var i = 0; i < 100; i++) {
    out['${request.base + i}'] = {name: 'App $i', subtitle: 'The app number $i', developer: 'Maker', ratings: i * 10};
  }
  return {cards: out, subtitles: true};
}
)");

// The folder is declared before the module and so is destroyed after it, which keeps the script on
// disk for the module's whole life.
void BM_ModuleCallThroughInstance(benchmark::State &state)
{
    QTemporaryDir folder;
    QFile script(folder.filePath("main.ht"));
    script.open(QIODevice::WriteOnly);
    script.write(cardsScript.toUtf8());
    // Closing flushes the script to disk; prepare must not meet a half-written file.
    script.close();
    ModuleManifest manifest;
    manifest.id = "bench";
    manifest.name = "Bench";
    manifest.run.scriptPath = "main.ht";
    DavaModuleInstance module(manifest, folder.path(), [](const QString &) {});
    // waitFor runs an event loop until the task is done. Preparing is awaited here, before the
    // loop, so the start is not part of a call's time.
    QCoro::waitFor(module.prepare());
    for (auto _ : state) {
        const ordered_json answer = QCoro::waitFor(module.call(EModuleCall::cards, {{"base", 1000}}, nullptr));
        if (answer["cards"].size() != 100)
            state.SkipWithError("the module did not answer 100 cards");
        benchmark::DoNotOptimize(answer);
    }
    // Awaited while manifest and folder still exist, so the module has ended its work before they
    // go.
    QCoro::waitFor(module.dispose());
}
BENCHMARK(BM_ModuleCallThroughInstance)->Unit(benchmark::kMillisecond)->Iterations(200);

// Evaluates the same script text as the module does, without the instance around it. Building the
// request from JSON and turning the answer back into JSON stay inside the loop, because the call
// through the instance also starts and ends with JSON.
void BM_ModuleFunctionDirect(benchmark::State &state)
{
    dava::Interpreter in(QStringLiteral("/module"));
    in.evaluate(QStringLiteral("/module/main.ht"), cardsScript);
    for (auto _ : state) {
        const ordered_json answer =
            in.toPlain(in.call(QStringLiteral("cards"), {in.fromJson(ordered_json{{"base", 1000}})}));
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(BM_ModuleFunctionDirect)->Unit(benchmark::kMillisecond)->Iterations(200);

// Both fetch benchmarks use this count for the loop and for the expected total: 500 * 102,400 =
// 51,200,000 bytes.
constexpr int fetchCount = 500;

// Created on the first call and shared by both fetch benchmarks. Each of them asks for the address
// before its loop, so starting the server is not timed.
test::LoopbackHttpServer &server()
{
    static test::LoopbackHttpServer loopback([](const test::LoopbackHttpServer::Received &) {
        return test::LoopbackHttpServer::Answer{200, {{"Content-Type", "text/plain"}}, QByteArray(100 * 1024, 'x')};
    });
    return loopback;
}

void BM_FetchesThroughScriptHttp(benchmark::State &state)
{
    ModuleManifest manifest;
    // Names the host of the loopback server, for the host rule that the script HTTP applies to a
    // module's fetches.
    manifest.addresses = {"127.0.0.1"};
    ScriptFetcher fetcher;
    const std::string url = server().address("/page").toStdString();
    for (auto _ : state) {
        qsizetype bytes = 0;
        // Each fetch is awaited before the next begins, so this measures 500 fetches in a row and
        // not parallel ones. The reference to the text points into a temporary answer, which lives
        // until the end of the statement, long enough for size().
        for (int i = 0; i < fetchCount; ++i)
            bytes += qsizetype(QCoro::waitFor(fetcher.fetch(manifest, {{"url", url}}, {}))["text"]
                                   .get_ref<const std::string &>()
                                   .size());
        if (bytes != qsizetype(fetchCount) * 100 * 1024)
            state.SkipWithError("a fetch came back short");
    }
}
// One iteration already holds 500 fetches, so a single one is enough.
BENCHMARK(BM_FetchesThroughScriptHttp)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FetchesPlainNetworkManager(benchmark::State &state)
{
    QNetworkAccessManager network;
    const QUrl url(QString::fromLatin1(server().address("/page")));
    for (auto _ : state) {
        qsizetype bytes = 0;
        for (int i = 0; i < fetchCount; ++i) {
            std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
            QCoro::waitFor(qCoro(reply.get()).waitForFinished());
            // Decoded to a QString so that the reference also does the work of making text. The
            // body is all 'x', so the decoded length equals the number of bytes and the same total
            // can be checked.
            bytes += QString::fromUtf8(reply->readAll()).size();
        }
        if (bytes != qsizetype(fetchCount) * 100 * 1024)
            state.SkipWithError("a fetch came back short");
    }
}
BENCHMARK(BM_FetchesPlainNetworkManager)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // The event loops behind waitFor and the network classes need the application object, so it
    // exists before any benchmark runs.
    QCoreApplication app(argc, argv);
    using quorvel::bench::Ratio;
    return quorvel::bench::runPairs(
        argc, argv,
        {
            {"module call, 100 cards", "BM_ModuleCallThroughInstance", "BM_ModuleFunctionDirect", Ratio::Time},
            {"500 fetches of 100 KB", "BM_FetchesThroughScriptHttp", "BM_FetchesPlainNetworkManager", Ratio::Time},
        });
}
