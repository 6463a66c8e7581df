/*
 * Keeps an idea's stored directions report and its active directions task in step with the
 * workspace's selected market. A changed report of the open app reloads the report, a changed task
 * list picks the active task again, and a change of market does both after clearing the old
 * report. The registry holds these connections until disposal, while the disposed and alive flags
 * keep late callbacks and suspended loads from touching a controller that has ended.
 */
#include "app/keywords/directions/directions_page_controller.h"

#include "app/core/settings/notice_service.h"
#include "app/core/tasks/task_queue.h"
#include "app/keywords/directions/idea_report_changes.h"
#include "app/keywords/workspace/workspace_controller.h"

#include <QPointer>

namespace quorvel {

DirectionsPageController::DirectionsPageController(WorkspaceController &workspace, DirectionsPageServices services,
                                                   QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_services(std::move(services))
{
    for (SharedValueBase *value :
         std::initializer_list<SharedValueBase *>{&directionsReport, &loading, &activeDirectionsTask})
        m_registry.add(value);

    // If runWhenActive holds a callback until later, the controller may be gone by then; the
    // guarded pointer is null in that case and the callback does nothing.
    QPointer<DirectionsPageController> self = this;
    if (m_services.changes)
        m_registry.add(
            connect(m_services.changes, &IdeaReportChanges::reportChanged, this, [this, self](const QString &appId) {
                if (appId != m_workspace.appId())
                    return;
                m_workspace.runWhenActive(QStringLiteral("directions report"), [self] {
                    if (self && !self->m_disposed)
                        self->loadReport();
                });
            }));
    if (m_services.tasks)
        m_registry.add(
            connect(m_services.tasks, &TaskQueue::taskListChanged, this, [this, self](const QList<TaskRecord> &) {
                m_workspace.runWhenActive(QStringLiteral("directions task"), [self] {
                    if (self && !self->m_disposed)
                        self->findActiveTaskNow();
                });
            }));
    m_registry.add(watchSharedValue(m_workspace.marketCode, this, [this](const QString &) {
        // Cleared before the load starts, so the previous market's report does not stand under the
        // new one while its own is read.
        directionsReport.set(std::nullopt);
        loading.set(true);
        findActiveTaskNow();
        loadReport();
    }));

    findActiveTaskNow();
    loadReport();
}

DirectionsPageController::~DirectionsPageController()
{
    dispose();
}

void DirectionsPageController::dispose()
{
    if (m_disposed)
        return;
    // Set before the registry is disposed. The destructor calls dispose again, and the flag makes
    // that second call return at once.
    m_disposed = true;
    *m_alive = false;
    m_registry.dispose();
}

QCoro::Task<void> DirectionsPageController::loadReport()
{
    if (m_disposed)
        co_return;
    const QString market = m_workspace.marketCode.value();
    if (!m_services.loadReport) {
        loading.set(false);
        co_return;
    }
    // The controller can be destroyed while the load is suspended, so the flag and the notices
    // pointer are copied into the coroutine and need no member access afterwards.
    const std::shared_ptr<bool> alive = m_alive;
    NoticeService *notices = m_services.notices;
    // The alive flag must be tested first, because reading the market goes through this object.
    const auto stillCurrent = [this, alive, market] { return *alive && m_workspace.marketCode.value() == market; };
    try {
        std::optional<DirectionsReport> report = co_await m_services.loadReport(m_workspace.appId(), market);
        if (stillCurrent())
            directionsReport.set(std::move(report));
    } catch (const std::exception &error) {
        if (*alive && notices)
            notices->showErrorNotice(QString::fromUtf8(error.what()));
    }
    // A load overtaken by a change of market leaves the flag alone: the load started for the new
    // market clears it.
    if (stillCurrent())
        loading.set(false);
}

void DirectionsPageController::findActiveTaskNow()
{
    if (m_services.tasks)
        findActiveTask(m_services.tasks->currentTaskList());
}

void DirectionsPageController::findActiveTask(const QList<TaskRecord> &tasks)
{
    const QString &market = m_workspace.marketCode.value();
    std::optional<TaskRecord> running;
    std::optional<TaskRecord> queued;
    // With queued A, running B and queued C, all covering the market, B is chosen; without B it is
    // A. Tasks in other states are ignored, so the value empties once none is running or queued.
    for (const TaskRecord &task : tasks) {
        if (task.appId != m_workspace.appId() || task.kind != ETaskKind::directions || !task.markets.contains(market))
            continue;
        if (task.state == ETaskState::running)
            running = task;
        else if (task.state == ETaskState::queued && !queued)
            queued = task;
    }
    activeDirectionsTask.set(running ? running : queued);
}

void DirectionsPageController::startDirections()
{
    const std::optional<TrackedApp> &idea = m_workspace.openApp.value();
    if (!idea || !m_services.startTask)
        return;
    try {
        m_services.startTask(*idea, m_workspace.marketCode.value());
    } catch (const std::exception &error) {
        if (m_services.notices)
            m_services.notices->showError(QString::fromUtf8(error.what()));
    }
}

void DirectionsPageController::stopRunningDirections()
{
    if (const std::optional<TaskRecord> &task = activeDirectionsTask.value(); task && m_services.tasks)
        m_services.tasks->stopTask(task->id);
}

} // namespace quorvel
