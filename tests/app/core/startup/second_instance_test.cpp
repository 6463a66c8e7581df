/*
 * Checks what a start of the app does when another process already holds "app.lock": in window
 * mode it asks the holder to show its window, and in each mode it ends with code 0 without
 * building services or leaving files. LockHolder runs the peer program as the holder and follows
 * it through its standard output. The second start runs either on an engine inside the test
 * program, where exits and hand-overs are recorded, or as a child process. The tests first wait
 * for the holder's line that says the lock is taken, since an earlier start could win the lock
 * itself.
 */
#include "tests/app/core/startup/startup_fixture.h"

#include "app/core/lifecycle/running_instance.h"
#include "app/core/services/service_container.h"

#include <QProcess>

using namespace quorvel;
using namespace quorvel::engine;
using namespace quorvel::test;

namespace {

// A real second process that holds "app.lock" and the show-window listener of `home`.
class LockHolder
{
public:
    // Late: it takes the lock but listens only when told (listenNow).
    explicit LockHolder(const QString &home, bool late = false)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUORVEL_HOME"), home);
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(STARTUP_PEER), {late ? QStringLiteral("hold-late") : QStringLiteral("hold")});
    }
    ~LockHolder()
    {
        if (m_process.state() != QProcess::NotRunning) {
            // Closing the input makes the peer's read return 0, on which it quits by itself; the
            // kill is for a peer that has not ended after 5 seconds.
            m_process.closeWriteChannel();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool waitReady() { return waitFor("ready"); }
    bool waitLocked() { return waitFor("locked"); }
    void listenNow() { m_process.write("listen\n"); }
    // Whether a show request arrived before this point: the holder answers "pong" only
    // after it has handled everything that reached it earlier.
    bool sawShowBeforePing()
    {
        m_process.write("ping\n");
        waitFor("pong");
        return m_output.contains("show");
    }
    bool waitForShow() { return waitFor("show"); }
    void killNow()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    // Output is added up and never cleared, so a line that came while another was awaited still
    // counts: waitForShow succeeds at once if "show" was read during waitReady. The line break in
    // the search keeps a half-received line from matching.
    bool waitFor(const QByteArray &line)
    {
        return spinUntil([&] {
            m_output += m_process.readAllStandardOutput();
            return m_output.contains(line + '\n');
        });
    }

    QProcess m_process;
    QByteArray m_output;
};

struct ChildRun
{
    int exitCode = -1;
    bool normalExit = false;
    QByteArray output;
};

void startSecondInstance(QProcess &child, const QString &home, const QString &mode)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORVEL_HOME"), home);
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(STARTUP_PEER), {QStringLiteral("second"), mode, QStringLiteral(APP_LIBRARY)});
}

// Starts the real app library as a second instance in its own process.
ChildRun runSecondInstance(const QString &home, const QString &mode)
{
    QProcess child;
    startSecondInstance(child, home, mode);
    ChildRun run;
    if (!child.waitForFinished(30000)) {
        // A child that runs past 30 seconds is killed, which makes its exit status differ from
        // NormalExit, so the caller sees a failed run and not a stuck test.
        child.kill();
        child.waitForFinished();
    }
    run.exitCode = child.exitCode();
    run.normalExit = child.exitStatus() == QProcess::NormalExit;
    run.output = child.readAllStandardOutput();
    return run;
}

} // namespace

TEST_F(StartupTest, ASecondStartHandsOverInWindowModeOnlyAndEndsUntouched)
{
    for (const char *mode : {"window", "background", "scheduled"}) {
        SCOPED_TRACE(mode);
        ScopedHome caseHome;
        LockHolder holder(caseHome.path());
        ASSERT_TRUE(holder.waitReady());

        Engine caseEngine{EngineProject{}};
        FakeRunner caseRunner(caseEngine);
        caseRunner.answerValue("launchMode", EncodableValue(mode));
        StartupOptions options = testOptions();
        options.acquireInstanceLock = &desktop::acquireInstanceLock;
        options.showRunningInstance = [this]() -> QCoro::Task<void> {
            ++handOffs;
            co_await showRunningInstance();
        };
        // The records belong to the fixture and outlive a round; an exit code left from the round
        // before would end the wait below at once.
        exitCodes.clear();
        handOffs = 0;
        // The entry lambda captures nothing, so the options reach it through the static s_options
        // and must be set before the engine runs.
        s_options = options;
        caseEngine.runWithEntry([](EngineHost *host) { startApp(host, s_options); });
        ASSERT_TRUE(spinUntil([&] { return !exitCodes.empty(); }));

        const bool window = std::string(mode) == "window";
        EXPECT_EQ(exitCodes, std::vector<int>{0});
        EXPECT_EQ(handOffs, window ? 1 : 0);
        if (window) {
            EXPECT_TRUE(holder.waitForShow());
        } else {
            // A show request may take time to arrive, so its absence is checked behind a ping
            // instead of right away.
            EXPECT_FALSE(holder.sawShowBeforePing());
        }
        EXPECT_EQ(caseRunner.methodNames(), std::vector<std::string>{"launchMode"});
        EXPECT_EQ(currentServices().value(), nullptr) << "no services are built";
        EXPECT_EQ(QDir(caseHome.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("app.lock")});
        // TearDown runs once after all three modes, so the start-up state has to be reset here for
        // the next round.
        resetStartupSlots();
    }
}

TEST(SecondInstance, TheRealProcessExitsWithZeroAndTouchesNothing)
{
    for (const char *mode : {"window", "background"}) {
        SCOPED_TRACE(mode);
        ScopedHome home;
        LockHolder holder(home.path());
        ASSERT_TRUE(holder.waitReady());
        const ChildRun run = runSecondInstance(home.path(), QString::fromLatin1(mode));
        EXPECT_TRUE(run.normalExit);
        // Code 4 would mean that the start got past the lock; the exact output below shows that
        // the launch mode was the one call it made.
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        EXPECT_EQ(run.output, QByteArray("call launchMode\n"));
        if (std::string(mode) == "window") {
            EXPECT_TRUE(holder.waitForShow());
        } else {
            EXPECT_FALSE(holder.sawShowBeforePing());
        }
        EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("app.lock")});
    }
}

TEST(SecondInstance, AStaleLockFileDoesNotBlockANewStart)
{
    ScopedHome home;
    {
        LockHolder holder(home.path());
        ASSERT_TRUE(holder.waitReady());
        holder.killNow();
    }
    // The killed holder leaves the file, but its lock ended with the process, so the next start
    // goes on until the peer sees "showStatusItem" and ends with 4.
    ASSERT_TRUE(QFile::exists(home.filePath(QStringLiteral("app.lock"))));
    const ChildRun run = runSecondInstance(home.path(), QStringLiteral("background"));
    EXPECT_EQ(run.exitCode, 4) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("call showStatusItem\n")) << run.output.toStdString();
}

// The lock holder listens only just after it took the lock. A window start that lost the
// lock in that moment asks again until the holder listens, so its request still arrives.
TEST(SecondInstance, AStartThatLostTheLockJustAsItWasTakenStillReachesTheHolder)
{
    ScopedHome home;
    LockHolder holder(home.path(), true);
    ASSERT_TRUE(holder.waitLocked());
    QProcess child;
    startSecondInstance(child, home.path(), QStringLiteral("window"));
    ASSERT_TRUE(child.waitForStarted(5000));
    // Past the lock and asking: its launch mode was read.
    ASSERT_TRUE(spinUntil([&] { return child.readAllStandardOutput().contains("call launchMode"); }));
    // The condition is never true, so this waits the full 300 ms, in which the start finds no
    // listener.
    spinUntil([] { return false; }, std::chrono::milliseconds(300));
    holder.listenNow();
    ASSERT_TRUE(holder.waitReady());
    EXPECT_TRUE(holder.waitForShow()) << "the request of the start that lost the lock was lost";
    ASSERT_TRUE(spinUntil([&] { return child.state() == QProcess::NotRunning; }));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
}
