/*
 * Checks when a scheduled run may end by itself, using fakes for the task list, the client
 * connections, the day's scans and the clock. A test sets up this state and sends a change through
 * the fakes. The watcher then asks the day whether it is complete, and a yes leads through the
 * quit sequence to a "quit" call that the fake runner counts. Changes need turns of the event loop
 * to take effect, so tests spin until something happens or settle before claiming that nothing
 * did. The launch mode must be answered before the watcher is made.
 */
#include "app/core/lifecycle/desktop_shell.h"
#include "app/core/lifecycle/quit_flow.h"
#include "app/core/lifecycle/run_end_ports.h"
#include "app/core/lifecycle/scheduled_run_watcher.h"
#include "app/core/util/clock.h"
#include "tests/app/core/lifecycle/fake_runner.h"
#include "tests/app/core/lifecycle/port_doubles.h"
#include "tests/support/test_support.h"

#include <qcoro/qcorosignal.h>

#include <QTimer>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::engine;
using namespace quorvel::test;

namespace {

// The scan engine's day as the watcher sees it: before the scan hour there is nothing
// to do; from then on the day is complete once its scans were marked done. The day
// and the hour come from the app's clock. While `gate` is set, answers wait for it.
class DayOfScans : public DailyScanCompletion
{
public:
    // Counts the question before waiting on the gate and the answer only after it, so a test can
    // tell that the watcher is between the two. A failing day is asked but never counted as
    // answered.
    QCoro::Task<bool> isDailyScanComplete() override
    {
        ++asked;
        if (gate) {
            QTimer *waitFor = gate.get();
            co_await qCoro(waitFor, &QTimer::timeout);
        }
        if (failing)
            throw std::runtime_error("The scan records do not read");
        // Read after the gate, so the answer reflects the clock and the done days at the moment
        // the gate opens.
        const QDateTime now = appClock().now();
        ++answered;
        // With scanHour 9, 8:59 gives hour 8 and the day counts as complete; 9:00 gives hour 9, so
        // the date must be in doneDays.
        co_return now.time().hour() < scanHour || doneDays.contains(now.date());
    }

    int scanHour = 9;
    QSet<QDate> doneDays;
    bool failing = false;
    std::unique_ptr<QTimer> gate; // answers once it fires
    int asked = 0;
    int answered = 0;
};

class ScheduledRunTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // The app's clock is global: the one it replaces is kept here and put back by TearDown, so
        // later tests do not run on the manual clock.
        previousClock = setAppClock(clock);
        host = startHost(engine);
        ASSERT_NE(host, nullptr);
        shell = std::make_unique<DesktopShell>(host->messenger());
        runner.answerValue("launchMode", EncodableValue("scheduled"));
    }
    void TearDown() override { setAppClock(previousClock); }

    void makeWatcher()
    {
        watcher = std::make_unique<ScheduledRunWatcher>(
            shell.get(), &tasks, &server, &day,
            [this]() {
                return quitSequence(
                    [this]() -> QCoro::Task<void> {
                        // Counted before the possible throw, so a shutdown that fails is counted
                        // as well.
                        ++shutdowns;
                        if (shutdownFails)
                            throw std::runtime_error("A service did not stop");
                        co_return;
                    },
                    shell.get());
            },
            [this](const QString &text) { errors << text; });
        // The result is ignored on purpose: for other launch modes the watcher never starts
        // watching, and this wait then just runs out after 300 ms.
        spinUntil([&] { return watcher->isWatching(); }, std::chrono::milliseconds(300));
    }

    // The day's scans are running; today is past the scan hour.
    void startScans()
    {
        clock->set(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        tasks.setStates({ETaskState::running, ETaskState::queued});
    }
    // The last scan ends and the engine marks the day done.
    void endScans()
    {
        // The day is marked before the task states change, because filling the set notifies
        // nobody; the state change is what makes the watcher ask.
        day.doneDays.insert(appClock().now().date());
        tasks.setStates({ETaskState::done, ETaskState::failed});
    }
    void settle()
    {
        // Several passes, since handling one event can queue the next; a single pass could make a
        // "nothing happened" check succeed too early.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<Clock> previousClock;
    Engine engine{EngineProject{}};
    FakeRunner runner{engine};
    EngineHost *host = nullptr;
    std::unique_ptr<DesktopShell> shell;
    FakeTaskList tasks;
    FakeActionServer server;
    DayOfScans day;
    // Declared after the shell and the fakes it points to, so it is destroyed before them.
    std::unique_ptr<ScheduledRunWatcher> watcher;
    int shutdowns = 0;
    bool shutdownFails = false;
    QStringList errors;
};

} // namespace

TEST_F(ScheduledRunTest, TheRunEndsOnceTheDaysScansAreCompleteAndNothingRuns)
{
    makeWatcher();
    ASSERT_TRUE(watcher->isWatching());
    startScans();
    settle();
    EXPECT_EQ(day.asked, 0) << "busy: the day is not even asked";

    // A scan ends but the engine has not finished the day (one app is queued again).
    tasks.setStates({ETaskState::done});
    settle();
    // The idle list leads to one question, and the answer is no: it is 9:00, not before the scan
    // hour, and 2 March is not in doneDays yet.
    EXPECT_EQ(day.asked, 1);
    EXPECT_EQ(runner.count("quit"), 0);

    endScans();
    ASSERT_TRUE(spinUntil([&] { return runner.count("quit") == 1; }));
    EXPECT_EQ(shutdowns, 1);
    EXPECT_TRUE(watcher->isQuitting());
    EXPECT_TRUE(shell->appQuitting());

    // Later changes while quitting do nothing more.
    tasks.setStates({ETaskState::done});
    settle();
    EXPECT_EQ(runner.count("quit"), 1);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ScheduledRunTest, AnOpenClientConnectionKeepsTheRunUntilItCloses)
{
    makeWatcher();
    startScans();
    server.setCount(1);
    endScans();
    settle();
    EXPECT_EQ(runner.count("quit"), 0);
    // Going from two clients to one is a change too, but one connection is still open, so the run
    // stays.
    server.setCount(2);
    server.setCount(1);
    settle();
    EXPECT_EQ(runner.count("quit"), 0);
    // The last client leaving is enough to end the run; no further task change is needed.
    server.setCount(0);
    ASSERT_TRUE(spinUntil([&] { return runner.count("quit") == 1; }));
}

TEST_F(ScheduledRunTest, WhatHappensWhileTheDayIsCheckedIsTestedAgain)
{
    // The first two cases write the fake's field directly instead of using its setter, so the
    // watcher has to look at tasks and clients again after the day has answered. The undo steps do
    // use the setters.
    struct Case
    {
        const char *name;
        std::function<void(ScheduledRunTest &)> meanwhile;
        std::function<void(ScheduledRunTest &)> undo; // lets the run end afterwards, or null
    };
    const std::vector<Case> cases{
        {"a task queued", [](ScheduledRunTest &t) { t.tasks.tasks << TaskListEntry{ETaskState::queued}; },
         [](ScheduledRunTest &t) { t.tasks.setStates({ETaskState::done}); }},
        {"a client connected", [](ScheduledRunTest &t) { t.server.count = 1; },
         [](ScheduledRunTest &t) { t.server.setCount(0); }},
        {"the window shown", [](ScheduledRunTest &t) { t.runner.send("windowShown"); }, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One shell at a time: a shell going away takes the channel's handler with it.
        watcher.reset();
        shell.reset();
        shell = std::make_unique<DesktopShell>(host->messenger());
        tasks.setStates({});
        server.count = 0;
        runner.answerValue("launchMode", EncodableValue("scheduled"));
        makeWatcher();
        // From the second case on, doneDays still holds 2 March, so it is the running tasks that
        // keep the run from ending here.
        startScans();
        // Set before the scans end, so the question that endScans causes stays open until the
        // timer is started below.
        day.gate = std::make_unique<QTimer>();
        day.gate->setSingleShot(true);
        const int askedBefore = day.asked;
        const int quitsBefore = runner.count("quit");
        endScans();
        ASSERT_TRUE(spinUntil([&] { return day.asked == askedBefore + 1; }));
        c.meanwhile(*this);
        day.gate->start(0);
        ASSERT_TRUE(spinUntil([&] { return day.answered == askedBefore + 1; }));
        // Removed only after the answer is counted, since the waiting coroutine depends on this
        // timer. Without a gate, the question after the undo is answered at once.
        day.gate.reset();
        settle();
        // The day answered yes, yet what happened in between must stop the quit.
        EXPECT_EQ(runner.count("quit"), quitsBefore);
        EXPECT_FALSE(watcher->isQuitting());
        if (c.undo) {
            c.undo(*this);
            EXPECT_TRUE(spinUntil([&] { return runner.count("quit") == quitsBefore + 1; }));
        } else {
            // Tasks ended, no clients and a completed day: everything but the shown window would
            // allow the quit.
            tasks.setStates({ETaskState::done});
            server.setCount(0);
            settle();
            EXPECT_EQ(runner.count("quit"), quitsBefore) << "a run whose window was seen never ends by itself";
        }
    }
}

TEST_F(ScheduledRunTest, OtherLaunchModesAreNeverEnded)
{
    for (const char *mode : {"window", "background"}) {
        SCOPED_TRACE(mode);
        watcher.reset();
        shell.reset();
        shell = std::make_unique<DesktopShell>(host->messenger());
        runner.answerValue("launchMode", EncodableValue(mode));
        makeWatcher();
        // Waits until the mode is known, so that not watching follows from the mode and not from
        // an answer still on its way.
        ASSERT_TRUE(spinUntil([&] { return shell->cachedLaunchMode().has_value(); }));
        startScans();
        endScans();
        server.setCount(0);
        settle();
        EXPECT_FALSE(watcher->isWatching());
    }
    EXPECT_EQ(day.asked, 0);
    EXPECT_EQ(runner.count("quit"), 0);

    // Without a shell nothing is watched at all.
    ScheduledRunWatcher orphan(nullptr, &tasks, &server, &day, {}, {});
    tasks.setStates({ETaskState::done});
    settle();
    EXPECT_FALSE(orphan.isWatching());
    EXPECT_EQ(day.asked, 0);
}

TEST_F(ScheduledRunTest, ANewDayOrAnEarlyHourDecideWithTheClock)
{
    makeWatcher();
    // Before the scan hour there is nothing to do: an idle run ends.
    clock->set(QDateTime(QDate(2026, 3, 2), QTime(8, 59)));
    tasks.setStates({ETaskState::done});
    ASSERT_TRUE(spinUntil([&] { return runner.count("quit") == 1; }));

    // Yesterday's completed scans do not make today complete.
    watcher.reset();
    shell.reset();
    shell = std::make_unique<DesktopShell>(host->messenger());
    makeWatcher();
    day.doneDays.insert(QDate(2026, 3, 2));
    // At 9:30 on 3 March the hour no longer helps and doneDays holds only 2 March, so the answer
    // is no and the quit count stays at 1 until endScans adds 3 March.
    clock->set(QDateTime(QDate(2026, 3, 3), QTime(9, 30)));
    tasks.setStates({ETaskState::done});
    settle();
    EXPECT_EQ(runner.count("quit"), 1);
    endScans();
    ASSERT_TRUE(spinUntil([&] { return runner.count("quit") == 2; }));
}

TEST_F(ScheduledRunTest, FailuresAreShownAndTheNextChangeRetries)
{
    makeWatcher();
    startScans();
    day.failing = true;
    endScans();
    ASSERT_TRUE(spinUntil([&] { return errors.size() == 1; }));
    EXPECT_EQ(errors.at(0), QStringLiteral("The scan records do not read"));
    // A failed check must leave the watcher ready, otherwise the next task change could not start
    // another attempt.
    EXPECT_FALSE(watcher->isQuitting());

    day.failing = false;
    shutdownFails = true;
    tasks.setStates({ETaskState::done});
    ASSERT_TRUE(spinUntil([&] { return errors.size() == 2; }));
    EXPECT_EQ(errors.at(1), QStringLiteral("A service did not stop"));
    EXPECT_FALSE(watcher->isQuitting());
    // The failing shutdown stops the sequence before the runner is told to quit.
    EXPECT_EQ(runner.count("quit"), 0);

    shutdownFails = false;
    tasks.setStates({ETaskState::done});
    ASSERT_TRUE(spinUntil([&] { return runner.count("quit") == 1; }));
    // One shutdown failed and one succeeded; the failed day check never got as far as a shutdown.
    EXPECT_EQ(shutdowns, 2);
}

TEST_F(ScheduledRunTest, ADisposedWatcherNoLongerListens)
{
    makeWatcher();
    startScans();
    // From here on, the changes that would normally end the run must not even lead to a question.
    watcher->dispose();
    endScans();
    server.setCount(0);
    settle();
    EXPECT_EQ(day.asked, 0);
    EXPECT_EQ(runner.count("quit"), 0);
}
