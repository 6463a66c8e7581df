/*
 * Runs the charts tab: it loads the open app's placements, turns them into sorted rows, keeps one
 * chart selected and loads that chart's board and day lines. Changes flow one way, from placements
 * to rows to selection to details, and a change in the workspace, settings or store enters this
 * path at the step it affects. Loading is done in coroutines, which check after each wait that the
 * controller still exists and, for the details, that no newer request has begun. Placements are
 * loaded by one loop at a time, while for details the latest request wins. Disposal ends the
 * reactions and makes waiting coroutines give up.
 */
#include "app/keywords/charts/charts_controller.h"

#include "app/core/controllers/settings_controller.h"
#include "app/core/db/charts_store.h"
#include "app/core/settings/notice_service.h"
#include "app/core/tasks/task_queue.h"
#include "app/core/util/failures.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/keywords/workspace/workspace_helpers.h"
#include "app/sources/calls/wait_clock.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace quorvel {

namespace {

bool isOwnChart(const TrackedApp &app, const ChartRef &ref)
{
    return app.markets.contains(ref.marketCode) && app.categories.contains(ref.category);
}

} // namespace

ChartsController::ChartsController(std::shared_ptr<WorkspaceController> workspace, ChartsServices services,
                                   QObject *parent)
    : QObject(parent)
    , m_workspace(std::move(workspace))
    , m_services(std::move(services))
{
    // The settings are copied before the reactions are installed, so that the first settings
    // change has something to be compared with.
    if (m_services.settings) {
        const AppSettings &settings = m_services.settings->settings().value();
        m_sourceRoles = settings.sourceRoles;
        m_modules = settings.modules;
    }
    installReactions();
    refreshChartsTask();
    loadPlacements();
}

ChartsController::~ChartsController()
{
    dispose();
}

WaitClock &ChartsController::clock() const
{
    return m_services.clock ? *m_services.clock : waitClock();
}

// Each connection is kept in a list so that disposal can cut them all.
void ChartsController::installReactions()
{
    WorkspaceController &w = *m_workspace;
    m_connections.append(connect(&w.openApp, &SharedValueBase::changed, this, [this] { loadPlacements(); }));
    m_connections.append(connect(&w.marketCode, &SharedValueBase::changed, this, [this] { refreshChartRows(); }));
    m_connections.append(connect(&w.allMarkets, &SharedValueBase::changed, this, [this] { refreshChartRows(); }));
    m_connections.append(connect(&w.chartToShow, &SharedValueBase::changed, this, [this] {
        // Clearing the wish to show a chart also signals a change; without this test, the clearing
        // done while refreshing the rows would start another refresh.
        if (m_workspace->chartToShow.value())
            refreshChartRows();
    }));
    m_connections.append(connect(&w.rivals, &SharedValueBase::changed, this, [this] { loadShownChart(); }));
    // Mirrors the selection to the workspace as a chart key, whichever path changed it.
    m_connections.append(connect(&selectedChart, &SharedValueBase::changed, this, [this] {
        const auto &chart = selectedChart.value();
        m_workspace->chartSelection.set(chart ? std::optional<QString>(chartKeyOf(*chart)) : std::nullopt);
    }));
    if (m_services.tasks)
        m_connections.append(
            connect(m_services.tasks, &TaskQueue::taskListChanged, this, [this] { refreshChartsTask(); }));
    if (m_services.charts)
        m_connections.append(connect(m_services.charts, &ChartsStore::chartStored, this, [this](const ChartRef &ref) {
            const auto &app = m_workspace->openApp.value();
            if (app && isOwnChart(*app, ref))
                scheduleReload();
        }));
    if (m_services.settings)
        m_connections.append(connect(&m_services.settings->settings(), &SharedValueBase::changed, this, [this] {
            const AppSettings &settings = m_services.settings->settings().value();
            // Other settings do not affect the charts, so a change to them causes no reload.
            if (settings.sourceRoles == m_sourceRoles && settings.modules == m_modules)
                return;
            m_sourceRoles = settings.sourceRoles;
            m_modules = settings.modules;
            scheduleReload();
        }));
}

// Each call cancels the pending timer and starts the wait again, so a burst of stored charts ends
// in one reload after the last of them. The wait is kept in milliseconds and the clock counts
// microseconds, hence the factor of 1000.
void ChartsController::scheduleReload()
{
    if (m_disposed)
        return;
    if (m_reloadTimer)
        clock().cancel(m_reloadTimer);
    QPointer<ChartsController> self(this);
    m_reloadTimer = clock().schedule(clock().nowMicros() + qint64(reloadWaitMs) * 1000, [self] {
        if (!self || self->m_disposed)
            return;
        // Cleared first, so that a later call does not try to cancel a timer that has already
        // fired.
        self->m_reloadTimer = 0;
        self->m_workspace->runWhenActive(QStringLiteral("chartPlacements"), [self] {
            if (self && !self->m_disposed)
                self->loadPlacements();
        });
    });
}

// Takes the first running charts task of the open app, or else the first queued one. With no app
// open or no such task, the value is emptied.
void ChartsController::refreshChartsTask()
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
    chartsTask.set(running ? running : queued);
}

bool ChartsController::showsSeveralMarkets() const
{
    const auto &app = m_workspace->openApp.value();
    return m_workspace->allMarkets.value() && app && app->markets.size() > 1;
}

// Recomputes everything below the placements without reading them again. The rows must be set
// before the selection, which is picked from them, and the details are loaded last because they
// depend on the selection.
void ChartsController::refreshChartRows()
{
    const auto &app = m_workspace->openApp.value();
    if (!app || m_disposed)
        return;
    const QStringList markets = m_workspace->marketsInScope();
    std::vector<ChartPlacement> inScope;
    for (const ChartPlacement &placement : m_placements)
        if (markets.contains(placement.ref.marketCode))
            inScope.push_back(placement);
    rows.set(sortChartRows(*app, chartStandingsOf(inScope, compareDays.value()), order.value(), ascending.value()));
    selectedChart.set(pickShownChart(rows.value(), m_workspace->chartToShow.value(), selectedChart.value()));
    // The wish to show a chart is kept until the first load is over; otherwise it would be lost on
    // rows that are still empty.
    if (!loading.value() && m_workspace->chartToShow.value())
        m_workspace->chartToShow.set(std::nullopt);
    loadShownChart();
}

void ChartsController::selectChart(const ChartRef &chart)
{
    if (selectedChart.value() == chart)
        return;
    selectedChart.set(chart);
    // The filter goes back to all, so that one chosen for the former chart does not hide apps of
    // the new one.
    boardFilter.set(EChartFilter::all);
    loadShownChart();
}

void ChartsController::setCompareDays(int days)
{
    if (compareDays.value() == days)
        return;
    compareDays.set(days);
    refreshChartRows();
}

void ChartsController::setChartOrder(EChartOrder value)
{
    if (order.value() == value) {
        ascending.set(!ascending.value());
    } else {
        order.set(value);
        // A new order starts with its most telling rows on top: small numbers first for places,
        // large ones first for climbs and days in the chart. Choosing the same order again flips
        // the direction instead.
        ascending.set(value != EChartOrder::change && value != EChartOrder::daysIn);
    }
    // The standings themselves do not depend on the order, so sorting the present rows is enough.
    if (const auto &app = m_workspace->openApp.value())
        rows.set(sortChartRows(*app, rows.value(), order.value(), ascending.value()));
}

void ChartsController::setStandingsView(EStandingsView value)
{
    view.set(value);
}

// Choosing the current column again flips its direction; another column, or none, starts
// ascending.
void ChartsController::setGridSort(const std::optional<ChartGroupKey> &group)
{
    if (!group)
        gridAscending.set(true);
    else if (gridColumn.value() == group)
        gridAscending.set(!gridAscending.value());
    else
        gridAscending.set(true);
    gridColumn.set(group);
}

void ChartsController::toggleChartGroup(const ChartGroupKey &group)
{
    std::map<ChartGroupKey, bool> choices = groupChoices.value();
    // Stores the opposite of what is shown now, so the first toggle of a group also turns its
    // default into a fixed choice.
    choices[group] = !isChartGroupOpen(group);
    groupChoices.set(std::move(choices));
}

bool ChartsController::isChartGroupOpen(const ChartGroupKey &group) const
{
    const auto found = groupChoices.value().find(group);
    if (found != groupChoices.value().end())
        return found->second;
    // Without a choice by the user, a group is open when one of its rows has a place or has just
    // lost one.
    for (const ChartStanding &row : rows.value())
        if (chartGroupKeyOf(row.ref) == group && (row.place || leftChart(row)))
            return true;
    return false;
}

void ChartsController::toggleOutOfTopRows(const ChartGroupKey &group)
{
    std::set<ChartGroupKey> shown = outOfTopShown.value();
    // Erasing returns how many items were removed, so 0 means the group was not shown and is
    // added.
    if (!shown.erase(group))
        shown.insert(group);
    outOfTopShown.set(std::move(shown));
}

void ChartsController::selectChartByKind(const ChartGroupKey &group)
{
    const auto &app = m_workspace->openApp.value();
    if (!app)
        return;
    if (const auto chart = chartOfGroup(*app, rows.value(), group, selectedChart.value()))
        selectChart(*chart);
}

std::optional<OtherChartStanding> ChartsController::bestOtherChart() const
{
    return bestOtherChartStanding(rows.value(), selectedChart.value());
}

// An app of the idea kind also needs at least one category before its charts can be read.
bool ChartsController::canReadCharts() const
{
    const auto &app = m_workspace->openApp.value();
    return app && m_workspace->chartsState.value() == EChartsState::read &&
        (app->kind != EAppKind::idea || !app->categories.isEmpty());
}

void ChartsController::stopChartsReading()
{
    if (chartsTask.value() && m_services.tasks)
        m_services.tasks->stopTask(chartsTask.value()->id);
}

void ChartsController::readChartsOfOpenApp()
{
    const auto &app = m_workspace->openApp.value();
    if (!app || !m_services.queueCharts)
        return;
    try {
        m_services.queueCharts(*app);
        // Refreshed at once, so the new task shows without waiting for the queue's signal.
        refreshChartsTask();
    } catch (const TaskQueueFullError &full) {
        if (m_services.notices)
            m_services.notices->showNotice(QString::fromUtf8(full.what()), true);
    } catch (const std::exception &error) {
        showError(workspace::errorText(error));
    }
}

QString ChartsController::todayKey() const
{
    return m_services.today ? m_services.today() : QString();
}

void ChartsController::showError(const QString &text) const
{
    if (m_services.notices)
        m_services.notices->showErrorNotice(text);
}

// Calls that arrive while a load is running only leave a mark, and the running loop then goes
// round once more. However many calls come in during one round, they cost a single extra round.
QCoro::Task<void> ChartsController::loadPlacements()
{
    if (m_disposed)
        co_return;
    if (m_loadRunning) {
        m_reloadWanted = true;
        co_return;
    }
    QPointer<ChartsController> self(this);
    // A copy of the shared flag lives in the coroutine, so it can still be read after a wait
    // during which the controller was destroyed.
    std::shared_ptr<bool> alive = m_alive;
    m_loadRunning = true;
    do {
        m_reloadWanted = false;
        // Copied afresh in each round, because the open app may change during the wait and the
        // next round must read the new one.
        const std::optional<TrackedApp> app = m_workspace->openApp.value();
        if (app && m_services.placements) {
            try {
                auto reading = m_services.placements(*app);
                std::vector<ChartPlacement> loaded = co_await std::move(reading);
                if (!*alive || !self)
                    co_return;
                m_placements = std::move(loaded);
            } catch (const std::exception &error) {
                if (!*alive || !self)
                    co_return;
                showError(workspace::errorText(error));
            }
        }
        if (m_disposed)
            co_return;
        // Must come before the refresh, which drops the wish to show a chart only once loading is
        // over. It is also reached after a failed read, when the earlier placements stay.
        loading.set(false);
        refreshChartRows();
    } while (m_reloadWanted && !m_disposed);
    m_loadRunning = false;
}

QCoro::Task<void> ChartsController::loadShownChart()
{
    if (m_disposed)
        co_return;
    // Raised before the checks below, so that even a call that finds nothing to show makes earlier
    // requests stale and keeps them from filling the cleared board.
    const int request = ++m_detailsRequest;
    const std::optional<TrackedApp> app = m_workspace->openApp.value();
    const std::optional<ChartRef> chart = selectedChart.value();
    if (!app || !chart || !m_services.recentSnapshots) {
        selectedSummary.set(std::nullopt);
        boardCards.set({});
        daySeries.set({});
        co_return;
    }
    QPointer<ChartsController> self(this);
    std::shared_ptr<bool> alive = m_alive;
    const int days = compareDays.value();
    // The order of the tests matters: the members are read only after the flag and the pointer
    // have shown that the controller still exists.
    const auto stale = [&] { return !*alive || !self || m_disposed || m_detailsRequest != request; };
    try {
        auto reading = m_services.recentSnapshots(*chart);
        std::vector<ChartSnapshot> snapshots = co_await std::move(reading);
        if (stale())
            co_return;
        // Empty readings would otherwise count as days read, and an empty latest one would make
        // the whole chart seem to have dropped out.
        std::erase_if(snapshots, [](const ChartSnapshot &s) { return s.ranking.isEmpty(); });
        std::optional<ChartSnapshot> grossing;
        // Grossing places are added to a free chart only, and only when both charts were last read
        // on the same day, so that places of different days are not set side by side.
        if (chart->kind == EChartKind::free && !snapshots.empty() && m_services.latestSnapshot) {
            ChartRef grossingRef = *chart;
            grossingRef.kind = EChartKind::grossing;
            auto latest = m_services.latestSnapshot(grossingRef);
            std::optional<ChartSnapshot> found = co_await std::move(latest);
            if (stale())
                co_return;
            const QString lastDay = std::max_element(snapshots.begin(), snapshots.end(), [](auto &a, auto &b) {
                                        return a.day < b.day;
                                    })->day;
            if (found && found->day == lastDay)
                grossing = std::move(found);
        }
        // The summary and the day lines of 30 readings of a few hundred ids are worked
        // out beside the screen.
        const ChartDayInputs dayInputs{showsSeveralMarkets(), m_placements, m_workspace->rivals.value()};
        // The work gets its own copies of all it needs, so the controller may change or go away
        // while it runs.
        auto summarizing = QtConcurrent::run([snapshots, grossing, days, app = *app, chart = *chart, dayInputs] {
            return std::make_pair(chartViewOf(snapshots, grossing, days),
                                  buildChartDaySeries(app, chart, snapshots, dayInputs));
        });
        auto [summary, series] = co_await summarizing;
        if (stale())
            co_return;
        QStringList ids;
        if (summary) {
            // Cards are needed for the dropped apps too, since the board lists them beside the
            // current ones.
            for (const ChartEntry &entry : summary->entries)
                ids.append(entry.storeId);
            for (const ChartEntry &entry : summary->fellOut)
                ids.append(entry.storeId);
        }
        std::map<QString, StoredAppCard> cards;
        if (!ids.isEmpty() && m_services.cards) {
            auto cardReading = m_services.cards(chart->marketCode, ids);
            cards = co_await std::move(cardReading);
            if (stale())
                co_return;
        }
        // Set only after the last wait and its check, so summary, cards and lines come from the
        // same request.
        selectedSummary.set(std::move(summary));
        boardCards.set(std::move(cards));
        daySeries.set(std::move(series));
    } catch (const std::exception &error) {
        // An outdated request fails silently. For a current one the error is shown and the values
        // on screen stay as they were.
        if (!stale())
            showError(workspace::errorText(error));
    }
}

// Can be called more than once; the destructor calls it as well. The shared flag reaches
// coroutines that are still waiting, which disconnecting alone would not stop.
void ChartsController::dispose()
{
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
