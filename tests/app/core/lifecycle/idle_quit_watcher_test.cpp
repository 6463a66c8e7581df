/*
 * Checks when a background run counts as idle and quits by itself, with a hand-fired timer in
 * place of real waiting. The fixture's fake runner answers "launchMode" with "background", and
 * makeWatcher() builds the watcher on fake tasks, a fake action server and a quit that only
 * counts. Tests change the fakes, whose signals reach the watcher, and then read the shared timer
 * state or call fireTimer() to get to the quit. The launch mode comes back asynchronously, so the
 * loop has to turn before isWatching() says anything.
 */
#include "app/core/lifecycle/desktop_shell.h"
#include "app/core/lifecycle/idle_quit_watcher.h"
#include "tests/support/await_task.h"
#include "tests/app/core/lifecycle/fake_runner.h"
#include "tests/app/core/lifecycle/port_doubles.h"
#include "tests/support/test_support.h"

#include <qcoro/qcorosignal.h>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::engine;
using namespace quorvel::test;

namespace {

// The watcher is declared after the shell, tasks and server it holds plain pointers to, so it is
// destroyed before them. Keep that order when adding members.
class IdleQuitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = startHost(engine);
        ASSERT_NE(host, nullptr);
        shell = std::make_unique<DesktopShell>(host->messenger());
        runner.answerValue("launchMode", EncodableValue("background"));
    }

    // A watcher whose quit counts its runs, fails while `quitFails` is set, and stays
    // pending while `quitHangs` is set.
    void makeWatcher(DesktopShell *watchedShell)
    {
        watcher = std::make_unique<IdleQuitWatcher>(
            watchedShell, &tasks, &server, std::make_unique<ManualIdleTimer>(timer),
            [this]() -> QCoro::Task<void> {
                // Counted before the failure check, so a failed attempt counts too: one failed
                // quit and one good one give 2.
                ++quits;
                if (quitFails)
                    throw std::runtime_error("The runner is not reachable");
                if (quitHangs)
                    co_await qCoro(&releaseQuit, &QObject::destroyed);
            },
            [this](const QString &text) { errors << text; });
        // The call reaching the runner is enough to end this wait, so a watcher that never starts
        // watching does not hold it up. The reply may still be on its way then.
        spinUntil([&] { return watcher->isWatching() || runner.count("launchMode") > 0; });
        // The launch mode arrives on a later turn of the loop.
        spinUntil([&] { return watcher->isWatching(); }, std::chrono::milliseconds(300));
    }

    Engine engine{EngineProject{}};
    FakeRunner runner{engine};
    EngineHost *host = nullptr;
    std::unique_ptr<DesktopShell> shell;
    FakeTaskList tasks;
    FakeActionServer server;
    std::shared_ptr<ManualTimerState> timer = std::make_shared<ManualTimerState>();
    std::unique_ptr<IdleQuitWatcher> watcher;
    int quits = 0;
    bool quitFails = false;
    bool quitHangs = false;
    // A hanging quit waits for this object's destroyed signal, so it stays pending for the whole
    // body of the test.
    QObject releaseQuit;
    QStringList errors;
};

} // namespace

TEST_F(IdleQuitTest, AnIdleBackgroundRunQuitsAfterTheDelay)
{
    makeWatcher(shell.get());
    ASSERT_TRUE(watcher->isWatching());
    EXPECT_TRUE(timer->active);
    // That is two minutes, but no test waits for it: fireTimer() runs the stored callback
    // directly.
    EXPECT_EQ(timer->lastDelay, std::chrono::milliseconds(120000));
    ASSERT_TRUE(fireTimer(*timer));
    spinUntil([&] { return quits == 1; });
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(watcher->isQuitting());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(IdleQuitTest, OnlyABackgroundRunIsWatched)
{
    for (const char *mode : {"window", "scheduled"}) {
        // A new shell for each mode starts without a cached launch mode, so the wait below ends on
        // this mode's reply and not on an earlier one.
        DesktopShell other(host->messenger());
        runner.answerValue("launchMode", EncodableValue(mode));
        // All watchers of this test write to the one shared timer state, so a start by any of them
        // would show as active.
        IdleQuitWatcher inert(&other, &tasks, &server, std::make_unique<ManualIdleTimer>(timer), nullptr, nullptr);
        // Without this wait the checks could pass too early: a watcher that has not heard the mode
        // yet is not watching either.
        spinUntil([&] { return other.cachedLaunchMode().has_value(); });
        ASSERT_TRUE(other.cachedLaunchMode()) << mode;
        EXPECT_FALSE(inert.isWatching()) << mode;
        tasks.setStates({ETaskState::done});
        EXPECT_FALSE(timer->active) << mode;
        EXPECT_TRUE(inert.isAppBusy()) << "an unwatched run always counts as busy";
    }
    IdleQuitWatcher withoutShell(nullptr, &tasks, &server, std::make_unique<ManualIdleTimer>(timer), nullptr, nullptr);
    withoutShell.scheduleIdleQuit();
    EXPECT_FALSE(timer->active);
}

TEST_F(IdleQuitTest, BusyRulesKeepTheTimerOff)
{
    makeWatcher(shell.get());
    ASSERT_TRUE(watcher->isWatching());

    // Both actions go through a fake's setter, which stores the new state and then emits the
    // change signal.
    struct Case
    {
        const char *what;
        std::function<void()> makeBusy;
        std::function<void()> makeIdle;
    };
    const std::vector<Case> cases{
        {"a queued task",
         [&] {
             tasks.setStates({ETaskState::done, ETaskState::queued});
         },
         [&] {
             tasks.setStates({ETaskState::done, ETaskState::failed, ETaskState::stopped});
         }},
        {"a running task", [&] { tasks.setStates({ETaskState::running}); }, [&] { tasks.setStates({}); }},
        {"an open connection", [&] { server.setCount(2); }, [&] { server.setCount(0); }},
    };
    // Each case starts from the idle state the one before it left, so only its own change can make
    // the app busy.
    for (const Case &c : cases) {
        c.makeBusy();
        EXPECT_TRUE(watcher->isAppBusy()) << c.what;
        EXPECT_FALSE(timer->active) << c.what;
        // Read while busy, so the +1 below counts only the return to idle: 1 start before it has
        // to be 2 after it.
        const int starts = timer->starts;
        c.makeIdle();
        EXPECT_FALSE(watcher->isAppBusy()) << c.what;
        EXPECT_TRUE(timer->active) << c.what;
        EXPECT_EQ(timer->starts, starts + 1) << c.what;
    }
}

TEST_F(IdleQuitTest, EveryChangeStartsTheWaitAgain)
{
    makeWatcher(shell.get());
    const int starts = timer->starts;
    tasks.setStates({ETaskState::done});
    tasks.setStates({ETaskState::done, ETaskState::done});
    // The count was 0 already, but the fake emits the signal anyway. Two task changes and this one
    // make the 3 starts.
    server.setCount(0);
    EXPECT_EQ(timer->starts, starts + 3);
    EXPECT_TRUE(timer->active);
}

TEST_F(IdleQuitTest, ATimerThatFindsTheAppBusyDoesNothing)
{
    makeWatcher(shell.get());
    // Busy without a change event: the check at expiry still sees it.
    tasks.tasks = {TaskListEntry{ETaskState::running, {}, {}, {}}};
    // True only says that a callback ran. Whether it led to a quit is what the checks below
    // decide.
    ASSERT_TRUE(fireTimer(*timer));
    QCoreApplication::processEvents();
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(watcher->isQuitting());
}

TEST_F(IdleQuitTest, AWindowShownOnceKeepsTheRunAliveForGood)
{
    makeWatcher(shell.get());
    runner.send("windowShown");
    runner.send("windowHidden");
    tasks.setStates({});
    EXPECT_FALSE(timer->active);
    EXPECT_TRUE(watcher->isAppBusy());
    // Called directly, past the timer, because idleQuit() has to check for itself whether the app
    // is busy.
    watcher->idleQuit();
    EXPECT_EQ(quits, 0);
}

TEST_F(IdleQuitTest, AFailedQuitIsShownAndRetriedAtTheNextIdleTime)
{
    makeWatcher(shell.get());
    quitFails = true;
    ASSERT_TRUE(fireTimer(*timer));
    spinUntil([&] { return !errors.isEmpty(); });
    // The text of the exception thrown by the quit reaches the error callback unchanged, and only
    // once.
    EXPECT_EQ(errors, QStringList{QStringLiteral("The runner is not reachable")});
    EXPECT_FALSE(watcher->isQuitting());
    EXPECT_FALSE(timer->active) << "nothing re-arms until the next change";

    quitFails = false;
    tasks.setStates({ETaskState::done});
    ASSERT_TRUE(timer->active);
    ASSERT_TRUE(fireTimer(*timer));
    spinUntil([&] { return quits == 2; });
    EXPECT_EQ(quits, 2);
    EXPECT_TRUE(watcher->isQuitting());
}

TEST_F(IdleQuitTest, WhileAQuitRunsNoNewWaitStartsAndAnExpiryDoesNothing)
{
    makeWatcher(shell.get());
    quitHangs = true;
    ASSERT_TRUE(fireTimer(*timer));
    // No turn of the loop is needed: the quit has begun by the time fireTimer() returns and is now
    // suspended on releaseQuit.
    EXPECT_TRUE(watcher->isQuitting());
    tasks.setStates({ETaskState::done});
    EXPECT_FALSE(timer->active);
    watcher->idleQuit();
    EXPECT_EQ(quits, 1);
}

TEST_F(IdleQuitTest, DisposeStopsTheTimerAndTheSubscriptions)
{
    makeWatcher(shell.get());
    ASSERT_TRUE(timer->active);
    quorvel::test::awaitTask(watcher->dispose());
    EXPECT_FALSE(timer->active);
    // The fakes still emit both signals. A subscription that had survived would start the timer
    // again here.
    tasks.setStates({ETaskState::done});
    server.setCount(0);
    EXPECT_FALSE(timer->active);
}
