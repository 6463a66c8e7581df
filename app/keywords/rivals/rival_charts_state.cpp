/*
 * Keeps the page's chart data in step with the workspace and the stored charts. A change of app or
 * competitors reloads at once, while stored charts and cards go through scheduleReload, which
 * gathers a burst into one reload. Loads are coroutines that never overlap: m_running marks one in
 * progress and m_again asks for another round. After dispose, m_disposed and the shared m_alive
 * flag stop timers, deferred callbacks and resumed loads from changing anything.
 */
#include "app/keywords/rivals/rival_charts_state.h"

#include "app/core/db/charts_store.h"
#include "app/core/settings/notice_service.h"
#include "app/core/tasks/task_queue.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/keywords/workspace/workspace_helpers.h"
#include "app/sources/calls/wait_clock.h"

#include <QPointer>

namespace quorvel {

RivalChartsState::RivalChartsState(std::shared_ptr<WorkspaceController> workspace, RivalChartsServices services,
                                   QObject *parent)
    : QObject(parent)
    , m_workspace(std::move(workspace))
    , m_services(std::move(services))
{
    installReactions();
    refreshReading();
    reload();
}

RivalChartsState::~RivalChartsState()
{
    dispose();
}

WaitClock &RivalChartsState::clock() const
{
    // Timers must be cancelled on the clock that made them, so scheduleReload and dispose both
    // come through here.
    return m_services.clock ? *m_services.clock : waitClock();
}

void RivalChartsState::installReactions()
{
    WorkspaceController &w = *m_workspace;
    m_connections.append(connect(&w.openApp, &SharedValueBase::changed, this, [this] { reload(); }));
    m_connections.append(connect(&w.rivals, &SharedValueBase::changed, this, [this] { reload(); }));
    if (m_services.tasks)
        m_connections.append(connect(m_services.tasks, &TaskQueue::taskListChanged, this, [this] {
            // The callback may run later than the signal, so it holds a QPointer and tests for
            // disposal when it runs, not when it is queued.
            m_workspace->runWhenActive(QStringLiteral("rivalChartsTask"), [self = QPointer(this)] {
                if (self && !self->m_disposed)
                    self->refreshReading();
            });
        }));
    if (m_services.charts) {
        m_connections.append(connect(m_services.charts, &ChartsStore::chartStored, this, [this](const ChartRef &ref) {
            const auto &app = m_workspace->openApp.value();
            // Charts of other markets or categories would not show in the groups, so they cause no
            // load.
            if (app && app->markets.contains(ref.marketCode) && app->categories.contains(ref.category))
                scheduleReload();
        }));
        m_connections.append(
            connect(m_services.charts, &ChartsStore::chartAppsStored, this, [this](const QString &market) {
                // This signal names a market but no category, so the market alone decides.
                const auto &app = m_workspace->openApp.value();
                if (app && app->markets.contains(market))
                    scheduleReload();
            }));
    }
}

void RivalChartsState::refreshReading()
{
    if (!m_services.tasks)
        return;
    const auto &app = m_workspace->openApp.value();
    std::optional<TaskRecord> running;
    std::optional<TaskRecord> queued;
    if (app)
        for (const TaskRecord &task : m_services.tasks->currentTaskList()) {
            if (task.kind != ETaskKind::charts || task.appId != app->id)
                continue;
            if (task.state == ETaskState::running && !running)
                running = task;
            else if (task.state == ETaskState::queued && !queued)
                queued = task;
        }
    // A running task wins wherever it stands in the list: queued, running gives the running one.
    // Without the open app or a matching task the value becomes none.
    reading.set(running ? running : queued);
}

void RivalChartsState::toggleChartSort(const QString &storeId)
{
    // Choosing another column starts it ascending, whatever the direction of the last one: A, A, B
    // ends with B ascending.
    if (sortColumn.value() != storeId) {
        sortColumn.set(storeId);
        sortAscending.set(true);
    } else if (sortAscending.value()) {
        sortAscending.set(false);
    } else {
        sortColumn.set(std::nullopt);
        sortAscending.set(true);
    }
}

std::optional<bool> RivalChartsState::sortDirectionFor(const QString &storeId) const
{
    if (sortColumn.value() != storeId)
        return std::nullopt;
    return sortAscending.value();
}

void RivalChartsState::toggleGroupExpanded(const ChartGroupKey &group)
{
    std::set<ChartGroupKey> groups = expandedGroups.value();
    // erase returns how many keys it removed, so 0 means the group was closed and is now opened.
    if (!groups.erase(group))
        groups.insert(group);
    expandedGroups.set(std::move(groups));
}

void RivalChartsState::scheduleReload()
{
    if (m_disposed)
        return;
    if (m_reloadTimer)
        clock().cancel(m_reloadTimer);
    QPointer<RivalChartsState> self(this);
    // The clock takes microseconds: 500 ms are 500,000. Causes at 0 and 300 ms lead to one reload
    // asked for at 800 ms.
    m_reloadTimer = clock().schedule(clock().nowMicros() + qint64(reloadWaitMs) * 1000, [self] {
        if (!self || self->m_disposed)
            return;
        // The timer has fired, so its id is cleared first; 0 means that none is pending.
        self->m_reloadTimer = 0;
        self->m_workspace->runWhenActive(QStringLiteral("rivalChartStandings"), [self] {
            if (self && !self->m_disposed)
                self->reload();
        });
    });
}

QCoro::Task<void> RivalChartsState::reload()
{
    if (m_disposed || !m_workspace->openApp.value())
        co_return;
    if (m_running) {
        // Several calls during one load set the same flag, so together they cause one further
        // round.
        m_again = true;
        co_return;
    }
    QPointer<RivalChartsState> self(this);
    // A copy of the flag lives in the coroutine and can still be read after this object is
    // destroyed during the wait.
    std::shared_ptr<bool> alive = m_alive;
    m_running = true;
    do {
        m_again = false;
        // Read anew in each round, so a repeat loads the app that is open by then.
        const std::optional<TrackedApp> app = m_workspace->openApp.value();
        if (!app)
            break;
        ++m_loads;
        RivalChartPlaces places;
        try {
            // An idea has no store id: nothing of it stands in a chart.
            if (app->storeId && m_services.load) {
                auto loading = m_services.load(*app, m_workspace->rivals.value());
                places = co_await std::move(loading);
            }
            // The order matters: m_disposed is a member and may be read only once the first two
            // tests show that the object exists.
            if (!*alive || !self || m_disposed)
                co_return;
            // Also set for an idea, with empty places, so that readers can tell a finished load
            // from none.
            rivalChartStandings.set(std::move(places));
        } catch (const std::exception &error) {
            if (!*alive || !self || m_disposed)
                co_return;
            // A failed load leaves the earlier places standing, and a round asked for meanwhile
            // still runs.
            if (m_services.notices)
                m_services.notices->showErrorNotice(workspace::errorText(error));
        }
    } while (m_again && !m_disposed);
    m_running = false;
}

void RivalChartsState::dispose()
{
    // The destructor calls this again after a page has disposed the state, so a second call does
    // nothing.
    if (m_disposed)
        return;
    m_disposed = true;
    *m_alive = false;
    for (const auto &connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    if (m_reloadTimer)
        clock().cancel(m_reloadTimer);
    m_reloadTimer = 0;
}

} // namespace quorvel
