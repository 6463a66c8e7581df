/*
 * Keeps the list of tasks and decides which one runs next in each lane. enqueueTask checks a
 * request, adds its record to m_tasks and its work, token and gate to m_work under the same id,
 * then tries to start the lane. Handles send progress back through updateRunningTask, and
 * replaceTaskRecord closes a record and drops its work, after which the id has no handle.
 * Listeners are told through posted calls, so they never run in the middle of a change.
 */
#include "app/core/tasks/task_queue.h"

#include "app/core/tasks/task_lines.h"
#include "app/core/tasks/unique_id.h"
#include "app/core/util/clock.h"
#include "app/core/util/failures.h"
#include "app/core/util/operation_error.h"

namespace quorvel {

namespace {
// Every given entry is in the record's list, and both lists are as long.
bool holdsSameEntries(const QStringList &recorded, const QStringList &given)
{
    if (recorded.size() != given.size())
        return false;
    for (const QString &entry : given) {
        if (!recorded.contains(entry))
            return false;
    }
    return true;
}

// Counted against the limit: what the user asked for and can wait on.
bool isCounted(const TaskRecord &record)
{
    return record.isActive() && !record.automatic && !record.waitsFor && record.kind != ETaskKind::shapeIdea;
}
} // namespace

// Only keywords named in the record count: a scan without keywordIds adds nothing to the set.
QSet<QString> keywordUidsInQueuedScans(TaskQueue &queue, const QString &appId)
{
    QSet<QString> busy;
    for (const TaskRecord &task : queue.currentTaskList()) {
        if (task.kind != ETaskKind::scan || task.appId != appId || !task.isActive())
            continue;
        // A running scan asked to stop will not search its keywords any more.
        if (const auto handle = queue.taskHandle(task.id); handle && handle->isCancelled())
            continue;
        for (const QString &uid : task.keywordIds)
            busy.insert(uid);
    }
    return busy;
}

bool isSameTask(const TaskRecord &record, ETaskKind kind, const QString &appId, const QStringList &markets,
                const std::optional<QString> &fromMarket, const QStringList &keywordIds,
                const std::optional<QString> &sourceId)
{
    if (record.kind != kind || record.appId != appId || record.fromMarket != fromMarket)
        return false;
    // The source tells only numbers tasks apart; for other kinds a different sourceId still means
    // the same task.
    if (kind == ETaskKind::numbers && record.sourceId != sourceId)
        return false;
    return holdsSameEntries(record.keywordIds, keywordIds) && holdsSameEntries(record.markets, markets);
}

TaskQueue::TaskQueue(QObject *parent) : TaskListSource(parent)
{
    // Queued connections copy their arguments and need the type to be known to the meta-object
    // system.
    qRegisterMetaType<TaskRecord>();
}

TaskQueue::~TaskQueue() = default;

TaskRecord TaskQueue::enqueueTask(ETaskKind kind, const TrackedApp &app, TaskWork work, TaskParams params)
{
    if ((params.sourceId && !taskAsksSource(kind)) || (kind == ETaskKind::numbers && !params.sourceId))
        throw OperationError(EActionFailure::invalid,
                             QStringLiteral("Only a task that asks a source of data has one, a module of numbers "
                                            "always: ") +
                                 enumName(kind));
    // Looking for the same task comes before the limit, so repeating a request gives the existing
    // record even when the queue is full; the new work is then dropped. A task already asked to
    // stop does not match, so the user can ask for it again while it winds down.
    for (const TaskRecord &record : std::as_const(m_tasks)) {
        if (!record.isActive())
            continue;
        const auto entry = m_work.constFind(record.id);
        if (entry == m_work.cend() || entry->token->isCancelled())
            continue;
        if (isSameTask(record, kind, app.id, params.markets, params.fromMarket, params.keywordIds, params.sourceId))
            return record;
    }
    // Must name the same exceptions as isCounted. If they differ, a task could be let in free and
    // still take a place, or the reverse.
    const bool exempt = params.automatic || params.waitsFor || kind == ETaskKind::shapeIdea;
    if (!exempt && !canQueueMoreTasks())
        throw TaskQueueFullError(limit);

    TaskRecord record;
    record.id = newUniqueId();
    record.kind = kind;
    record.appId = app.id;
    record.app = app.name;
    record.appIcon = app.iconUrl.value_or(QString());
    record.store = app.store;
    record.appKind = app.kind;
    record.sourceId = params.sourceId;
    record.sourceName = params.sourceName;
    record.markets = params.markets;
    record.fromMarket = params.fromMarket;
    record.keywordIds = params.keywordIds;
    record.waitsFor = params.waitsFor;
    record.automatic = params.automatic;
    record.origin = params.origin;
    record.createdAt = appClock().now();
    m_tasks.append(record);
    // The work goes in before the lane is started, because taskHandle and stopTask find a task
    // only through m_work.
    m_work.insert(record.id,
                  QueuedWork{std::move(work), std::make_shared<CancelToken>(), std::make_shared<TaskGate>()});

    notifyTaskListeners();
    startNextTaskInLane(taskLane(record));
    // This copy was made before the lane started, so it does not show a change of state made by
    // the start; findTaskById gives the present record.
    return record;
}

bool TaskQueue::canQueueMoreTasks() const
{
    const auto counted = std::count_if(m_tasks.cbegin(), m_tasks.cend(), isCounted);
    // The 1 stands for the task about to be added: 9 counted tasks give 10 and leave room, 10 give
    // 11 and do not.
    return counted + 1 <= limit;
}

std::optional<TaskRecord> TaskQueue::findTaskById(const QString &id) const
{
    const int index = indexOf(id);
    if (index < 0)
        return std::nullopt;
    return m_tasks.at(index);
}

std::optional<TaskHandle> TaskQueue::taskHandle(const QString &id)
{
    const auto entry = m_work.constFind(id);
    if (entry == m_work.cend())
        return std::nullopt;
    // A handle can outlive the queue. The guarded pointer turns a late update into nothing, and
    // the id is looked up anew each time because places in the list shift.
    QPointer<TaskQueue> self = this;
    return TaskHandle(entry->token, entry->startGate, [self, id](TaskHandle::Change change) {
        if (self)
            self->updateRunningTask(id, change);
    });
}

int TaskQueue::indexOf(const QString &id) const
{
    for (int i = 0; i < m_tasks.size(); ++i) {
        if (m_tasks.at(i).id == id)
            return i;
    }
    return -1;
}

void TaskQueue::updateTaskRecord(const TaskRecord &record)
{
    const int index = indexOf(record.id);
    if (index < 0)
        return;
    m_tasks[index] = record;
    notifyTaskListeners();
}

void TaskQueue::updateRunningTask(const QString &id, const TaskHandle::Change &change)
{
    const int index = indexOf(id);
    if (index < 0 || m_tasks.at(index).state != ETaskState::running)
        return;
    // The change is applied to the record as it is now, so successive updates build on each other.
    // A report that comes after the end is dropped above and cannot reopen a finished task.
    updateTaskRecord(change(m_tasks.at(index)));
}

// The one way a task ends in the list: it stamps the end time, clears the retry time and step,
// forgets the work, trims old entries and announces the end.
void TaskQueue::replaceTaskRecord(const TaskRecord &finished)
{
    TaskChanges ending;
    ending.endedAt = appClock().now();
    ending.clearRetryAfter = true;
    ending.step = QString();
    const TaskRecord record = copyTaskWith(finished, ending);
    m_work.remove(record.id);
    const int index = indexOf(record.id);
    if (index >= 0)
        m_tasks[index] = record;

    auto finishedCount =
        std::count_if(m_tasks.cbegin(), m_tasks.cend(), [](const TaskRecord &task) { return task.isFinished(); });
    // Finished tasks are removed from the front, by place in the list and not by end time, and
    // active ones are skipped: with 32 finished, the first 2 go. The index stays put after a
    // removal because the next task has moved into its place.
    for (int i = 0; i < m_tasks.size() && finishedCount > keptFinished;) {
        if (m_tasks.at(i).isFinished()) {
            m_tasks.removeAt(i);
            --finishedCount;
        } else {
            ++i;
        }
    }
    notifyTaskListeners();
    // Posted after the list notice, so listeners see the new list first. The call holds its own
    // copy and works even if the trimming removed this record.
    QMetaObject::invokeMethod(
        this, [this, record] { emit taskEnded(record); }, Qt::QueuedConnection);
}

void TaskQueue::startNextTaskInLane(const TaskLane &lane)
{
    if (m_busyLanes.contains(lane))
        return;
    const TaskRecord *chosen = nullptr;
    for (const TaskRecord &record : std::as_const(m_tasks)) {
        if (record.state != ETaskState::queued || taskLane(record) != lane)
            continue;
        // The user's tasks go before the app's own, whatever their order.
        if (!chosen || (chosen->automatic && !record.automatic))
            chosen = &record;
    }
    if (!chosen)
        return;
    // Copied because the pointer leads into m_tasks, which the run may change.
    const TaskRecord record = *chosen;
    m_running.insert(record.id);
    // The run starts now and takes the lane before its first wait; it frees itself.
    runQueuedTask(record);
}

void TaskQueue::stopTask(const QString &id)
{
    const int index = indexOf(id);
    const auto entry = m_work.constFind(id);
    if (index < 0 || entry == m_work.cend())
        return;
    const TaskRecord record = m_tasks.at(index);
    if (!record.isActive())
        return;
    // Cancelling can run waiting code at once, and that may remove the entry from m_work. The
    // shared copy keeps the token alive, and the place and state are looked up again below for the
    // same reason.
    const std::shared_ptr<CancelToken> token = entry->token;
    token->cancel();
    // A running task ends as stopped when its work returns; a queued one ends here.
    if (record.state == ETaskState::queued) {
        const int now = indexOf(id);
        if (now >= 0 && m_tasks.at(now).state == ETaskState::queued)
            replaceTaskRecord(copyTaskWith(m_tasks.at(now), withState(ETaskState::stopped)));
    }
}

void TaskQueue::stopAllTasks()
{
    // Queued tasks first: a running work that ends at its stop frees its lane at once,
    // and the next task of the lane must not start in the middle of stopping them all.
    const QList<TaskRecord> tasks = m_tasks;
    for (const ETaskState state : {ETaskState::queued, ETaskState::running}) {
        for (const TaskRecord &task : tasks) {
            const auto current = findTaskById(task.id);
            if (current && current->state == state)
                stopTask(task.id);
        }
    }
}

QCoro::Task<void> TaskQueue::drainTaskQueue()
{
    QPointer<TaskQueue> self = this;
    // Stops everything anew in each round, since tasks may be queued while it waits. The guarded
    // pointer is tested after each wait because the queue may be gone by then.
    while (self) {
        self->stopAllTasks();
        if (self->m_running.isEmpty())
            co_return;
        // Woken through a token the connection owns: runs that end in one turn post one
        // call each, and a call after this wait is over must find nothing freed (a
        // signal awaiter lives in the frame that the first call lets end).
        auto ended = std::make_shared<CancelToken>();
        // Nothing is awaited between the check of m_running and this connection, so on the one
        // event loop no end of a run can slip between them.
        const QMetaObject::Connection wake = connect(
            self.data(), &TaskQueue::runEnded, self.data(), [ended] { ended->cancel(); }, Qt::QueuedConnection);
        co_await whenCancelled(ended);
        disconnect(wake);
    }
}

QCoro::Task<void> TaskQueue::stopAllAndWait()
{
    return drainTaskQueue();
}

void TaskQueue::clearFinishedTasks()
{
    m_tasks.removeIf([](const TaskRecord &task) { return task.isFinished(); });
    notifyTaskListeners();
}

void TaskQueue::notifyTaskListeners()
{
    QMetaObject::invokeMethod(
        this,
        [this, tasks = m_tasks] {
            emit taskListChanged(tasks);
            emit tasksChanged();
        },
        Qt::QueuedConnection);
}

QList<TaskListEntry> TaskQueue::currentTasks() const
{
    QList<TaskListEntry> entries;
    for (const TaskRecord &task : m_tasks)
        entries << TaskListEntry{task.state, task.app, taskDetailLine(task),
                                 task.isActive() ? taskTitleLine(task) : QString()};
    return entries;
}

} // namespace quorvel
