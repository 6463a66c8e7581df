// Agent programs run for real: python3 scripts stand in for them.

#include "app/ai/agents/agent_run.h"
#include "app/ai/clients/ai_error.h"
#include "tests/app/ai/clients/ai_test_driver.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Starts real child processes through runAgentProgram and checks what the child saw, how the run
// ended and which error came back. A test writes a script into the fixture's folder, and start()
// launches it inside a second, temporary folder and hands back a shared outcome. The test then
// pumps runUntil until that outcome is done, and only afterwards reads its value or error.
// Time-outs follow the manual clock, so a test moves time on by hand instead of waiting.
const QFileDevice::Permissions executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

class AgentRun : public ::testing::Test
{
protected:
    // The file is closed before anyone runs it, for two reasons: the buffered text reaches the
    // disk, and Linux refuses to execute a file that is still open for writing. The permissions
    // come last, so a case can also ask for a file its owner may only read.
    QString script(const QString &name, const QByteArray &text, QFileDevice::Permissions permissions = executable)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text);
        file.close();
        file.setPermissions(permissions);
        return path;
    }
    // The coroutine lambda captures nothing and takes its inputs as parameters by value.
    // Parameters are copied into the coroutine frame, while captures would stay in the lambda
    // object, a temporary that is gone before a suspended run resumes.
    std::shared_ptr<AiOutcome<AgentRunResult>> start(const QString &program, const QStringList &arguments,
                                                     CancelHandle cancel = nullptr, const QString &input = {})
    {
        // Each run in its own private folder, gone when the run ends.
        return startAi([](QString program, QStringList arguments, CancelHandle cancel,
                          QString input) -> QCoro::Task<AgentRunResult> {
            // Lives in the coroutine frame, so the folder outlasts the awaited run and is
            // destroyed when the body leaves, by return or by exception.
            AiTempFolder folder;
            co_return co_await runAgentProgram(program, arguments, folder.path(), cancel, input);
        }(program, arguments, cancel, input));
    }
    // Signal 0 delivers nothing and only asks whether a target exists; the negative number
    // addresses a whole process group. ESRCH is checked because another failure, such as EPERM,
    // would mean the group is still there. The group must be above 1: 0 would ask about the test's
    // own group, and -1 means every process.
    static bool groupGone(qint64 group) { return ::kill(-pid_t(group), 0) == -1 && errno == ESRCH; }

    ManualClockScope clocks;
    QTemporaryDir folder;
};

} // namespace

TEST_F(AgentRun, RunsInAnEmptyPrivateFolderWithTheAgentsPathAndInput)
{
    // The script reports its surroundings as JSON from the inside. Its sys.stdin.read() returns
    // only at end of input, so the run has to close the child's input after writing it. The raw
    // string hands \xff to Python as an escape, and Python turns it into the single byte.
    const QString fake = script("fake-agent", R"(#!/usr/bin/env python3
import json, os, sys
print(json.dumps({"args": sys.argv[1:], "cwd": os.getcwd(), "files": os.listdir("."),
                  "mode": oct(os.stat(".").st_mode & 0o777), "input": sys.stdin.read(),
                  "path": os.environ["PATH"]}))
sys.stdout.flush()
sys.stderr.buffer.write(b"bad \xff bytes\n")
sys.exit(3)
)");
    // The space and the apostrophe show that each argument reaches the program as one word, with
    // no shell splitting or unquoting it.
    auto outcome = start(fake, {"--model", "m 1", "it's"}, nullptr, QStringLiteral("Вопрос?"));
    ASSERT_TRUE(runUntil(
        *clocks.clock, [&] { return outcome->done; }, false));
    ASSERT_TRUE(outcome->value) << outcome->error->message().toStdString();
    // At this level a non-zero exit is still a value and not an error; judging the exit code is
    // left to the caller.
    EXPECT_EQ(outcome->value->exitCode, 3);
    const QJsonObject seen = QJsonDocument::fromJson(outcome->value->output.toUtf8()).object();
    EXPECT_EQ(seen["args"].toVariant().toStringList(), (QStringList{"--model", "m 1", "it's"}));
    // getcwd() reports the path with symbolic links resolved, so the temporary folder has to be
    // made canonical before the two are compared.
    EXPECT_TRUE(seen["cwd"].toString().startsWith(QDir::temp().canonicalPath() + "/qv_ai_"));
    EXPECT_TRUE(seen["files"].toArray().isEmpty());
    EXPECT_EQ(seen["mode"].toString(), QStringLiteral("0o700"));
    EXPECT_EQ(seen["input"].toString(), QStringLiteral("Вопрос?"));
    QStringList path = seen["path"].toString().split(':');
    EXPECT_TRUE(path.contains(QDir::home().filePath(".codex/bin")));
    EXPECT_TRUE(path.contains(QStringLiteral("/usr/bin")));
    // removeDuplicates() returns how many entries it took out, so 0 means that no folder was
    // listed twice.
    EXPECT_EQ(path.removeDuplicates(), 0);
    // The byte 0xff is never valid in UTF-8. It becomes one replacement character and the text
    // around it survives.
    EXPECT_EQ(outcome->value->error, QStringLiteral("bad \uFFFD bytes\n"));
    EXPECT_FALSE(QFileInfo::exists(seen["cwd"].toString()));
}

TEST_F(AgentRun, TimeoutAndStopKillTheWholeGroup)
{
    const QString pidFile = folder.filePath("pid");
    // The background sleep would survive if only the shell were killed. The folder is written
    // before the process id, so once the id can be read the .cwd file is complete. $$ is the
    // shell's own id, which names the group only if the run made the shell a group leader.
    const QString fake = script("hanging-agent", R"(#!/bin/sh
sleep 1000 &
pwd > "$1.cwd"
echo $$ > "$1"
sleep 1000
)");
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stop" : "time-out");
        // Without this the second pass would find the id left by the first and go on before its
        // own script had started.
        QFile::remove(pidFile);
        auto cancel = std::make_shared<CancelToken>();
        auto outcome = start(fake, {pidFile}, cancel);
        // Waits for content and not for the file, because the shell's redirection creates it empty
        // before echo writes.
        ASSERT_TRUE(runUntil(
            *clocks.clock, [&] { return QFileInfo(pidFile).size() > 0; }, false));
        QFile file(pidFile);
        file.open(QIODevice::ReadOnly);
        const qint64 group = file.readAll().trimmed().toLongLong();
        // toLongLong() gives 0 for text that is not a number, and groupGone(0) would look at the
        // test's own group.
        ASSERT_GT(group, 0);
        EXPECT_FALSE(groupGone(group));
        if (stop)
            cancel->cancel();
        else
            clocks.clock->advance(std::chrono::seconds(300));
        ASSERT_TRUE(runUntil(
            *clocks.clock, [&] { return outcome->done; }, false));
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->message(),
                  stop ? QStringLiteral("Stopped.") : QStringLiteral("Stopped after 5 minutes without an answer."));
        // A killed process still counts as a member of its group until it is reaped, so the group
        // may outlive the finished outcome for a moment and is polled.
        EXPECT_TRUE(runUntil(
            *clocks.clock, [&] { return groupGone(group); }, false))
            << "the group lives on";
        QFile cwd(pidFile + ".cwd");
        cwd.open(QIODevice::ReadOnly);
        const QString runFolder = QString::fromUtf8(cwd.readAll().trimmed());
        EXPECT_TRUE(runFolder.contains(QStringLiteral("/qv_ai_")));
        EXPECT_FALSE(QFileInfo::exists(runFolder)) << "the private folder was left";
    }
}

TEST_F(AgentRun, ProgramsThatCannotRunSayWhy)
{
    QDir().mkpath(folder.filePath("a folder"));
    struct Case
    {
        const char *label;
        QString program;
        QString message;
    };
    const QString noExecute = script("no-exec", "#!/bin/sh\necho hi\n", QFileDevice::ReadOwner);
    const QString noInterpreter = script("no-interpreter", "#!/no/such/interpreter\n");
    const QString commandFile = script("agent.cmd", "@echo off\r\n");
    const QString dangling = folder.filePath("dangling");
    // The link itself exists but its target does not, which is a different situation from the
    // plain missing path in the table.
    QFile::link(folder.filePath("nowhere"), dangling);
    const std::vector<Case> cases = {
        {"no execute bit", noExecute,
         "“" + noExecute +
             "” is not a program Linux can run (a file with the permission to run, or a script that "
             "starts with “#!”). Set the path of the program itself in “Path to the program” of the "
             "connection."},
        {"missing interpreter", noInterpreter,
         "“" + noInterpreter + "” starts /no/such/interpreter, and there is no such file. Install the program anew."},
        {"command file", commandFile,
         "“" + commandFile +
             "” is a command file for Windows (.cmd, .bat, .ps1), which Quorvel does not run on "
             "Linux. Set the path of the program itself in “Path to the program” of the connection."},
        {"nothing there", folder.filePath("missing"),
         "Nothing at " + folder.filePath("missing") + ". Check the path: Settings → AI → Connections."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        auto outcome = start(c.program, {});
        ASSERT_TRUE(runUntil(
            *clocks.clock, [&] { return outcome->done; }, false));
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->kind(), AiErrorKind::notInstalled);
        EXPECT_EQ(outcome->error->message(), c.message);
    }
    // For a folder and for a dangling link only the kind of error is pinned, so the wording of
    // their messages may change freely.
    for (const QString &program : {folder.filePath("a folder"), dangling}) {
        auto outcome = start(program, {});
        ASSERT_TRUE(runUntil(
            *clocks.clock, [&] { return outcome->done; }, false));
        ASSERT_TRUE(outcome->error) << program.toStdString();
        EXPECT_EQ(outcome->error->kind(), AiErrorKind::notInstalled);
    }
}

TEST_F(AgentRun, AnArgumentOf131071BytesRunsOneMoreIsRefusedFirst)
{
    const QString fake = script("echo-length", "#!/usr/bin/env python3\nimport sys\nprint(len(sys.argv[1]))\n");
    // Linux allows 131072 bytes for one argument, including the closing zero byte: 131071 + 1 just
    // fits. The letter q is one byte in UTF-8, so characters and bytes are the same count here.
    auto fits = start(fake, {QString(131071, QLatin1Char('q'))});
    ASSERT_TRUE(runUntil(
        *clocks.clock, [&] { return fits->done; }, false));
    ASSERT_TRUE(fits->value) << fits->error->message().toStdString();
    EXPECT_EQ(fits->value->output.trimmed(), QStringLiteral("131071"));

    auto tooLong = start(fake, {QString(131072, QLatin1Char('q'))});
    // There is no runUntil before this check: the outcome must already be finished when start()
    // returns, without the event loop turning once.
    ASSERT_TRUE(tooLong->done); // refused before anything started
    ASSERT_TRUE(tooLong->error);
    EXPECT_EQ(tooLong->error->kind(), AiErrorKind::failed);
    EXPECT_EQ(tooLong->error->message(),
              QStringLiteral("The question is longer than Linux lets a program take on its command line (131071 "
                             "bytes). Shorten it or pick another connection."));
}
