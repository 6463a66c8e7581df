/*
 * Builds the app's real service container and checks that its task queue is shared and shuts down
 * in order. Disposing the container stops a running and a waiting task and returns once the
 * running work has ended.
 */
#include "app/core/lifecycle/desktop_shell.h"
#include "app/core/services/service_registration.h"
#include "app/core/tasks/task_queue.h"
#include "tests/app/core/tasks/task_test_kit.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

// Ends only when its task is stopped, and then reports a count of 2. That number shows later that
// a work's outcome is kept although its task was stopped.
QCoro::Task<TaskOutcome> runsUntilStopped(TaskHandle handle)
{
    co_await handle.stopped();
    co_return outcomeOf(2);
}

TEST(TaskQueueServiceTest, TheAppHoldsOneQueueThatDrainsWhenTheServicesGo)
{
    ScopedHome home;
    setDesktopShell(nullptr);
    std::shared_ptr<ServiceContainer> container = awaitTask(registerServices({}));
    TaskQueue *queue = container->find<TaskQueue>();
    ASSERT_NE(queue, nullptr);
    // The queue is also registered under its listing interface, and both lookups must lead to the
    // same object.
    EXPECT_EQ(container->find<TaskListSource>(), static_cast<TaskListSource *>(queue));

    QList<TaskRecord> ended;
    QObject::connect(queue, &TaskQueue::taskEnded, [&](const TaskRecord &task) { ended << task; });
    const TaskRecord running =
        queue->enqueueTask(ETaskKind::meanings, trackedApp("a"), [](TaskHandle h) { return runsUntilStopped(h); });
    // The same kind as the task above, so it shares that lane and has to wait.
    const TaskRecord waiting =
        queue->enqueueTask(ETaskKind::meanings, trackedApp("b"), [](TaskHandle h) { return runsUntilStopped(h); });
    ASSERT_EQ(queue->findTaskById(running.id)->state, ETaskState::running);

    awaitTask(container->disposeAll());
    // taskEnded is delivered through the event loop, so the list stays short until the notices
    // have run.
    deliverNotices();
    ASSERT_EQ(ended.size(), 2);
    // The waiting task ends at once on the stop, while the running one ends only after its work
    // returns, hence this order.
    EXPECT_EQ(ended.at(0).id, waiting.id);
    EXPECT_EQ(ended.at(1).id, running.id);
    for (const TaskRecord &task : ended)
        EXPECT_EQ(task.state, ETaskState::stopped);
    EXPECT_EQ(ended.at(1).count, 2);
}

} // namespace
} // namespace quorvel::test
