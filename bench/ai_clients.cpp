// The AI clients, each beside a bare reference in the same run:
//  - 2,000 answers per wire format (Anthropic, Gemini, OpenAI-style, Ollama) from the
//    ai_standin program on loopback, replies of 1 kB and 100 kB, beside raw
//    QNetworkAccessManager POSTs of the same bytes with the same headers;
//  - parseAiJsonReply of a 1 MB reply beside nlohmann's parse of the same text;
//  - an agent run of a fake program (its own 0700 folder, its process group, PATH,
//    input and output) beside posix_spawn of the same program and a wait.
// Goals: within 1.2x at 100 kB and 1.5x at 1 kB; within 1.5x; within 1.5x.

#include "app/ai/agents/agent_run.h"
#include "app/ai/clients/ai_json_reply.h"
#include "app/ai/clients/anthropic_client.h"
#include "app/ai/clients/gemini_client.h"
#include "app/ai/clients/ollama_client.h"
#include "app/ai/clients/openai_style_client.h"
#include "bench/bench_reporter.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotask.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

using namespace quorvel;

// The program has to declare this POSIX variable itself; spawnAndWait passes it on so that the
// child gets this process's environment.
extern char **environ;

namespace {

constexpr int answerCount = 2000;
const QString key = QStringLiteral("sk-bench-4Rt9");

// The values index serviceNames here and the labels in main, and they are the number in names such
// as BM_Answers/format:1/bytes:1024, so the lists must keep the same order.
enum Format { anthropic, gemini, openAi, ollama };
const char *const serviceNames[] = {"anthropic", "gemini", "openai", "ollama"};

// The model's answer text for a reply body of about this many bytes.
std::string answerText(int replyBytes)
{
    const int envelope = 400; // the service's fields around the text, and its escapes
    // For 1024 bytes the padding is 624 letters, for 100 kB it is 102,000; max keeps 10 letters
    // when the size is below 410. The text is itself a JSON object whose "ok" is true, the field
    // answerMany counts.
    return "{\"ok\":true,\"pad\":\"" + std::string(std::max(10, replyBytes - envelope), 'a') + "\"}";
}

AiRequest pingRequest()
{
    AiRequest request;
    request.system = QStringLiteral("Answer with JSON only, following the schema.");
    request.user = QStringLiteral("Set \"ok\" to true.");
    request.schemaName = QStringLiteral("ping");
    request.schema = AiJson::parse(R"({"type":"object","required":["ok"],"properties":{"ok":{"type":"boolean"}}})");
    return request;
}

// One ai_standin for a format and reply size; --log only where the sent bytes are captured.
class StandIn
{
public:
    // Blocks until the program has printed its first line, so address() can be used as soon as the
    // object exists.
    StandIn(Format format, int replyBytes, bool logged)
    {
        // The scenario holds the same key that clientFor hands to the clients; for Ollama it is
        // null, since OllamaClient is built without one.
        const AiJson scenario = {{"service", serviceNames[format]},
                                 {"key", format == ollama ? AiJson() : AiJson(key.toStdString())},
                                 {"text", answerText(replyBytes)}};
        QFile file(m_folder.filePath("scenario.json"));
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray::fromStdString(scenario.dump()));
        // Closing writes out what QFile still buffers, so the scenario is complete before the
        // program that reads it starts.
        file.close();
        QStringList arguments{file.fileName()};
        if (logged)
            arguments << "--log" << m_folder.filePath("log.jsonl");
        m_process.start(QStringLiteral(QUORVEL_AI_STANDIN), arguments);
        m_process.waitForStarted();
        // Waits for a whole line, the port number. A wait of 10 seconds without data, or the end
        // of the process, ends the loop too; toInt() then gives 0 if no number was read.
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
        }
        m_port = m_process.readLine().trimmed().toInt();
    }
    ~StandIn()
    {
        // kill() only sends the signal; the wait lets the process end before m_process is
        // destroyed and the folder is removed.
        m_process.kill();
        m_process.waitForFinished();
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    // Needs an object made with logged set, after at least one request: only then has the program
    // been given a log file to write.
    AiJson lastRequest() const
    {
        QFile file(m_folder.filePath("log.jsonl"));
        file.open(QIODevice::ReadOnly);
        // The log has one JSON object per line. Trimming drops the final line break, which would
        // otherwise make the last piece of the split empty.
        const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
        return AiJson::parse(lines.last().toStdString());
    }

private:
    // Declared before the process and so destroyed after it: the scenario and the log stay in
    // place while the program can still use them.
    QTemporaryDir m_folder;
    QProcess m_process;
    int m_port = 0;
};

// The base address differs by service: two get /v1, Gemini gets /v1beta and Ollama the bare
// address. Callers declare the network manager before the client, so the client is destroyed
// first.
std::unique_ptr<AiClient> clientFor(Format format, QNetworkAccessManager *network, const QString &address)
{
    switch (format) {
    case anthropic:
        return std::make_unique<AnthropicClient>(network, "Bench", address + "/v1", key);
    case gemini:
        return std::make_unique<GeminiClient>(network, "Bench", address + "/v1beta", key);
    case openAi:
        return std::make_unique<OpenAiStyleClient>(network, "Bench", address + "/v1", key,
                                                   OpenAiStyleClient::Options{});
    case ollama:
        return std::make_unique<OllamaClient>(network, "Bench", address, 16384);
    }
    return nullptr;
}

// Asks one question after the other, never two at once, so the time is the sum of the single
// exchanges. The client is held by reference and must live until the task ends; the callers block
// in waitFor until then.
QCoro::Task<int> answerMany(AiClient &client, int count)
{
    int answered = 0;
    for (int i = 0; i < count; ++i) {
        // The request is built anew for each answer, so making it, with the parse of its schema,
        // is part of the measured time.
        const AiAnswer answer = co_await client.answer(pingRequest(), nullptr, EAiEffort::auto_, "bench-model");
        // A missing "ok" counts as false. With 2,000 good answers the sum is 2,000, the number
        // BM_Answers compares with.
        answered += answer.reply.value("ok", false) ? 1 : 0;
    }
    co_return answered;
}

// What our client sends for a format: the path, the headers and the body's bytes.
struct SentRequest
{
    QString path;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

SentRequest capturedRequest(Format format, int replyBytes)
{
    static std::map<std::pair<int, int>, SentRequest> captured;
    auto found = captured.find({format, replyBytes});
    if (found != captured.end())
        return found->second;
    StandIn standIn(format, replyBytes, true);
    QNetworkAccessManager network;
    auto client = clientFor(format, &network, standIn.address());
    QCoro::waitFor(answerMany(*client, 1));
    const AiJson request = standIn.lastRequest();
    SentRequest sent{QString::fromStdString(request["path"].get<std::string>()),
                     {},
                     QByteArray::fromStdString(request["body"].dump())};
    // Takes over only the headers the client really sent out of those that matter to the services.
    // The lookup is case-sensitive, so it relies on lower-case names in the log. Headers such as
    // Host and Content-Length are left to QNetworkAccessManager, which sets them itself.
    for (const char *name : {"content-type", "x-api-key", "anthropic-version", "x-goog-api-key", "authorization"})
        if (request["headers"].contains(name))
            sent.headers.append({name, QByteArray::fromStdString(request["headers"][name].get<std::string>())});
    return captured.emplace(std::pair{int(format), replyBytes}, sent).first->second;
}

// The address and the request are taken by value: a coroutine copies its parameters into its own
// frame, so they last across the waits. The network manager is only referenced and must outlive
// the task.
QCoro::Task<qsizetype> postMany(QNetworkAccessManager &network, QUrl url, SentRequest sent, int count)
{
    qsizetype bytes = 0;
    for (int i = 0; i < count; ++i) {
        QNetworkRequest request(url);
        // Keeps Qt from following a redirect by itself, so each round stays a single exchange.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        for (const auto &[name, value] : sent.headers)
            request.setRawHeader(name, value);
        std::unique_ptr<QNetworkReply> reply(network.post(request, sent.body));
        co_await qCoro(reply.get()).waitForFinished();
        bytes += reply->readAll().size();
    }
    co_return bytes;
}

void BM_Answers(benchmark::State &state)
{
    const auto format = Format(state.range(0));
    const int replyBytes = int(state.range(1));
    // The program start and the client's construction stand before the loop and are not timed. The
    // one timed iteration holds all 2,000 answers.
    StandIn standIn(format, replyBytes, false);
    QNetworkAccessManager network;
    auto client = clientFor(format, &network, standIn.address());
    for (auto _ : state)
        if (QCoro::waitFor(answerMany(*client, answerCount)) != answerCount)
            state.SkipWithError("an answer was not read");
}

void BM_RawPosts(benchmark::State &state)
{
    const auto format = Format(state.range(0));
    const int replyBytes = int(state.range(1));
    const SentRequest sent = capturedRequest(format, replyBytes);
    StandIn standIn(format, replyBytes, false);
    QNetworkAccessManager network;
    const QUrl url(standIn.address() + sent.path);
    for (auto _ : state)
        if (QCoro::waitFor(postMany(network, url, sent, answerCount)) < qsizetype(answerCount) * replyBytes / 2)
            state.SkipWithError("a reply came back short");
}

void formatsAndSizes(benchmark::internal::Benchmark *benchmark)
{
    // Four formats by two sizes make eight variants of each benchmark. The argument names become
    // part of the benchmark names, and main builds its pairs from the same spelling.
    for (int format : {anthropic, gemini, openAi, ollama})
        for (int bytes : {1024, 100 * 1024})
            benchmark->Args({format, bytes});
    benchmark->ArgNames({"format", "bytes"})->Unit(benchmark::kMillisecond)->Iterations(1);
}
BENCHMARK(BM_Answers)->Apply(formatsAndSizes);
BENCHMARK(BM_RawPosts)->Apply(formatsAndSizes);

// A reply of about 1 MB: an object holding a list of small records, as a model writes it.
const std::string &megabyteReply()
{
    static const std::string text = [] {
        AiJson items = AiJson::array();
        // The size is checked once per hundred records, since each check writes out the whole
        // list. Both loops advance i, so the batches start at 0, 101, 202 and so on, and no number
        // comes twice.
        for (int i = 0; items.dump().size() < 1024 * 1024; ++i)
            for (int j = 0; j < 100; ++j, ++i)
                items.push_back({{"keyword", "word number " + std::to_string(i)},
                                 {"score", i % 100},
                                 {"reason", "because it fits the app well"}});
        return AiJson{{"ideas", items}}.dump();
    }();
    return text;
}

void BM_ParseReply(benchmark::State &state)
{
    // Turning the text into a QString happens before the loop and is not timed; only the parsing
    // is.
    const QString text = QString::fromStdString(megabyteReply());
    for (auto _ : state) {
        const AiJson reply = parseAiJsonReply(text, QStringLiteral("Bench"));
        // Keeps the compiler from dropping a result that nothing else uses.
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_ParseReply)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ParseNlohmann(benchmark::State &state)
{
    const std::string &text = megabyteReply();
    for (auto _ : state) {
        const AiJson reply = AiJson::parse(text);
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_ParseNlohmann)->Unit(benchmark::kMillisecond)->Iterations(20);

constexpr int runCount = 50;
// Stands between single quotes in the fake agent's script, so it must not contain one. Both sides
// compare the program's output with these exact bytes.
const QByteArray fakeOutput = R"({"type":"result","is_error":false,"result":"{\"ok\":true}"})";

// A fake agent: reads its input, prints one JSON object, ends.
const QString &fakeAgent()
{
    static QTemporaryDir folder;
    // The script is written on the first call and shared by both benchmarks; the static folder
    // keeps it until the program exits.
    static const QString path = [] {
        const QString file = folder.filePath("fake-agent");
        QFile script(file);
        script.open(QIODevice::WriteOnly);
        // The cat reads until its input is closed, so whoever starts the script must close that
        // end or the script never finishes. With %s, printf leaves the backslashes in the output
        // as they are.
        script.write("#!/bin/sh\ncat >/dev/null\nprintf '%s\\n' '" + fakeOutput + "'\n");
        // Closed before it is run, because Linux refuses to execute a file that is still open for
        // writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return file;
    }();
    return path;
}

const QStringList agentArguments{"-p", "--output-format", "json"};

QCoro::Task<int> runAgentMany(int count)
{
    int read = 0;
    for (int i = 0; i < count; ++i) {
        // Each run gets its own folder, made and removed inside the loop, so this work counts
        // towards our time.
        AiTempFolder folder;
        const AgentRunResult result = co_await runAgentProgram(fakeAgent(), agentArguments, folder.path(), nullptr,
                                                               QStringLiteral("Set \"ok\" to true."));
        // Trimming removes the line break the script prints after the object; the rest must match
        // byte for byte.
        read += result.exitCode == 0 && result.output.trimmed().toUtf8() == fakeOutput ? 1 : 0;
    }
    co_return read;
}

void BM_AgentRuns(benchmark::State &state)
{
    for (auto _ : state)
        if (QCoro::waitFor(runAgentMany(runCount)) != runCount)
            state.SkipWithError("a run did not print its answer");
}
BENCHMARK(BM_AgentRuns)->Unit(benchmark::kMillisecond)->Iterations(1);

// posix_spawn of the same program, its input written and its output read through pipes.
bool spawnAndWait()
{
    int input[2], output[2];
    if (pipe(input) != 0 || pipe(output) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    // The child must not keep the writing end of its own input, or cat would never see the end of
    // it.
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    const QByteArray program = fakeAgent().toLocal8Bit();
    std::vector<QByteArray> words{program};
    for (const QString &argument : agentArguments)
        words.push_back(argument.toUtf8());
    // The pointers lead into words, which must stay alive and unchanged until posix_spawn returns.
    // The list begins with the program's path and ends with a null pointer, as the call requires.
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Returns an error number instead of setting errno, with 0 for success. The null attributes
    // leave the child in this process's group.
    const int failed = posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    // While this copy of the writing end stayed open, the read loop below would never reach the
    // end of the output.
    close(output[1]);
    // Without a child nobody holds the reading end, and writing would raise SIGPIPE. The 17 bytes
    // of the question fit into the pipe's buffer, so the write doesn't wait for the child.
    if (failed == 0) {
        const QByteArray question = "Set \"ok\" to true.";
        (void)!write(input[1], question.constData(), size_t(question.size()));
    }
    // Ends the child's input, which lets its cat finish and the answer be printed.
    close(input[1]);
    QByteArray read;
    char buffer[4096];
    // The :: is needed because the local byte array hides the function's name. The loop ends at 0,
    // when the last writing end is closed, or at an error.
    for (ssize_t n; (n = ::read(output[0], buffer, sizeof buffer)) > 0;)
        read.append(buffer, n);
    close(output[0]);
    int status = 0;
    // The test of failed comes first, so waitpid runs only when there is a child; it also reaps
    // that child, leaving no zombie process behind.
    if (failed != 0 || waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && read.trimmed() == fakeOutput;
}

void BM_SpawnAndWait(benchmark::State &state)
{
    for (auto _ : state) {
        int read = 0;
        // The same 50 runs one after another as in runAgentMany, so the two times can be compared
        // directly.
        for (int i = 0; i < runCount; ++i)
            read += spawnAndWait() ? 1 : 0;
        if (read != runCount)
            state.SkipWithError("a run did not print its answer");
    }
}
BENCHMARK(BM_SpawnAndWait)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // Qt's network classes and the waiting in QCoro::waitFor need an application object, so it
    // comes before any benchmark runs.
    QCoreApplication app(argc, argv);
    using quorvel::bench::Ratio;
    std::vector<quorvel::bench::Pair> pairs;
    const char *const labels[] = {"Anthropic", "Gemini", "OpenAI-style", "Ollama"};
    for (int format : {anthropic, gemini, openAi, ollama})
        for (int bytes : {1024, 100 * 1024}) {
            // Must give the name exactly as the reporter keys it, without options such as the
            // iterations: "/format:0/bytes:1024" for the first pair. A pair whose names match no
            // run is left out of the table.
            const std::string args = "/format:" + std::to_string(format) + "/bytes:" + std::to_string(bytes);
            pairs.push_back({std::string("2000 answers, ") + labels[format] + (bytes == 1024 ? " 1 kB" : " 100 kB"),
                             "BM_Answers" + args, "BM_RawPosts" + args, Ratio::Time});
        }
    // Ratio::Time is given because a pair reads as speed by default. The cores setting keeps its
    // default, so runPairs does no pinned pass for these pairs.
    pairs.push_back({"1 MB reply parse", "BM_ParseReply", "BM_ParseNlohmann", Ratio::Time});
    pairs.push_back({"50 agent runs of a fake", "BM_AgentRuns", "BM_SpawnAndWait", Ratio::Time});
    return quorvel::bench::runPairs(argc, argv, pairs);
}
