/*
 * Checks the app's shutdown and the quit that leads to it, by recording what is stopped and when.
 * Doubles for the server, scan engine, tasks and notices run their steps through one shared
 * script, which writes to a common list and can make a step fail, wait or hang. The fixture puts
 * them into a service container and registers that container, the shell and the quit question
 * globally, so confirmAndQuit finds them. Tests then compare the list with the expected order.
 * TearDown must clear the globals again before the fixture's members go away.
 */
#include "app/core/lifecycle/desktop_shell.h"
#include "app/core/lifecycle/quit_flow.h"
#include "app/core/settings/notice_service.h"
#include "app/core/lifecycle/run_end_ports.h"
#include "app/core/services/service_container.h"
#include "app/ui/shared/confirm_dialog.h"
#include "platform/worker/worker.h"
#include "tests/app/core/lifecycle/fake_runner.h"
#include "tests/app/core/lifecycle/port_doubles.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <qcoro/qcorosignal.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace quorvel;
using namespace quorvel::engine;
using namespace quorvel::test;

namespace {

using Order = std::vector<std::string>;

// How a recorded step behaves: ends at once, fails, waits for the test's gate, or
// never ends at all.
enum class StepMode { ends, fails, gated, hangs };

// The shared script behind the recording doubles. A step adds its name when it starts and "<name>
// ended" when it finishes, so a step that failed or hangs is recognised by its missing second
// entry.
struct StepScript
{
    Order *order = nullptr;
    // Steps not listed here end at once.
    std::map<std::string, StepMode> modes;
    // Opened with open(); a timer, since a destroyed object does not resume its waiters.
    std::unique_ptr<QTimer> gate = std::make_unique<QTimer>();
    void open() { gate->start(0); }

    // Takes the name by value: the coroutine may suspend and still needs the name afterwards for
    // the "ended" entry.
    QCoro::Task<void> run(std::string name)
    {
        order->push_back(name);
        const StepMode mode = modes.count(name) ? modes[name] : StepMode::ends;
        if (mode == StepMode::fails)
            throw std::runtime_error(name + " failed");
        if (mode == StepMode::gated)
            co_await qCoro(gate.get(), &QTimer::timeout);
        if (mode == StepMode::hangs) {
            // Never released: the step stays pending for good.
            QTimer *never = new QTimer;
            co_await qCoro(never, &QTimer::timeout);
        }
        order->push_back(name + " ended");
    }
};

class RecordingServer : public FakeActionServer
{
public:
    explicit RecordingServer(StepScript &script) : m_script(script) {}
    QCoro::Task<void> stop() override { return m_script.run("action server"); }

private:
    StepScript &m_script;
};

class RecordingEngine : public ScanEngineHandle
{
public:
    explicit RecordingEngine(StepScript &script) : m_script(script) {}
    QCoro::Task<void> stopScanning() override { return m_script.run("scan engine"); }

private:
    StepScript &m_script;
};

class RecordingTasks : public FakeTaskList
{
public:
    explicit RecordingTasks(StepScript &script) : m_script(script) {}
    QCoro::Task<void> stopAllAndWait() override { return m_script.run("tasks"); }

private:
    StepScript &m_script;
};

// Hands out its notices only after the recorded step has ended, so a hanging "notices" step never
// delivers any and nothing is sent to the runner.
class RecordingNotices : public PendingRankNotices
{
public:
    explicit RecordingNotices(StepScript &script) : m_script(script) {}
    QCoro::Task<QList<SystemNotice>> takePendingNotices(QDateTime) override
    {
        co_await m_script.run("notices");
        co_return pending;
    }
    QList<SystemNotice> pending;

private:
    StepScript &m_script;
};

class ShutdownTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = startHost(engine);
        ASSERT_NE(host, nullptr);
        shell = std::make_unique<DesktopShell>(host->messenger());
        setDesktopShell(shell.get());
        // Sent notices join the same list as the steps, which shows their place between them. The
        // title "refused" is recorded first and then answered with an error.
        runner.answer("notify", [this](const MethodCall &call, MethodResult &result) {
            const std::string title = *call.arguments.at("title").text();
            order.push_back("notify " + title);
            if (title == "refused")
                result.error("notice", "The notice area is gone");
            else
                result.success();
        });
        // The doubles write through this pointer, so it must be set before any step runs.
        script.order = &order;
        container = std::make_shared<ServiceContainer>();
        container->add<ActionServerHandle>(server);
        container->add<ScanEngineHandle>(scanEngine);
        container->add<TaskListSource>(tasks);
        container->add<PendingRankNotices>(notices);
        // The value itself does not matter; its disposer runs the "disposal" step, which makes the
        // container's disposal visible in the list.
        container->add<int>(std::make_shared<int>(0), [this](int &) { return script.run("disposal"); });
        currentServices().set(container);
        // Uses the real dialog, so a test can find the message box among the top-level widgets and
        // click it.
        setQuitQuestion(&confirmWithDialog);
    }
    // These globals refer to objects owned by the fixture, so they are cleared while those objects
    // still exist.
    void TearDown() override
    {
        setQuitQuestion({});
        currentServices().set(nullptr);
        setDesktopShell(nullptr);
    }

    // 30 ms lets tests with a hanging step finish quickly. Tests that hold a step open on purpose
    // raise the limit, so that the limit does not end it for them.
    ShutdownOptions quickOptions()
    {
        ShutdownOptions options;
        options.stepLimit = std::chrono::milliseconds(30);
        options.showError = [this](const QString &text) { errors << text; };
        return options;
    }

    Engine engine{EngineProject{}};
    FakeRunner runner{engine};
    EngineHost *host = nullptr;
    std::unique_ptr<DesktopShell> shell;
    Order order;
    // Declared before the doubles below, because they are built with a reference to it and keep
    // that reference.
    StepScript script;
    std::shared_ptr<RecordingServer> server = std::make_shared<RecordingServer>(script);
    std::shared_ptr<RecordingEngine> scanEngine = std::make_shared<RecordingEngine>(script);
    std::shared_ptr<RecordingTasks> tasks = std::make_shared<RecordingTasks>(script);
    std::shared_ptr<RecordingNotices> notices = std::make_shared<RecordingNotices>(script);
    std::shared_ptr<ServiceContainer> container;
    QStringList errors;
};

// Coroutine lambdas would outlive their captures; these take what they touch.
QCoro::Task<void> shutDownInto(std::shared_ptr<ServiceContainer> container, ShutdownOptions options, bool *done)
{
    co_await shutdownApp(std::move(container), std::move(options));
    *done = true;
}

QCoro::Task<void> quitInto(bool force, bool *result, bool *done)
{
    *result = co_await confirmAndQuit(force);
    *done = true;
}

// The order when every step ends normally: each step ends before the next starts, and the notices
// go out after the tasks stopped but before the disposal. The refused notice does not keep the
// third from being sent.
const Order wholeOrder{"action server", "action server ended", "scan engine",  "scan engine ended",
                       "tasks",         "tasks ended",         "notices",      "notices ended",
                       "notify first",  "notify refused",      "notify third", "disposal",
                       "disposal ended"};

} // namespace

TEST_F(ShutdownTest, StepsRunInOrderAndEveryWaitingNoticeIsTried)
{
    notices->pending = {{"first", "a", "", "p1"}, {"refused", "b", "", "p2"}, {"third", "c", "", "p3"}};
    awaitTask(shutdownApp(container, quickOptions()));
    EXPECT_EQ(order, wholeOrder);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_NE(errors.at(0).indexOf(QStringLiteral("The notice area is gone")), -1);
    EXPECT_TRUE(container->isDisposed());

    // Once disposed, a further shutdown has nothing to do.
    awaitTask(shutdownApp(container, quickOptions()));
    // The list is unchanged: no step ran a second time.
    EXPECT_EQ(order, wholeOrder);
}

TEST_F(ShutdownTest, ARefusedNoticeOfTheUsersQuitIsShownAsAnErrorNotice)
{
    auto shown = std::make_shared<QStringList>();
    auto noticeService = std::make_shared<NoticeService>();
    QObject::connect(noticeService.get(), &NoticeService::noticeRequested, [shown](const Notice &notice) {
        if (notice.kind == NoticeKind::error)
            *shown << notice.text;
    });
    // No showError callback is passed on this path, so the refusal has to come out through the
    // notice service found in the container.
    container->add<NoticeService>(noticeService);
    notices->pending = {{"refused", "b", "", "p2"}, {"third", "c", "", "p3"}};
    // The quit the user asks for, with the options the app runs with.
    EXPECT_TRUE(awaitTask(confirmAndQuit(true)));
    EXPECT_TRUE(container->isDisposed());
    ASSERT_EQ(shown->size(), 1) << "the failed send reached no notice";
    EXPECT_NE(shown->at(0).indexOf(QStringLiteral("The notice area is gone")), -1);
}

TEST_F(ShutdownTest, AStepThatNeverEndsIsLeftBehindAfterTheLimit)
{
    for (const std::string step : {"action server", "scan engine", "tasks", "notices", "disposal"}) {
        SCOPED_TRACE(step);
        // A disposed container cannot be shut down again, so each round rebuilds the fixture. The
        // list is cleared and the script set before SetUp, so every round starts with exactly one
        // hanging step.
        TearDown();
        order.clear();
        script.modes = {{step, StepMode::hangs}};
        SetUp();
        notices->pending = {{"first", "a", "", ""}};
        awaitTask(shutdownApp(container, quickOptions()));
        EXPECT_TRUE(container->isDisposed());
        Order expected;
        // Derives the expected list from the whole order by dropping the hanging step's "ended"
        // entry and the three notify lines, since just one notice is pending here. For "tasks",
        // the list goes from "tasks" straight to "notices", "notices ended", "notify first" and
        // "disposal".
        for (const std::string &line : wholeOrder) {
            if (line == step + " ended" || line.rfind("notify", 0) == 0)
                continue;
            expected.push_back(line);
        }
        // When the notices step itself hangs, it never hands over its notice, so nothing is sent.
        if (step != "notices")
            expected.insert(std::find(expected.begin(), expected.end(), "disposal"), "notify first");
        EXPECT_EQ(order, expected);
    }
}

QCoro::Task<void> shutdownThenMark(std::shared_ptr<ServiceContainer> container, ShutdownOptions options, bool &ended)
{
    co_await shutdownApp(std::move(container), std::move(options));
    ended = true;
}

// A worker thread still busy after the services went (a snapshot read runs its decode to
// the end) holds the end of the shutdown, and with it the end of the program.
TEST_F(ShutdownTest, TheEndWaitsForAWorkerThreadStillRunningAfterTheDisposal)
{
    // Shared between the test and the worker thread: atomic because both use it at once, and
    // jointly owned so that it lives as long as either of them needs it.
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto busy = worker::Worker::spawn(
        [release](const worker::Message &) {
            while (!release->load())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        },
        worker::Message::empty(), QStringLiteral("busy"));
    ASSERT_TRUE(busy);
    ShutdownOptions options = quickOptions();
    // The loop turns below may take up to about 100 ms, longer than the usual 30 ms, so with the
    // short limit a timeout could be mistaken for the shutdown's own end.
    options.stepLimit = std::chrono::seconds(60);
    bool ended = false;
    QCoro::Task<void> shutdown = shutdownThenMark(container, options, ended);
    ASSERT_TRUE(spinUntil([&] { return !order.empty() && order.back() == "disposal ended"; }));
    // Killed does not mean ended: the worker is already marked, while its function keeps looping
    // until release is set.
    EXPECT_TRUE(busy->isKilled());
    // Turns of the loop while the worker still runs: the shutdown does not end.
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FALSE(ended) << "the shutdown ended while a worker thread ran";
    release->store(true);
    EXPECT_TRUE(spinUntil([&] { return ended; }));
    EXPECT_EQ(worker::Worker::runningCount(), 0);
}

TEST_F(ShutdownTest, AFailingStepEndsTheShutdownWithItsFailure)
{
    script.modes = {{"scan engine", StepMode::fails}};
    EXPECT_THROW(awaitTask(shutdownApp(container, quickOptions())), std::runtime_error);
    // The failing step has no "ended" entry, and neither the tasks, the notices nor the disposal
    // were started after it.
    EXPECT_EQ(order, (Order{"action server", "action server ended", "scan engine"}));
    EXPECT_FALSE(container->isDisposed());
}

TEST_F(ShutdownTest, ASecondShutdownWaitsForTheFirst)
{
    script.modes = {{"tasks", StepMode::gated}};
    ShutdownOptions options = quickOptions();
    // The gate, not the limit, must decide when the tasks step ends; otherwise the first shutdown
    // could move on by itself.
    options.stepLimit = std::chrono::hours(1);
    bool firstDone = false;
    bool secondDone = false;
    auto first = shutDownInto(container, options, &firstDone);
    auto second = shutDownInto(container, options, &secondDone);
    QCoreApplication::processEvents();
    EXPECT_FALSE(firstDone);
    EXPECT_FALSE(secondDone) << "the second waits while the first still stops the tasks";
    script.open();
    ASSERT_TRUE(spinUntil([&] { return firstDone && secondDone; }));
    // One entry for each step although two shutdowns were requested: the second joined the first
    // instead of running the steps again.
    EXPECT_EQ(std::count(order.begin(), order.end(), "tasks"), 1);
    EXPECT_EQ(std::count(order.begin(), order.end(), "disposal"), 1);
}

TEST_F(ShutdownTest, AQuitWhileAnotherIsAskingOrStoppingDoesNothing)
{
    // A running task gives the unforced quit something to ask about, which brings up the dialog.
    tasks->setStates({ETaskState::running});
    bool firstAnswered = false;
    // Starts as true so that the later check for false proves the quit really returned its result.
    bool firstResult = true;
    auto first = quitInto(false, &firstResult, &firstAnswered);
    QMessageBox *box = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        // The quit runs as a coroutine and its dialog appears during the event loop, so the box is
        // looked for on each spin until it is visible.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<QMessageBox *>(widget); found && found->isVisible())
                box = found;
        }
        return box != nullptr;
    }));
    EXPECT_TRUE(isQuitInProgress());
    EXPECT_FALSE(awaitTask(confirmAndQuit(false)));
    // Even a forced quit is turned away while the question is open.
    EXPECT_FALSE(awaitTask(confirmAndQuit(true)));
    EXPECT_TRUE(order.empty()) << "nothing was stopped";
    box->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
    ASSERT_TRUE(spinUntil([&] { return firstAnswered; }));
    EXPECT_FALSE(firstResult);
    // Cancelling must release the in-progress state, or the forced quit below would be refused
    // too.
    EXPECT_FALSE(isQuitInProgress());
    EXPECT_FALSE(container->isDisposed());

    // While the shutdown stops the tasks, a quit from the runner does nothing either.
    script.modes = {{"tasks", StepMode::gated}};
    bool forcedDone = false;
    bool forcedResult = false;
    auto forced = quitInto(true, &forcedResult, &forcedDone);
    // Five entries are the server and the scan engine, each started and ended, plus the start of
    // "tasks", which now waits at the gate.
    ASSERT_TRUE(spinUntil([&] { return order.size() == 5; })); // waiting in "tasks"
    shell->listenForQuit(&confirmAndQuit, host);
    // The runner gets false at once instead of waiting for the quit that is already under way.
    EXPECT_EQ(runner.send("quitRequested", EncodableValue(false)).value, EncodableValue(false));
    script.open();
    ASSERT_TRUE(spinUntil([&] { return forcedDone; }));
    EXPECT_TRUE(forcedResult);
    EXPECT_TRUE(container->isDisposed());
    EXPECT_EQ(std::count(order.begin(), order.end(), "tasks"), 1);
}

TEST_F(ShutdownTest, StoppingScansAndTasksAloneLeavesTheRestRunning)
{
    script.modes = {{"tasks", StepMode::hangs}};
    awaitTask(stopScansAndTasks(container, std::chrono::milliseconds(30)));
    // The hanging tasks step is given up after its 30 ms. The action server, the notices and the
    // disposal do not appear, as this call leaves them alone.
    EXPECT_EQ(order, (Order{"scan engine", "scan engine ended", "tasks"}));
    EXPECT_FALSE(container->isDisposed());
}
