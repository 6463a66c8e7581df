/*
 * Runs real programs through ChildJob and checks their exit codes, captured output, size limits
 * and the end of whole process groups. ShellRun starts a shell script as a job and notes its ended
 * signal; the tests wait for that note and then look in /proc, through the process_watch
 * functions, for processes left behind. What happens when the owner of a job dies cannot be tried
 * in the test process, so two tests start a small helper program and end that instead.
 */
#include "platform/desktop/launch/child_job.h"
#include "platform/desktop/launch/exit_check.h"

#include "process_watch.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <csignal>

using namespace quorvel::launch;
using namespace std::chrono_literals;

namespace {

// Runs a shell script as a child job and waits for it to end.
struct ShellRun
{
    std::unique_ptr<ChildJob> job = std::make_unique<ChildJob>();
    bool ended = false;

    // The limits and the connection come before start, so a script that ends at once is not
    // missed. The lambda keeps this, so a ShellRun must stay where it was built.
    explicit ShellRun(const QString &script, ChildJob::Limits limits = {})
    {
        job->setLimits(limits);
        QObject::connect(job.get(), &ChildJob::ended, [this] { ended = true; });
        EXPECT_TRUE(job->start("/bin/sh", {"-c", script}, QString(), QProcessEnvironment::systemEnvironment()));
    }
    bool waitEnd(std::chrono::milliseconds limit = 10s)
    {
        return quorvel::test::spinUntil([this] { return ended; }, limit);
    }
};

TEST(ChildJob, ExitCodesAndOutputs)
{
    struct Case
    {
        QString script;
        int exitCode;
        QByteArray output;
    };
    // A program ended by a signal reports 128 plus its number: SIGTERM (15) gives 143 and SIGKILL
    // (9) gives 137. The cat case proves that the input arrives and is then closed, since cat ends
    // only at the end of its input; the other scripts never read it.
    const Case cases[] = {
        {"printf out; exit 0", 0, "out"},     {"printf '{}'; exit 3", 3, "{}"}, {"kill -TERM $$", 128 + SIGTERM, ""},
        {"kill -KILL $$", 128 + SIGKILL, ""}, {"cat", 0, "request bytes"},
    };
    for (const Case &c : cases) {
        ShellRun run(c.script);
        run.job->writeInputAndClose("request bytes");
        ASSERT_TRUE(run.waitEnd()) << c.script.toStdString();
        EXPECT_EQ(run.job->exitCode(), c.exitCode) << c.script.toStdString();
        EXPECT_EQ(run.job->standardOutput(), c.output) << c.script.toStdString();
    }
}

// The exit check of real runs: the program's own words, else its code.
TEST(ChildJob, ExitCheckTellsWhatTheProgramSaid)
{
    struct Case
    {
        QString script;
        std::optional<QString> failure;
    };
    // Error output is ignored when the code is 0. On failure the trimmed error output comes first,
    // so " oops " becomes "oops" although "out" was printed too; then standard output; and with
    // neither, the code itself, as in "exit 5" or "exit 143".
    const Case cases[] = {
        {"echo warning >&2; exit 0", std::nullopt},
        {"echo out; echo ' oops ' >&2; exit 1", "oops"},
        {"printf ' only out \\n'; exit 2", "only out"},
        {"exit 5", "exit 5"},
        {"kill -TERM $$", QStringLiteral("exit %1").arg(128 + SIGTERM)},
    };
    for (const Case &c : cases) {
        ShellRun run(c.script);
        run.job->writeInputAndClose({});
        ASSERT_TRUE(run.waitEnd()) << c.script.toStdString();
        const RunResult result{run.job->exitCode(), QString::fromUtf8(run.job->standardOutput()),
                               QString::fromUtf8(run.job->standardError())};
        // Stays empty when checkExitCode does not throw, which is what the first case expects.
        std::optional<QString> failure;
        try {
            checkExitCode(result);
        } catch (const ProgramExitError &error) {
            failure = error.message();
        }
        EXPECT_EQ(failure, c.failure) << c.script.toStdString();
    }
}

TEST(ChildJob, KillEndsTheWholeGroupAndNothingIsLeft)
{
    ShellRun run("sleep 300 & sleep 300 & echo started; wait");
    // The bytes may still wait in the process or may have been collected already, so either place
    // counts.
    ASSERT_TRUE(quorvel::test::spinUntil(
        [&] { return run.job->process().bytesAvailable() || !run.job->standardOutput().isEmpty(); }, 10s));
    // The job's process id is also the id of its group. It is noted before the kill so the group
    // can still be looked up afterwards.
    const qint64 group = run.job->processId();
    // Three are the shell and its two sleeps. Killing earlier could pass without ever testing the
    // background ones.
    ASSERT_TRUE(quorvel::test::spinUntil([&] { return quorvel::test::processesOfGroup(group).size() >= 3; }, 10s));
    // The count is static and so shared by all tests of the program; 1 also means that no earlier
    // test left a job behind.
    EXPECT_EQ(ChildJob::liveJobCount(), 1);
    run.job->kill();
    ASSERT_TRUE(run.waitEnd());
    EXPECT_TRUE(quorvel::test::spinUntil([&] { return quorvel::test::processesOfGroup(group).isEmpty(); }, 5s));
    EXPECT_EQ(ChildJob::liveJobCount(), 0);
}

TEST(ChildJob, ChildThatEndsTakesWhatItLeftInItsGroup)
{
    // The grandchild keeps the output open and would run on for minutes.
    ShellRun run("sleep 300 & echo $!; exit 0");
    // The sleep still holds the output pipe, so the end must not depend on that pipe being closed.
    ASSERT_TRUE(run.waitEnd());
    const qint64 grandchild = run.job->standardOutput().trimmed().toLongLong();
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(quorvel::test::waitUntilGone(grandchild, 5000));
}

TEST(ChildJob, FloodsAreBounded)
{
    ChildJob::Limits limits;
    limits.outputBytes = 1024 * 1024;
    limits.errorBytes = 64 * 1024;
    {
        // Too much standard output ends the job: the script would otherwise sleep far beyond the
        // 10 seconds waited here. What was collected is dropped, not cut short.
        ShellRun run("head -c 10000000 /dev/zero; sleep 300", limits);
        ASSERT_TRUE(run.waitEnd());
        EXPECT_TRUE(run.job->outputOverflowed());
        EXPECT_TRUE(run.job->standardOutput().isEmpty());
    }
    {
        // Too much error output does not end the job; only its tail is kept. The bare echo writes
        // to standard output, so the error stream holds a single newline, at its very end.
        ShellRun run("head -c 10000000 /dev/zero | tr '\\0' 'e' >&2; echo; echo last line >&2", limits);
        int lines = 0;
        QObject::connect(run.job.get(), &ChildJob::errorLine, [&](const QByteArray &) { ++lines; });
        ASSERT_TRUE(run.waitEnd());
        EXPECT_EQ(run.job->exitCode(), 0);
        EXPECT_EQ(run.job->standardError().size(), limits.errorBytes);
        EXPECT_TRUE(run.job->standardError().endsWith("last line\n"));
        // The script writes 10000000 bytes and the 10 of "last line\n"; 65536 are kept, so 9934474
        // are dropped.
        EXPECT_EQ(run.job->droppedErrorBytes(), 10000000 + 10 - limits.errorBytes);
        // One newline but at least two signals: a line that grows too long is handed on in pieces.
        EXPECT_GE(lines, 2);
    }
}

TEST(ChildJob, ProgramThatDoesNotReadALargeRequest)
{
    ShellRun run("exit 0");
    // 20 MiB is far more than a pipe holds, so most of it is still unwritten when the program
    // ends. That must neither hang the job nor change the exit code.
    run.job->writeInputAndClose(QByteArray(20 * 1024 * 1024, 'x'));
    ASSERT_TRUE(run.waitEnd());
    EXPECT_EQ(run.job->exitCode(), 0);
}

TEST(ChildJob, CloseEndsAProgramThatIgnoresItsInput)
{
    // Closes its output and runs on, ignoring SIGTERM: SIGKILL follows.
    ShellRun run("exec >&-; trap '' TERM; while :; do sleep 1; done");
    run.job->close();
    // Longer than the usual 10 seconds, to leave time for the step from SIGTERM to SIGKILL.
    ASSERT_TRUE(run.waitEnd(15s));
    EXPECT_EQ(run.job->exitCode(), 128 + SIGKILL);
}

TEST(ChildJob, ChildrenDieWithTheirParent)
{
    QProcess parent;
    parent.start(QUORVEL_CHILD_JOB_PARENT, {"/bin/sleep", "300"});
    ASSERT_TRUE(parent.waitForStarted());
    ASSERT_TRUE(parent.waitForReadyRead(10000));
    const qint64 child = parent.readLine().trimmed().toLongLong();
    ASSERT_GT(child, 0);
    // The child is alone in its group, so the helper itself is not part of it.
    EXPECT_EQ(quorvel::test::processesOfGroup(child), QList<qint64>{child});
    ::kill(pid_t(parent.processId()), SIGKILL);
    parent.waitForFinished();
    // The kernel kills the child when its parent dies, crash or not.
    EXPECT_TRUE(quorvel::test::waitUntilGone(child, 5000));
}

TEST(ChildJob, GroupsEndWithTheAppThatQuits)
{
    // The child leaves a grandchild in its group; the app quits without ending either.
    QProcess parent;
    parent.start(QUORVEL_CHILD_JOB_PARENT, {"--quit-after-start", "/bin/sh", "-c", "sleep 300 & echo $! >&2; wait"});
    ASSERT_TRUE(parent.waitForStarted());
    ASSERT_TRUE(parent.waitForReadyRead(10000));
    const qint64 child = parent.readLine().trimmed().toLongLong();
    ASSERT_GT(child, 0);
    ASSERT_TRUE(quorvel::test::spinUntil([&] { return quorvel::test::processesOfGroup(child).size() >= 2; }, 10s));
    // The ids are collected while the processes live; once the app has quit, the group could no
    // longer be listed to tell whom to wait for.
    const QList<qint64> group = quorvel::test::processesOfGroup(child);
    ASSERT_TRUE(parent.waitForFinished(10000));
    EXPECT_EQ(parent.exitCode(), 0);
    for (qint64 pid : group)
        EXPECT_TRUE(quorvel::test::waitUntilGone(pid, 5000)) << pid;
}

TEST(ChildJob, StartFailureIsReported)
{
    ChildJob job;
    // A program that cannot be started gives false and a text, and it must not stay in the count
    // of live jobs.
    EXPECT_FALSE(job.start("/nonexistent/program", {}, QString(), QProcessEnvironment::systemEnvironment()));
    EXPECT_FALSE(job.errorText().isEmpty());
    EXPECT_EQ(ChildJob::liveJobCount(), 0);
}

} // namespace
