// The console, one run, medians of 200:
// (a) `quorvel apps --json` over 20 apps, start to exit, beside `quorvel mcp` making one
//     apps_list call (start, initialize, the call, end);
// (b) the text form of a 5,000-row keywords_list answer beside nlohmann's dump(2);
// (c) writeAgentConfig of a 1 MB ~/.claude.json beside a QSaveFile write of the same bytes.
//   console_bench (quorvel and Quorvel from the build's bin folder, shell_seed beside it)

#include "app/ai/agent_setup/agent_config.h"
#include "app/ai/console/console_render.h"
#include "bench/bench_reporter.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. Passing it to posix_spawn gives the tool the
// variables main sets, QUORVEL_HOME among them.
extern char **environ;

using namespace quorvel;

namespace {

// Used as the repetition count with one iteration each, so every run is a sample of its own and a
// median can be taken.
constexpr int rounds = 200;
// Set by main before the first runTool call, which builds the tool's path from it.
QString binFolder;
// Points at a local of main, so it is valid only while main runs.
QTemporaryDir *home = nullptr;

// Runs the program with the arguments, its output read whole; gives the exit code.
int runTool(const std::vector<std::string> &arguments, const std::string &input, std::string *output)
{
    // Index 0 is the read end and 1 the write end: the tool reads in[0] and writes out[1], while
    // this side keeps in[1] and out[0].
    int in[2];
    int out[2];
    // Closed on exec: an app the tool starts must hold no end of these pipes.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 leaves the close-on-exec flag off the new descriptor, so 0 and 1 survive the exec
    // though the pipe ends do not. Standard error has no action and stays the bench's own.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // Holds bare pointers into arguments and tool, so both must outlive the spawn. The list has to
    // end with a null pointer.
    std::vector<char *> argv;
    const std::string tool = QDir(binFolder).filePath(QStringLiteral("quorvel")).toStdString();
    argv.push_back(const_cast<char *>(tool.c_str()));
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, tool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    if (spawned != 0)
        return -1;
    std::size_t written = 0;
    output->clear();
    char chunk[65536];
    // Tells whether in[1] is still ours to close, so that it is closed exactly once on each path
    // below.
    bool inputOpen = true;
    // The MCP reference answers line by line: its input closes once the call's answer came.
    if (input.empty()) {
        ::close(in[1]);
        inputOpen = false;
    } else {
        while (written < input.size()) {
            // A pipe may take fewer bytes than offered, so the loop goes on from where the last
            // write stopped.
            const ssize_t count = ::write(in[1], input.data() + written, input.size() - written);
            if (count <= 0)
                break;
            written += std::size_t(count);
        }
    }
    // The end of output comes only when no write end of the pipe is left open, which is why this
    // side closed its out[1] after the spawn.
    for (;;) {
        const ssize_t count = ::read(out[0], chunk, sizeof chunk);
        if (count <= 0)
            break;
        output->append(chunk, std::size_t(count));
        // Id 2 is the tools/call request of BM_McpAppsList; the reply to initialize has id 1 and
        // does not match. The newline at the end shows that the line is complete, as one read can
        // stop in the middle of it. Closing the input then tells the tool that the session is
        // over.
        if (inputOpen && output->find("\"id\":2") != std::string::npos && output->back() == '\n') {
            ::close(in[1]);
            inputOpen = false;
        }
    }
    // Reached with the input open when the output ended before an answer to id 2 was seen.
    if (inputOpen)
        ::close(in[1]);
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A tool ended by a signal has no exit code and counts as -1, like a failed start.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_ConsoleAppsJson(benchmark::State &state)
{
    std::string output;
    for (auto _ : state) {
        if (runTool({"apps", "--json"}, {}, &output) != 0 || output.find("Sample App 20") == std::string::npos)
            state.SkipWithError("quorvel apps --json failed");
    }
}
// Real time, because the work happens in other processes, whose CPU time the bench's own does not
// include.
BENCHMARK(BM_ConsoleAppsJson)->Iterations(1)->Repetitions(rounds)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_McpAppsList(benchmark::State &state)
{
    // One message per line. The notification has no id and so gets no reply; the call carries the
    // id 2 that runTool waits for.
    const std::string input =
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})"
        "\n"
        R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
        "\n"
        R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"apps_list","arguments":{}}})"
        "\n";
    std::string output;
    for (auto _ : state) {
        runTool({"mcp"}, input, &output);
        if (output.find("Sample App 20") == std::string::npos)
            state.SkipWithError("quorvel mcp gave no apps_list answer");
    }
}
BENCHMARK(BM_McpAppsList)->Iterations(1)->Repetitions(rounds)->UseRealTime()->Unit(benchmark::kMillisecond);

// Built once, so neither benchmark times the building and both format the same object.
const nlohmann::ordered_json &keywordsAnswer()
{
    static const nlohmann::ordered_json answer = [] {
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        for (int index = 0; index < 5000; ++index) {
            // The remainders vary widths, signs and nulls. Row 7 has market "us", place 8, before
            // 8, move -3, difficulty 49 and a null meaning; row 9 has a null before and a Cyrillic
            // meaning, so the text is not all ASCII.
            rows.push_back({{"phrase", "budget planner " + std::to_string(index)},
                            {"market", index % 2 ? "us" : "de"},
                            {"place", index % 200 + 1},
                            {"before", index % 3 ? nlohmann::ordered_json(index % 150 + 1) : nlohmann::ordered_json()},
                            {"move", index % 7 - 3},
                            {"volume", index % 100},
                            {"difficulty", (index * 7) % 100},
                            {"verdict", index % 2 ? "target" : "hold"},
                            {"starred", index % 5 == 0},
                            {"meaning", index % 9 ? nlohmann::ordered_json() : nlohmann::ordered_json("планировщик")}});
        }
        return nlohmann::ordered_json{{"app", "Notes"}, {"market", nullptr}, {"total", 5000}, {"keywords", rows}};
    }();
    return answer;
}

void BM_RenderKeywordsAnswer(benchmark::State &state)
{
    const auto &answer = keywordsAnswer();
    for (auto _ : state)
        benchmark::DoNotOptimize(renderAnswer(answer));
}
BENCHMARK(BM_RenderKeywordsAnswer)->Iterations(1)->Repetitions(rounds)->Unit(benchmark::kMillisecond);

void BM_DumpKeywordsAnswer(benchmark::State &state)
{
    const auto &answer = keywordsAnswer();
    for (auto _ : state)
        benchmark::DoNotOptimize(answer.dump(2));
}
BENCHMARK(BM_DumpKeywordsAnswer)->Iterations(1)->Repetitions(rounds)->Unit(benchmark::kMillisecond);

// A Claude Code file of a busy user, a little over 1 MB; made once.
const QByteArray &megabyteConfig()
{
    static const QByteArray text = [] {
        nlohmann::ordered_json config = {{"numStartups", 12}, {"projects", nlohmann::ordered_json::object()}};
        for (int index = 0; index < 6000; ++index)
            config["projects"]["/home/user/project" + std::to_string(index)] = {
                {"allowedTools", {"Bash", "Edit"}},
                {"history", {{{"display", "fix the build of part " + std::to_string(index)}}}}};
        return QByteArray::fromStdString(config.dump(2));
    }();
    return text;
}

void BM_WriteAgentConfig(benchmark::State &state)
{
    const QByteArray original = megabyteConfig();
    // main has pointed HOME at the temporary folder by now, to keep the run off the user's own
    // settings.
    const QString path = claudeCodeConfigPath();
    for (auto _ : state) {
        // Each round starts from the original text, not from the result of the round before. The
        // file is closed before the clock resumes, so that the buffered write is not timed.
        state.PauseTiming();
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(original);
        file.close();
        state.ResumeTiming();
        writeAgentConfig(AgentKind::claudeCode, QStringLiteral("/opt/Quorvel/bin/quorvel"));
    }
}
BENCHMARK(BM_WriteAgentConfig)->Iterations(1)->Repetitions(rounds)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SaveFileSameBytes(benchmark::State &state)
{
    const QByteArray original = megabyteConfig();
    const QString path = QDir(home->path()).filePath(QStringLiteral("saved.json"));
    for (auto _ : state) {
        // QSaveFile writes to a temporary file and renames it over the target in commit(), which
        // also returns false if an earlier write failed.
        QSaveFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(original);
        if (!file.commit())
            state.SkipWithError("QSaveFile failed");
    }
}
BENCHMARK(BM_SaveFileSameBytes)->Iterations(1)->Repetitions(rounds)->UseRealTime()->Unit(benchmark::kMillisecond);

// Finds the app through /proc, as it was started by the tool and its process id is not known here.
// Requiring both the program name and this run's home leaves other running copies alone.
void stopAppOfHome(const QString &folder)
{
    const QByteArray mark = "QUORVEL_HOME=" + folder.toLocal8Bit();
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        // /proc also lists names such as "self" and "sys"; only numeric ones are processes.
        bool number = false;
        const int id = pid.toInt(&number);
        if (!number)
            continue;
        // The entries of environ are separated by zero bytes. Comparing whole entries keeps a home
        // of /tmp/a from matching /tmp/ab.
        QFile variables(QStringLiteral("/proc/%1/environ").arg(pid));
        const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
        if (exe.endsWith(QStringLiteral("/Quorvel")) && variables.open(QIODevice::ReadOnly) &&
            variables.readAll().split('\0').contains(mark))
            ::kill(id, SIGTERM);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    binFolder = QStringLiteral(QUORVEL_TOOL_DIR);
    QTemporaryDir folder;
    home = &folder;
    // Set before any child starts, since the seed program, the tool and the app it launches
    // inherit them. stopAppOfHome later looks for this exact value.
    qputenv("QUORVEL_HOME", folder.path().toLocal8Bit());
    qputenv("HOME", folder.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString seed = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("shell_seed"));
    // Any value but 0 stops the run, which includes the negative ones execute() gives for a crash
    // or a failed start.
    if (QProcess::execute(seed, {folder.path()}) != 0) {
        std::fprintf(stderr, "console_bench: shell_seed failed\n");
        return 1;
    }
    // The app starts once, through the tool; every round then finds it running.
    std::string output;
    if (runTool({"apps", "--json"}, {}, &output) != 0) {
        std::fprintf(stderr, "console_bench: quorvel apps failed\n");
        // The app may be up even though the tool failed, so it is stopped here as well.
        stopAppOfHome(folder.path());
        return 1;
    }
    // These calls also build both fixtures, before any benchmark runs.
    std::printf("The agent's file: %lld bytes; the answer: %zu rows.\n", qint64(megabyteConfig().size()),
                keywordsAnswer()["keywords"].size());
    // An MCP session held open the whole run: the app never idles out of its background run.
    QProcess keeper;
    keeper.start(QDir(binFolder).filePath(QStringLiteral("quorvel")), {QStringLiteral("mcp")});
    keeper.waitForStarted();
    const int code = bench::runPairs(argc, argv,
                                     {{"(a) quorvel apps --json beside quorvel mcp apps_list", "BM_ConsoleAppsJson",
                                       "BM_McpAppsList", bench::Ratio::Time},
                                      {"(b) renderAnswer of 5,000 rows beside dump(2)", "BM_RenderKeywordsAnswer",
                                       "BM_DumpKeywordsAnswer", bench::Ratio::Time},
                                      {"(c) writeAgentConfig of 1 MB beside QSaveFile", "BM_WriteAgentConfig",
                                       "BM_SaveFileSameBytes", bench::Ratio::Time}});
    // End of input lets the session finish by itself; the wait for that is limited to 10 seconds.
    // The app is stopped after it and before the temporary folder is removed on return.
    keeper.closeWriteChannel();
    keeper.waitForFinished(10000);
    stopAppOfHome(folder.path());
    return code;
}
