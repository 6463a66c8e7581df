#pragma once

#include "app/core/controllers/disposables_registry.h"
#include "app/core/tasks/task_record.h"
#include "app/core/util/reactive_value.h"
#include "app/keywords/directions/directions_report.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class IdeaReportChanges;
class NoticeService;
class SettingsController;
class TaskQueue;
class WorkspaceController;

// What an idea's directions page takes from the services. Any of them may be missing in a
// test that needs none.
struct DirectionsPageServices
{
    NoticeService *notices = nullptr;
    SettingsController *settings = nullptr;
    TaskQueue *tasks = nullptr;
    IdeaReportChanges *changes = nullptr;
    // The stored report of an idea in a market, or none; throws when it does not read.
    std::function<QCoro::Task<std::optional<DirectionsReport>>(QString appId, QString marketCode)> loadReport;
    // Queues the directions of the idea in the market.
    std::function<TaskRecord(const TrackedApp &idea, const QString &marketCode)> startTask;
};

// The directions page of an idea over its workspace: the stored report of the selected
// market, whether it is being read, and the directions task that covers the market. A
// report written by a task arrives by itself. Made by the page and disposed with it.
class DirectionsPageController : public QObject
{
    Q_OBJECT
public:
    DirectionsPageController(WorkspaceController &workspace, DirectionsPageServices services,
                             QObject *parent = nullptr);
    ~DirectionsPageController() override;

    ReactiveValue<std::optional<DirectionsReport>> directionsReport;
    ReactiveValue<bool> loading{true};
    ReactiveValue<std::optional<TaskRecord>> activeDirectionsTask;

    WorkspaceController &workspace() const { return m_workspace; }
    const DirectionsPageServices &services() const { return m_services; }

    // Reads the report of the selected market; a late answer for another market is dropped.
    QCoro::Task<void> loadReport();
    // Of the tasks, the last running directions task of the app that covers the selected
    // market; when none runs, the first queued one.
    void findActiveTask(const QList<TaskRecord> &tasks);
    // Queues the directions of the open idea in the selected market; a failure is a notice.
    void startDirections();
    void stopRunningDirections();

    bool isDisposed() const { return m_disposed; }
    void dispose();

private:
    void findActiveTaskNow();

    WorkspaceController &m_workspace;
    DirectionsPageServices m_services;
    DisposablesRegistry m_registry;
    bool m_disposed = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quorvel
