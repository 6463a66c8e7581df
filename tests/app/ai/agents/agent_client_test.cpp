// What an agent connection reports when its program cannot answer: not found,
// not a program, no answer in time, stopped, for every agent program.

#include "app/ai/agents/agent_client.h"
#include "app/ai/clients/ai_error.h"
#include "tests/app/ai/agents/fake_agent.h"
#include "tests/app/ai/clients/ai_test_driver.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Runs agent connections against fake programs and checks the error each run ends with. One test
// gives addresses that lead to no runnable program; the other starts a program that hangs, then
// ends it by the clock or by a cancel token. Both go through the same table, so the four services
// must report alike. Time comes from a manual clock: startAi begins the work, runUntil waits for a
// condition, and the outcome is read once it is done.
struct Program
{
    EAiService service;
    const char *name;
};

const Program programs[] = {{EAiService::codex, "codex"},
                            {EAiService::claudeCode, "claude"},
                            {EAiService::openCode, "opencode"},
                            {EAiService::cursor, "cursor-agent"}};

AiConnection connectionOf(EAiService service, const QString &address)
{
    AiConnection connection;
    connection.id = QStringLiteral("agent");
    connection.service = service;
    connection.name = QStringLiteral("My agent");
    connection.address = address;
    return connection;
}

// Gives 0 while the fake has not written its pid file, and also when the text is no number, so
// callers can poll until the value is above 0.
qint64 pidOf(const FakeAgent &fake)
{
    QFile file(fake.filePath(QStringLiteral("pid")));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toLongLong() : 0;
}

} // namespace

TEST(AgentClient, EachProgramSaysWhyItGaveNoAnswer)
{
    ManualClockScope clocks;
    for (const Program &program : programs) {
        SCOPED_TRACE(program.name);
        FakeAgent fake(QString::fromLatin1(program.name));
        // PATH names a folder the test never creates, so the empty address in the first case
        // cannot be met by an agent found through the PATH of the machine running the test.
        fake.set("PATH", fake.filePath("nothing").toUtf8());
        const QString plainFile = fake.filePath("notes.txt");
        // QFile creates the file without execute permission, so the path exists but cannot be run.
        QFile notes(plainFile);
        notes.open(QIODevice::WriteOnly);
        notes.write("not a program\n");
        notes.close();
        struct Case
        {
            const char *label;
            QString address;
            AiErrorKind kind;
            QString message;
        };
        // An empty address means a search by program name; anything else is taken as a path. An
        // empty message means that the exact wording is not compared, only that the path appears
        // in it.
        const std::vector<Case> cases = {
            {"nothing on the PATH", "", AiErrorKind::notInstalled,
             "My agent was not found on this computer. Install it, or set the path of its command: Settings → AI → "
             "Connections."},
            {"a path with nothing there", fake.filePath("gone"), AiErrorKind::notInstalled,
             "Nothing at " + fake.filePath("gone") + ". Check the path: Settings → AI → Connections."},
            {"a file that is no program", plainFile, AiErrorKind::notInstalled, {}},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.label);
            auto outcome = startAi(makeAgentClient(connectionOf(program.service, c.address))
                                       ->answer({}, nullptr, EAiEffort::auto_, QString()));
            // These must be ASSERT checks: the error is dereferenced below, and a run that never
            // ended would have none.
            ASSERT_TRUE(runUntil(
                *clocks.clock, [&] { return outcome->done; }, false));
            ASSERT_TRUE(outcome->error);
            EXPECT_EQ(outcome->error->kind(), c.kind);
            if (!c.message.isEmpty())
                EXPECT_EQ(outcome->error->message(), c.message);
            else
                EXPECT_TRUE(outcome->error->message().contains(plainFile)) << outcome->error->message().toStdString();
            // A run that fails before any program starts must still leave no temporary files.
            EXPECT_TRUE(fake.leftInTemp().isEmpty());
        }
    }
}

TEST(AgentClient, AHangingProgramIsKilledAtTheTimeOutOrAStop)
{
    ManualClockScope clocks;
    for (const Program &program : programs) {
        SCOPED_TRACE(program.name);
        FakeAgent fake(QString::fromLatin1(program.name));
        fake.script("");
        fake.set("QV_FAKE_HANG", QByteArray("1"));
        for (const bool stop : {false, true}) {
            SCOPED_TRACE(stop ? "stopped" : "timed out");
            // Without this the second round would read the pid of the first, and the stop would
            // come before the new program had started.
            QFile::remove(fake.filePath("pid"));
            auto cancel = std::make_shared<CancelToken>();
            auto outcome = startAi(makeAgentClient(connectionOf(program.service, fake.program()))
                                       ->answer({}, cancel, EAiEffort::auto_, QString()));
            // The clock or the token is touched only once the program is running, so the test
            // covers killing a live process and not a cancelled start.
            ASSERT_TRUE(runUntil(
                *clocks.clock, [&] { return pidOf(fake) > 0; }, false));
            const qint64 pid = pidOf(fake);
            // The limit is 300 seconds, the 5 minutes named in the expected message; the stop
            // round leaves the clock alone.
            if (stop)
                cancel->cancel();
            else
                clocks.clock->advance(std::chrono::seconds(300));
            ASSERT_TRUE(runUntil(
                *clocks.clock, [&] { return outcome->done; }, false));
            ASSERT_TRUE(outcome->error);
            EXPECT_EQ(outcome->error->kind(), stop ? AiErrorKind::stopped : AiErrorKind::timeout);
            EXPECT_EQ(outcome->error->message(),
                      stop ? QStringLiteral("Stopped.") : QStringLiteral("Stopped after 5 minutes without an answer."));
            // Signal 0 sends nothing and only asks whether the pid exists. A killed child that
            // nobody has waited for still exists, so ESRCH means it was also reaped. This is
            // checked once, without polling: the process must be gone by the time the outcome is
            // done.
            EXPECT_TRUE(::kill(pid_t(pid), 0) == -1 && errno == ESRCH);
            EXPECT_TRUE(fake.leftInTemp().isEmpty());
        }
    }
}
