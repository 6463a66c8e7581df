#pragma once

#include "app/core/records/domain_records.h"
#include "app/core/services/service_ports.h"
#include "app/core/tasks/cancel_token.h"
#include "app/core/tasks/task_gate.h"
#include "app/core/tasks/task_record.h"

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class TaskQueue;

// What a task's work receives: its token, and the way to report progress into its record.
class TaskHandle
{
public:
    using Change = std::function<TaskRecord(const TaskRecord &)>;

    TaskHandle(std::shared_ptr<CancelToken> token, std::shared_ptr<TaskGate> startGate,
               std::function<void(Change)> update)
        : m_token(std::move(token))
        , m_startGate(std::move(startGate))
        , m_update(std::move(update))
    {}

    const std::shared_ptr<CancelToken> &token() const { return m_token; }
    bool isCancelled() const { return m_token->isCancelled(); }
    // Applies the change to the task's record while the task is running; ignored after.
    void update(Change change) const { m_update(std::move(change)); }
    void update(const TaskChanges &changes) const
    {
        update([changes](const TaskRecord &record) { return copyTaskWith(record, changes); });
    }
    // `co_await handle.stopped()` resumes once the task is asked to stop.
    CancelAwaiter stopped() const { return whenCancelled(m_token); }
    // Opens once the task has its lane and is shown running, just before its work is
    // called; a task stopped while queued never opens it.
    const std::shared_ptr<TaskGate> &startGate() const { return m_startGate; }

private:
    std::shared_ptr<CancelToken> m_token;
    std::shared_ptr<TaskGate> m_startGate;
    std::function<void(Change)> m_update;
};

// `co_await taskStartedSignal(handle)` resumes once the task has started: at once when it
// has, else when it does. Never for a task stopped before it starts.
inline TaskGateAwaiter taskStartedSignal(const TaskHandle &handle)
{
    return TaskGateAwaiter(handle.startGate());
}

using TaskWork = std::function<QCoro::Task<TaskOutcome>(TaskHandle)>;

// The optional parts of a task request.
struct TaskParams
{
    std::optional<QString> sourceId;
    std::optional<QString> sourceName;
    QStringList markets;
    std::optional<QString> fromMarket;
    QStringList keywordIds;
    std::optional<QString> waitsFor;
    bool automatic = false;
    std::optional<EActionOrigin> origin;
};

// Whether `record` is the task that the other values describe. Lists compare without
// regard to order; numbers tasks of different sources are different tasks.
bool isSameTask(const TaskRecord &record, ETaskKind kind, const QString &appId, const QStringList &markets,
                const std::optional<QString> &fromMarket, const QStringList &keywordIds,
                const std::optional<QString> &sourceId);

// The keyword uids of the app's queued or running scans that were not asked to stop:
// what a new scan of keywords leaves out.
QSet<QString> keywordUidsInQueuedScans(TaskQueue &queue, const QString &appId);

// All long work of the app: at most ten counted tasks queued or running, one running task
// per lane. Everything runs on the app's event loop; listeners hear of changes later, in
// order, each with its own copy of the list.
class TaskQueue : public TaskListSource
{
    Q_OBJECT

public:
    static constexpr int limit = 10;
    static constexpr int keptFinished = 30;

    explicit TaskQueue(QObject *parent = nullptr);
    ~TaskQueue() override;

    // Queues a task and gives its record, or the record of the same active task.
    // Throws OperationError (invalid) when a source is given to a kind that asks none or a
    // numbers task has none, and TaskQueueFullError at the limit.
    TaskRecord enqueueTask(ETaskKind kind, const TrackedApp &app, TaskWork work, TaskParams params = {});

    // Stops an active task: a queued one ends at once and its work never runs; a running
    // one ends as stopped once its work returns. Unknown and finished ids change nothing.
    void stopTask(const QString &id);
    void stopAllTasks();
    // Stops every task until none runs any more.
    QCoro::Task<void> drainTaskQueue();

    std::optional<TaskRecord> findTaskById(const QString &id) const;
    // The handle of a queued or running task, the one its work is given; none once it ends.
    std::optional<TaskHandle> taskHandle(const QString &id);
    QList<TaskRecord> currentTaskList() const { return m_tasks; }
    void clearFinishedTasks();
    bool canQueueMoreTasks() const;
    bool isLaneBusy(const TaskLane &lane) const { return m_busyLanes.contains(lane); }
    // Tasks whose run has started and not yet ended.
    int runningCount() const { return int(m_running.size()); }

    // TaskListSource
    QList<TaskListEntry> currentTasks() const override;
    QCoro::Task<void> stopAllAndWait() override;

signals:
    // After each change, in order, with the list as it was then.
    void taskListChanged(const QList<quorvel::TaskRecord> &tasks);
    // Each task as it ends (also when stopped while queued).
    void taskEnded(const quorvel::TaskRecord &task);
    void runEnded(const QString &id);

private:
    struct QueuedWork
    {
        TaskWork work;
        std::shared_ptr<CancelToken> token;
        std::shared_ptr<TaskGate> startGate;
    };

    int indexOf(const QString &id) const;
    void updateTaskRecord(const TaskRecord &record);
    void updateRunningTask(const QString &id, const TaskHandle::Change &change);
    void replaceTaskRecord(const TaskRecord &finished);
    void startNextTaskInLane(const TaskLane &lane);
    QCoro::Task<void> runQueuedTask(TaskRecord record);
    void notifyTaskListeners();

    QList<TaskRecord> m_tasks;
    QHash<QString, QueuedWork> m_work;
    QHash<TaskLane, QString> m_busyLanes;
    QSet<QString> m_running;
};

} // namespace quorvel
