#include "app/ai/actions/handlers/task_actions.h"

#include "app/core/services/service_registration.h"
#include "app/core/tasks/task_queue.h"
#include "app/sources/calls/wait_clock.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The end of one action run started on the event loop.
struct ActionRun
{
    bool ended = false;
    std::optional<ActionAnswer> answer;
    std::optional<OperationError> failure;
};

QCoro::Task<void> runInto(std::shared_ptr<ActionRun> run, const ActionRegistry &registry, QString name, ToolArgs args,
                          ActionCallContext context)
{
    try {
        auto running = runAction(registry, std::move(name), std::move(args), std::move(context));
        run->answer = co_await running;
    } catch (const OperationError &error) {
        run->failure = error;
    }
    run->ended = true;
}

QCoro::Task<void> answerInto(std::shared_ptr<ActionRun> run, const ActionRegistry &registry, QList<TaskRecord> tasks)
{
    auto answering = answerWithTasks(registry, std::move(tasks), ActionCallContext{});
    run->answer = co_await answering;
    run->ended = true;
}

class TaskActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previousClock = setWaitClock(m_clock);
        m_services = awaitTask(registerServices(ServiceSeeds{}));
        m_registry = std::make_unique<ActionRegistry>(m_services);
    }
    void TearDown() override
    {
        m_release->fire();
        QCoreApplication::processEvents();
        awaitTask(m_services->disposeAll());
        setWaitClock(m_previousClock);
    }

    TaskQueue &queue() { return m_services->resolve<TaskQueue>(); }

    // A scan of an app that runs until the test releases it; queued, its start still to come.
    TaskRecord queueHeldTask(const QString &appId)
    {
        TrackedApp app;
        app.id = appId;
        app.name = QStringLiteral("Notes");
        app.markets = {QStringLiteral("us")};
        const StopSignalPtr release = m_release;
        TaskWork work = [release](TaskHandle handle) -> QCoro::Task<TaskOutcome> {
            while (!release->isFired() && !handle.isCancelled()) {
                auto waiting = waitClock().waitFor(std::chrono::seconds(1), release);
                co_await waiting;
            }
            TaskOutcome outcome;
            outcome.count = 3;
            co_return outcome;
        };
        return queue().enqueueTask(ETaskKind::scan, app, std::move(work));
    }

    // The same, once it runs.
    TaskRecord heldTask(const QString &appId)
    {
        const TaskRecord task = queueHeldTask(appId);
        spinUntil([&] { return queue().findTaskById(task.id)->state == ETaskState::running; });
        return task;
    }

    std::shared_ptr<ActionRun> start(const QString &name, ToolArgs args, ActionCallContext context = {})
    {
        auto run = std::make_shared<ActionRun>();
        m_runs.push_back(runInto(run, *m_registry, name, std::move(args), std::move(context)));
        QCoreApplication::processEvents();
        return run;
    }

    void advance(std::chrono::seconds by)
    {
        m_clock->advance(by);
        QCoreApplication::processEvents();
    }

    std::shared_ptr<ManualWaitClock> m_clock = std::make_shared<ManualWaitClock>();
    std::shared_ptr<WaitClock> m_previousClock;
    std::shared_ptr<ServiceContainer> m_services;
    std::unique_ptr<ActionRegistry> m_registry;
    StopSignalPtr m_release = StopSignal::create();
    std::vector<QCoro::Task<void>> m_runs;
};

const std::string stillRunning =
    "Still running: call tasks_wait with the ids to wait more. The tasks go on without the agent.";

} // namespace

TEST_F(TaskActionsTest, AWaitEndsAtItsLimitWithTheTaskStillRunning)
{
    const TaskRecord task = heldTask(QStringLiteral("a1"));
    const auto run = start(QStringLiteral("tasks_wait"), ToolArgs{{"ids", {task.id.toStdString()}}});
    advance(std::chrono::seconds(44));
    EXPECT_FALSE(run->ended);
    advance(std::chrono::seconds(1));
    ASSERT_TRUE(spinUntil([&] { return run->ended; }));
    ASSERT_TRUE(run->answer);
    ASSERT_EQ(run->answer->at("tasks").size(), 1u);
    EXPECT_EQ(run->answer->at("tasks")[0].at("state"), "running");
    EXPECT_EQ(run->answer->at("hint"), stillRunning);
    // The wait never touched the task.
    EXPECT_EQ(queue().findTaskById(task.id)->state, ETaskState::running);

    // Once it ends, a wait answers at once, without the hint.
    m_release->fire();
    ASSERT_TRUE(spinUntil([&] { return queue().findTaskById(task.id)->state == ETaskState::done; }));
    const auto after = start(QStringLiteral("tasks_wait"), ToolArgs{{"ids", {task.id.toStdString()}}});
    ASSERT_TRUE(spinUntil([&] { return after->ended; }));
    ASSERT_TRUE(after->answer);
    EXPECT_EQ(after->answer->at("tasks")[0].at("state"), "done");
    EXPECT_EQ(after->answer->at("tasks")[0].at("count"), 3);
    EXPECT_FALSE(after->answer->contains("hint"));
}

TEST_F(TaskActionsTest, ACancelledCallAnswersAtOnceWhileTheTaskRunsOn)
{
    const TaskRecord task = heldTask(QStringLiteral("a1"));
    ActionCallContext context;
    std::vector<QString> progress;
    context.progress = [&](std::optional<int>, std::optional<int>, std::optional<QString> text) {
        progress.push_back(text.value_or(QString()));
    };
    const auto run = start(QStringLiteral("tasks_wait"), ToolArgs::object(), context);
    EXPECT_FALSE(run->ended);
    context.token->cancel();
    ASSERT_TRUE(spinUntil([&] { return run->ended; }));
    ASSERT_TRUE(run->answer);
    EXPECT_EQ(run->answer->at("tasks")[0].at("id"), task.id.toStdString());
    EXPECT_EQ(run->answer->at("hint"), stillRunning);
    EXPECT_EQ(queue().findTaskById(task.id)->state, ETaskState::running);
    // The first active task was reported, its app first.
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(progress.front().startsWith(QStringLiteral("Notes \u00b7 "))) << progress.front().toStdString();
}

TEST_F(TaskActionsTest, StoppingARunningTaskAnswersItStopped)
{
    const TaskRecord task = heldTask(QStringLiteral("a1"));
    const auto run = start(QStringLiteral("task_stop"), ToolArgs{{"id", task.id.toStdString()}});
    // The work looks at its stop once a second.
    EXPECT_FALSE(run->ended);
    advance(std::chrono::seconds(1));
    ASSERT_TRUE(spinUntil([&] { return run->ended; }));
    ASSERT_TRUE(run->answer) << (run->failure ? run->failure->message().toStdString() : "");
    EXPECT_EQ(run->answer->at("task").at("state"), "stopped");
    EXPECT_EQ(queue().findTaskById(task.id)->state, ETaskState::stopped);

    // An ended task is answered as it is.
    const auto again = start(QStringLiteral("task_stop"), ToolArgs{{"id", task.id.toStdString()}});
    ASSERT_TRUE(spinUntil([&] { return again->ended; }));
    ASSERT_TRUE(again->answer);
    EXPECT_EQ(again->answer->at("task").at("state"), "stopped");
}

TEST_F(TaskActionsTest, AnswerWithTasksWaitsFortyFiveSeconds)
{
    const TaskRecord task = heldTask(QStringLiteral("a1"));
    // What the body uses comes as parameters: a coroutine lambda's captures live in its
    // closure, gone once the statement that called it ends. The context is named: GCC 12
    // destroys a braced temporary in a co_await expression twice.
    const auto answerInto = [](const ActionRegistry &registry, QList<TaskRecord> tasks, ActionAnswer &out,
                               bool &ended) -> QCoro::Task<void> {
        const ActionCallContext context;
        out = co_await answerWithTasks(registry, std::move(tasks), context);
        ended = true;
    };
    bool ended = false;
    ActionAnswer answer;
    auto waiting = answerInto(*m_registry, {task}, answer, ended);
    QCoreApplication::processEvents();
    advance(std::chrono::seconds(44));
    EXPECT_FALSE(ended);
    advance(std::chrono::seconds(1));
    ASSERT_TRUE(spinUntil([&] { return ended; }));
    EXPECT_EQ(answer.at("hint"), stillRunning);

    bool emptyEnded = false;
    ActionAnswer empty;
    auto none = answerInto(*m_registry, {}, empty, emptyEnded);
    EXPECT_TRUE(emptyEnded);
    EXPECT_EQ(empty.dump(), R"({"tasks":[]})");
}

// The queue tells its listeners later, each with the list as it was: a list told after
// the wait began may be older than the task waited on, and is no sign that it ended.
TEST_F(TaskActionsTest, AWaitOutlastsListsToldFromBeforeItsTask)
{
    const TaskRecord older = heldTask(QStringLiteral("a1"));
    // A change of the older task, its list still to be told when the new task is queued.
    TaskChanges halfWay;
    halfWay.step = QStringLiteral("half way");
    queue().taskHandle(older.id)->update(halfWay);
    const TaskRecord task = queueHeldTask(QStringLiteral("a2"));
    QList<TaskRecord> tasks;
    tasks.append(task);
    const auto run = std::make_shared<ActionRun>();
    m_runs.push_back(answerInto(run, *m_registry, std::move(tasks)));
    QCoreApplication::processEvents();
    EXPECT_FALSE(run->ended) << run->answer->dump();
    advance(std::chrono::seconds(44));
    EXPECT_FALSE(run->ended) << run->answer->dump();

    m_release->fire();
    ASSERT_TRUE(spinUntil([&] { return run->ended; }));
    const ActionAnswer &answer = *run->answer;
    ASSERT_EQ(answer.at("tasks").size(), 1u) << answer.dump();
    EXPECT_EQ(answer.at("tasks")[0].at("state"), "done") << answer.dump();
    EXPECT_FALSE(answer.contains("hint")) << answer.dump();
}
