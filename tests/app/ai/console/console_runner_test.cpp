// The console runner over a real action server and socket; the actions are a stand-in
// that answers as the task actions do.
#include "server_fixture.h"
#include "server_peer.h"

#include "app/ai/console/console_arguments.h"
#include "app/ai/console/console_help.h"
#include "app/ai/console/console_runner.h"
#include "app/core/util/operation_error.h"

#include <qcoro/qcorosignal.h>

#include <QLocale>

using namespace quorvel;
using namespace quorvel::test;
using nlohmann::ordered_json;

namespace {

struct Call
{
    QString name;
    nlohmann::json arguments;
};

// The actions the runner calls, with the answers a test gives them.
struct StandInActions
{
    using Handler = std::function<QCoro::Task<ordered_json>(nlohmann::json, RunProgress, StopSignalPtr)>;
    // Looked up when an action is called, so a test can set them after the server has started.
    std::map<QString, Handler> handlers;
    std::vector<Call> calls;

    // The caller keeps a pointer to this object, which has to outlive it. Each caller made here
    // writes to the same calls list, so the calls of several connections add up.
    ActionCaller caller()
    {
        ActionCaller caller;
        caller.run = [this](QString name, nlohmann::json arguments, RunProgress progress,
                            StopSignalPtr stop) -> QCoro::Task<ordered_json> {
            // Noted before the lookup and before arguments is moved away, so a call without a
            // handler counts too and the record holds the values the runner sent.
            calls.push_back({name, arguments});
            const auto handler = handlers.find(name);
            if (handler == handlers.end())
                throw OperationError(EActionFailure::failed, QStringLiteral("no stand-in for ") + name);
            // A coroutine lambda reads its captures through the lambda object itself, here the one
            // in the map, so a handler must not be replaced while it runs.
            auto running = handler->second(std::move(arguments), std::move(progress), std::move(stop));
            co_return co_await running;
        };
        return caller;
    }
};

// The message sent after the secret: the words of the command line, and whether the tool's streams
// are terminals. One flag sets all three, so a test has either a full terminal or none.
ordered_json sessionLine(const QStringList &words, bool terminal = true)
{
    ordered_json argv = ordered_json::array();
    for (const QString &word : words)
        argv.push_back(word.toStdString());
    return {{"type", "session"},       {"version", 2},
            {"kind", "console"},       {"appVersion", "1.0"},
            {"argv", std::move(argv)}, {"terminal", {{"input", terminal}, {"output", terminal}, {"errors", terminal}}}};
}

ordered_json task(const char *id, const char *state)
{
    return {{"id", id}, {"kind", "scan"}, {"state", state}};
}

// Runs a whole command line against a server on a socket: open sends the words, the runner calls
// the prepared actions, and readToExit gathers what comes back until the exit message.
class ConsoleRunnerTest : public ServerFixture
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English));
        ActionServerOptions options = productActionServerOptions();
        // The session isn't used: each one gets a caller over the fixture's own actions, which is
        // how a test sees what the runner called.
        options.console = std::make_shared<CatalogueConsoleCommands>(
            [this](std::shared_ptr<ActionSession>) { return actions.caller(); });
        startAccepting(std::move(options));
    }

    // Order matters: the secret goes first, then the session line, and the hello is read here so
    // that readToExit starts at the command's own messages.
    std::unique_ptr<ServerPeer> open(const QStringList &words, bool terminal = true)
    {
        auto peer = std::make_unique<ServerPeer>(server->port());
        peer->send(secretLine());
        peer->sendJson(sessionLine(words, terminal));
        EXPECT_EQ(peer->nextLine(), R"({"type":"hello","version":2,"by":"Quorvel"})");
        return peer;
    }

    // Everything the tool would write, stream by stream, and the exit code.
    struct Transcript
    {
        QString out;
        QString err;
        std::optional<qint64> code;
        int asks = 0;
    };
    // Reads until an exit message or a null one. In the second case code stays empty, so a
    // comparison with 0 fails instead of passing by default. A question is counted, and it gets an
    // answer just when onAsk sends one. Messages of other types are skipped.
    Transcript readToExit(ServerPeer &peer, const std::function<void(Transcript &)> &onAsk = {})
    {
        Transcript transcript;
        while (!transcript.code) {
            const ordered_json message = peer.nextJson();
            if (message.is_null())
                break;
            const std::string type = message.value("type", "");
            if (type == "output") {
                const QString text = QString::fromStdString(message.value("text", ""));
                (message.value("stream", "") == "err" ? transcript.err : transcript.out) += text;
            } else if (type == "ask") {
                ++transcript.asks;
                if (onAsk)
                    onAsk(transcript);
            } else if (type == "exit") {
                transcript.code = message["code"].get<qint64>();
            }
        }
        return transcript;
    }

    StandInActions actions;
};

// Back to the line's start, then the terminal sequence that erases the whole line. The runner
// writes it before each progress line and once more after the last.
const QString eraseLine = QStringLiteral("\r\033[2K");

} // namespace

// The progress line is rewritten in place while the tasks run, erased, and the last
// tasks_wait answer printed.
TEST_F(ConsoleRunnerTest, AWaitingCommandShowsProgressUntilItsTasksEnd)
{
    actions.handlers["scan_run"] = [](nlohmann::json, RunProgress progress,
                                      StopSignalPtr) -> QCoro::Task<ordered_json> {
        // No count is given here; the line shows it as 0 of 10.
        progress(std::nullopt, QStringLiteral("Scanning"), 10);
        co_return ordered_json{{"tasks", {task("t1", "queued"), task("t2", "done")}}};
    };
    int waits = 0;
    actions.handlers["tasks_wait"] = [&waits](nlohmann::json, RunProgress progress,
                                              StopSignalPtr) -> QCoro::Task<ordered_json> {
        ++waits;
        // The 200 characters come out as 109 and an ellipsis, 110 in all, and without a total no
        // count follows them.
        progress(waits, QString(200, u'x'), std::nullopt);
        // The first answer leaves t1 running, so the runner asks again; the second ends the loop
        // after three calls in all.
        co_return ordered_json{{"tasks", {task("t1", waits < 2 ? "running" : "done")}}};
    };
    auto peer = open({QStringLiteral("scan"), QStringLiteral("myapp")});
    const Transcript transcript = readToExit(*peer);
    EXPECT_EQ(transcript.code, 0);
    EXPECT_EQ(transcript.err,
              eraseLine + QStringLiteral("Scanning (0/10)") + eraseLine + QString(109, u'x') + u'\u2026' + eraseLine +
                  QString(109, u'x') + u'\u2026' + eraseLine);
    EXPECT_EQ(transcript.out, QStringLiteral("tasks:\n  id  kind  state\n  --  ----  -----\n  t1  scan  done\n"));
    ASSERT_EQ(actions.calls.size(), 3u);
    EXPECT_EQ(actions.calls[0].arguments, (nlohmann::json{{"app", "myapp"}}));
    // t2 was done from the start, so the runner waits for t1 alone.
    EXPECT_EQ(actions.calls[1].arguments, (nlohmann::json{{"ids", {"t1"}}}));
}

// Without a terminal on the error stream no progress byte is written; --json gives the
// answer as JSON.
TEST_F(ConsoleRunnerTest, NoProgressWithoutATerminalAndJsonOnRequest)
{
    actions.handlers["scan_run"] = [](nlohmann::json, RunProgress progress,
                                      StopSignalPtr) -> QCoro::Task<ordered_json> {
        progress(1, QStringLiteral("Scanning"), 2);
        // A task that is already done needs no waiting, so the one call is scan_run.
        co_return ordered_json{{"tasks", ordered_json::array({task("t1", "done")})}};
    };
    auto peer = open({QStringLiteral("scan"), QStringLiteral("--json"), QStringLiteral("myapp")}, false);
    const Transcript transcript = readToExit(*peer);
    EXPECT_EQ(transcript.code, 0);
    EXPECT_EQ(transcript.err, QString());
    EXPECT_EQ(transcript.out,
              QStringLiteral("{\n  \"tasks\": [\n    {\n      \"id\": \"t1\",\n      \"kind\": \"scan\",\n"
                             "      \"state\": \"done\"\n    }\n  ]\n}\n"));
    EXPECT_EQ(actions.calls.size(), 1u);
}

// An interrupt stops the waiting, then each unfinished task; a second one changes nothing.
TEST_F(ConsoleRunnerTest, AnInterruptStopsTheWaitingAndTheTasks)
{
    actions.handlers["scan_run"] = [](nlohmann::json, RunProgress, StopSignalPtr) -> QCoro::Task<ordered_json> {
        co_return ordered_json{{"tasks", {task("t1", "queued"), task("t2", "running"), task("t3", "done")}}};
    };
    bool waiting = false;
    actions.handlers["tasks_wait"] = [&waiting](nlohmann::json, RunProgress progress,
                                                StopSignalPtr stop) -> QCoro::Task<ordered_json> {
        progress(0, QStringLiteral("Scanning"), 2);
        // Tells the test that the waiting has begun; an interrupt sent earlier could arrive while
        // scan_run is still at work.
        waiting = true;
        // A signal emitted before the wait isn't delivered later, so without this check a stop
        // that had already fired would leave the coroutine waiting for good.
        if (!stop->isFired())
            co_await qCoro(stop.get(), &StopSignal::fired);
        // Still running after the stop signal: ending the wait doesn't end the tasks, so the
        // runner has to call task_stop for t1 and t2, but not for t3.
        co_return ordered_json{{"tasks", {task("t1", "running"), task("t2", "running"), task("t3", "done")}}};
    };
    actions.handlers["task_stop"] = [](nlohmann::json arguments, RunProgress,
                                       StopSignalPtr) -> QCoro::Task<ordered_json> {
        co_return ordered_json{{"task", task(arguments["id"].get<std::string>().c_str(), "stopped")}};
    };
    auto peer = open({QStringLiteral("scan"), QStringLiteral("myapp")});
    ASSERT_TRUE(spinUntil([&waiting] { return waiting; }));
    // Both interrupts travel in one write. The second adds neither a message nor a call: scan_run,
    // tasks_wait and two task_stop make four.
    peer->send("{\"type\":\"interrupt\"}\n{\"type\":\"interrupt\"}\n");
    const Transcript transcript = readToExit(*peer);
    EXPECT_EQ(transcript.code, 0);
    // A line break comes before the notice, so it stands below the progress line instead of
    // overwriting it.
    EXPECT_EQ(transcript.err, eraseLine + QStringLiteral("Scanning (0/2)\nStopping the task\u2026\n") + eraseLine);
    // The table holds the answers of task_stop, so t3, finished by itself, isn't in it.
    EXPECT_EQ(transcript.out,
              QStringLiteral("tasks:\n  id  kind  state\n  --  ----  -------\n  t1  scan  stopped\n"
                             "  t2  scan  stopped\n"));
    ASSERT_EQ(actions.calls.size(), 4u);
    EXPECT_EQ(actions.calls[2].name, QStringLiteral("task_stop"));
    EXPECT_EQ(actions.calls[2].arguments, (nlohmann::json{{"id", "t1"}}));
    EXPECT_EQ(actions.calls[3].arguments, (nlohmann::json{{"id", "t2"}}));
}

// The question before a destroying command, answered in many ways.
TEST_F(ConsoleRunnerTest, DestroyingCommandsAskFirst)
{
    actions.handlers["folder_remove"] = [](nlohmann::json, RunProgress, StopSignalPtr) -> QCoro::Task<ordered_json> {
        co_return ordered_json{{"removed", "Old"}};
    };
    // Case and blanks around the word don't matter, and Russian is accepted under the English
    // locale too. An empty text counts as no, and so does nullopt, which is sent as a line message
    // without a text.
    const std::pair<std::optional<const char *>, bool> answers[] = {
        {"Y", true}, {"YES", true}, {" Да ", true}, {"д", true}, {"n", false}, {"", false}, {std::nullopt, false}};
    for (const auto &[answer, agreed] : answers) {
        actions.calls.clear();
        auto peer = open({QStringLiteral("remove-folder"), QStringLiteral("Old")});
        // Answered from within the reading, since the runner doesn't go on to its exit until the
        // reply is there.
        const Transcript transcript = readToExit(*peer, [&](Transcript &) {
            peer->sendJson(answer ? ordered_json{{"type", "line"}, {"text", *answer}} : ordered_json{{"type", "line"}});
        });
        const QString question = QStringLiteral("Remove a folder \u2014 Old. Sure? [y/N] ");
        EXPECT_EQ(transcript.asks, 1);
        EXPECT_EQ(transcript.code, agreed ? 0 : 1) << answer.value_or("none");
        EXPECT_EQ(transcript.err, agreed ? question : question + QStringLiteral("Not done.\n"));
        EXPECT_EQ(transcript.out, agreed ? QStringLiteral("removed: Old\n") : QString());
        EXPECT_EQ(actions.calls.size(), agreed ? 1u : 0u);
    }
}

// Without a terminal to ask on, a destroying command needs --yes: the usage error and
// the command's help, no question; with --yes it runs.
TEST_F(ConsoleRunnerTest, WithoutATerminalADestroyingCommandNeedsYes)
{
    actions.handlers["folder_remove"] = [](nlohmann::json, RunProgress, StopSignalPtr) -> QCoro::Task<ordered_json> {
        co_return ordered_json{{"removed", "Old"}};
    };
    auto peer = open({QStringLiteral("remove-folder"), QStringLiteral("Old")}, false);
    Transcript transcript = readToExit(*peer);
    EXPECT_EQ(transcript.code, 2);
    EXPECT_EQ(transcript.asks, 0);
    // The missing --yes counts as a usage error, so the code is 2, not the 1 of a declined
    // question, and all of the text goes to the error stream.
    EXPECT_EQ(transcript.err,
              QStringLiteral("Error: This removes or replaces data: add --yes to do it without the question.\n\n") +
                  commandHelp(*findConsoleCommand(QStringLiteral("remove-folder"))) + u'\n');
    EXPECT_TRUE(actions.calls.empty());

    auto agreed = open({QStringLiteral("--yes"), QStringLiteral("remove-folder"), QStringLiteral("Old")}, false);
    transcript = readToExit(*agreed);
    EXPECT_EQ(transcript.code, 0);
    EXPECT_EQ(transcript.out, QStringLiteral("removed: Old\n"));
}

// An action's failure: its message, choices and hint on the error stream, or only the
// JSON object on standard output with --json; exit 1 either way.
TEST_F(ConsoleRunnerTest, AnActionsFailureIsPrintedAsTextOrJson)
{
    actions.handlers["app_overview"] = [](nlohmann::json, RunProgress, StopSignalPtr) -> QCoro::Task<ordered_json> {
        throw OperationError(
            EActionFailure::ambiguous, QStringLiteral("More than one app fits."), QStringLiteral("Give its id."),
            std::nullopt, {ordered_json{{"id", "a1"}, {"name", "One"}}, ordered_json{{"id", "a2"}, {"name", "Two"}}});
        // co_return makes the lambda a coroutine. Without it the exception would leave the call
        // itself rather than the awaited task.
        co_return ordered_json();
    };
    auto text = open({QStringLiteral("overview"), QStringLiteral("my")});
    Transcript transcript = readToExit(*text);
    EXPECT_EQ(transcript.code, 1);
    EXPECT_EQ(transcript.out, QString());
    EXPECT_EQ(transcript.err,
              QStringLiteral("Error: More than one app fits.\nid  name\n--  ----\na1  One\na2  Two\n"
                             "Give its id.\n"));

    auto json = open({QStringLiteral("overview"), QStringLiteral("my"), QStringLiteral("--json")});
    transcript = readToExit(*json);
    EXPECT_EQ(transcript.code, 1);
    EXPECT_EQ(transcript.err, QString());
    const ordered_json printed = ordered_json::parse(transcript.out.toStdString());
    EXPECT_EQ(printed["error"]["kind"], "ambiguous");
    EXPECT_EQ(printed["error"]["hint"], "Give its id.");
    // Parsing alone would accept a compact form too; the prefix pins the indent and kind as the
    // first member.
    EXPECT_TRUE(transcript.out.startsWith(QStringLiteral("{\n  \"error\": {\n    \"kind\"")));
}

// Help words, unknown commands and usage errors, each with its stream and exit code.
TEST_F(ConsoleRunnerTest, HelpAndUsageErrors)
{
    const QString usage = generalUsage();
    const QString hint = QStringLiteral("quorvel help <command> tells more of a command.");
    struct Row
    {
        QStringList words;
        qint64 code;
        QString out;
        QString err;
    };
    // An unknown word after help exits with 2 but still prints to standard output. The rank_from
    // error names no command, so the general usage follows it instead of the command's help. In
    // the last row --json is taken out before parsing: --market is left without a value instead of
    // getting "--json", and the error is still printed as text.
    const Row rows[] = {
        {{}, 0, usage + QStringLiteral("\n\n") + hint + u'\n', {}},
        {{QStringLiteral("help")}, 0, usage + QStringLiteral("\n\n") + hint + u'\n', {}},
        {{QStringLiteral("--help")}, 0, usage + QStringLiteral("\n\n") + hint + u'\n', {}},
        {{QStringLiteral("-h")}, 0, usage + QStringLiteral("\n\n") + hint + u'\n', {}},
        {{QStringLiteral("--json")}, 0, usage + QStringLiteral("\n\n") + hint + u'\n', {}},
        {{QStringLiteral("help"), QStringLiteral("nosuch")}, 2, usage + QStringLiteral("\n\n") + hint + u'\n', {}},
        {{QStringLiteral("help"), QStringLiteral("keywords")},
         0,
         commandHelp(*findConsoleCommand(QStringLiteral("keywords"))) + u'\n',
         {}},
        {{QStringLiteral("Apps")}, 2, {}, QStringLiteral("Error: No such command: Apps\n\n") + usage + u'\n'},
        {{QStringLiteral("overview")},
         2,
         {},
         QStringLiteral("Error: Missing <app>\n\n") + commandHelp(*findConsoleCommand(QStringLiteral("overview"))) +
             u'\n'},
        {{QStringLiteral("keywords"), QStringLiteral("myapp"), QStringLiteral("--rank-from"), QStringLiteral("x")},
         2,
         {},
         QStringLiteral("Error: Wrong value of rank_from: x\n\n") + usage + u'\n'},
        {{QStringLiteral("overview"), QStringLiteral("myapp"), QStringLiteral("--market"), QStringLiteral("--json")},
         2,
         {},
         QStringLiteral("Error: Missing argument for \"--market\".\n\n") +
             commandHelp(*findConsoleCommand(QStringLiteral("overview"))) + u'\n'},
    };
    for (const Row &row : rows) {
        auto peer = open(row.words);
        const Transcript transcript = readToExit(*peer);
        EXPECT_EQ(transcript.code, row.code) << row.words.join(u' ').toStdString();
        EXPECT_EQ(transcript.out, row.out) << row.words.join(u' ').toStdString();
        EXPECT_EQ(transcript.err, row.err) << row.words.join(u' ').toStdString();
    }
    // The list isn't cleared between the rows, so one check at the end shows that none of them
    // reached an action.
    EXPECT_TRUE(actions.calls.empty());
}
