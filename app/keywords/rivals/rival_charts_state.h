#pragma once

#include "app/core/records/row_records.h"
#include "app/core/tasks/task_record.h"
#include "app/core/util/reactive_value.h"
#include "app/keywords/rivals/rival_chart_groups.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace quorvel {

class ChartsStore;
class NoticeService;
class TaskQueue;
class WaitClock;
class WorkspaceController;

struct RivalChartsServices
{
    NoticeService *notices = nullptr;
    TaskQueue *tasks = nullptr;
    ChartsStore *charts = nullptr; // a chart or cards stored reloads the places
    WaitClock *clock = nullptr; // the module calls' clock when null
    // The placements of the app and of the competitors, and their cards in its markets.
    std::function<QCoro::Task<RivalChartPlaces>(TrackedApp, std::vector<DBRivalItem>)> load;
};

// The open app beside its followed competitors in the charts of its categories: their
// placements and cards, the rows' order and the groups opened. Follows the workspace's
// app and competitors; made with a page and disposed with it.
class RivalChartsState : public QObject
{
    Q_OBJECT
public:
    static constexpr int reloadWaitMs = 500;

    RivalChartsState(std::shared_ptr<WorkspaceController> workspace, RivalChartsServices services,
                     QObject *parent = nullptr);
    ~RivalChartsState() override;

    WorkspaceController &workspace() const { return *m_workspace; }

    // None until the first load ends.
    ReactiveValue<std::optional<RivalChartPlaces>> rivalChartStandings;
    // The app's charts task while one is queued or running.
    ReactiveValue<std::optional<TaskRecord>> reading;
    ReactiveValue<std::set<ChartGroupKey>> expandedGroups;
    ReactiveValue<std::optional<QString>> sortColumn;
    ReactiveValue<bool> sortAscending{true};

    // Each column cycles ascending, descending, off.
    void toggleChartSort(const QString &storeId);
    std::optional<bool> sortDirectionFor(const QString &storeId) const;
    void toggleGroupExpanded(const ChartGroupKey &group);

    // Loads once at a time; a call during a load runs one more after it.
    QCoro::Task<void> reload();
    // The 500 ms wait before a reload, restarted by each cause.
    void scheduleReload();
    int loadCount() const { return m_loads; }
    bool isLoading() const { return m_running; }

    bool isDisposed() const { return m_disposed; }
    void dispose();

private:
    void installReactions();
    void refreshReading();
    WaitClock &clock() const;

    std::shared_ptr<WorkspaceController> m_workspace;
    RivalChartsServices m_services;
    QList<QMetaObject::Connection> m_connections;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_running = false;
    bool m_again = false;
    bool m_disposed = false;
    int m_loads = 0;
    qint64 m_reloadTimer = 0;
};

} // namespace quorvel
