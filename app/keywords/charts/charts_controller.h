#pragma once

#include "app/core/records/chart_records.h"
#include "app/core/settings/app_settings.h"
#include "app/core/tasks/task_record.h"
#include "app/core/util/reactive_value.h"
#include "app/keywords/charts/chart_day_series.h"
#include "app/keywords/charts/chart_rows.h"
#include "app/keywords/charts/chart_standings.h"
#include "app/keywords/charts/chart_view.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QMetaObject>
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace quorvel {

class ChartsStore;
class NoticeService;
class SettingsController;
class TaskQueue;
class WaitClock;
class WorkspaceController;

// What the charts tab reads and starts, from the services.
struct ChartsServices
{
    NoticeService *notices = nullptr;
    TaskQueue *tasks = nullptr;
    ChartsStore *charts = nullptr; // its stored readings reload the places
    SettingsController *settings = nullptr; // a change of sources reloads them
    WaitClock *clock = nullptr; // the module calls' clock when null
    // The open app's places in its charts over the last 30 days.
    std::function<QCoro::Task<std::vector<ChartPlacement>>(TrackedApp)> placements;
    // A chart's readings of the last 30 days, one a day, oldest first.
    std::function<QCoro::Task<std::vector<ChartSnapshot>>(ChartRef)> recentSnapshots;
    std::function<QCoro::Task<std::optional<ChartSnapshot>>(ChartRef)> latestSnapshot;
    std::function<QCoro::Task<std::map<QString, StoredAppCard>>(QString marketCode, QStringList ids)> cards;
    // Queues the app's charts task or gives the one already there; throws when it cannot.
    std::function<TaskRecord(TrackedApp)> queueCharts;
    std::function<QString()> today;
};

// The charts tab of one open app: its places in the charts of its categories in the
// markets shown, their order and views, the chart selected with its board, and the
// app's charts task. Follows the workspace's app, market and rivals; made with the tab
// and disposed with it.
class ChartsController : public QObject
{
    Q_OBJECT
public:
    static constexpr int reloadWaitMs = 500;

    ChartsController(std::shared_ptr<WorkspaceController> workspace, ChartsServices services,
                     QObject *parent = nullptr);
    ~ChartsController() override;

    WorkspaceController &workspace() const { return *m_workspace; }

    ReactiveValue<int> compareDays{0};
    ReactiveValue<std::vector<ChartStanding>> rows;
    ReactiveValue<EChartOrder> order{EChartOrder::place};
    ReactiveValue<bool> ascending{true};
    ReactiveValue<EStandingsView> view{EStandingsView::groups};
    ReactiveValue<std::map<ChartGroupKey, bool>> groupChoices;
    ReactiveValue<std::set<ChartGroupKey>> outOfTopShown;
    ReactiveValue<std::optional<ChartGroupKey>> gridColumn;
    ReactiveValue<bool> gridAscending{true};
    ReactiveValue<std::optional<ChartRef>> selectedChart;
    ReactiveValue<std::optional<ChartView>> selectedSummary;
    ReactiveValue<std::map<QString, StoredAppCard>> boardCards;
    ReactiveValue<ChartDaySeries> daySeries;
    ReactiveValue<EChartFilter> boardFilter{EChartFilter::all};
    ReactiveValue<bool> loading{true};
    ReactiveValue<std::optional<TaskRecord>> chartsTask;

    const std::vector<ChartPlacement> &placements() const { return m_placements; }

    bool showsSeveralMarkets() const;
    void refreshChartRows();
    void selectChart(const ChartRef &chart);
    void setCompareDays(int days);
    void setChartOrder(EChartOrder value);
    void setStandingsView(EStandingsView value);
    void setGridSort(const std::optional<ChartGroupKey> &group);
    void toggleChartGroup(const ChartGroupKey &group);
    bool isChartGroupOpen(const ChartGroupKey &group) const;
    void toggleOutOfTopRows(const ChartGroupKey &group);
    void selectChartByKind(const ChartGroupKey &group);
    // The app's best place in a chart of another category or kind, for an empty day chart.
    std::optional<OtherChartStanding> bestOtherChart() const;
    std::optional<QString> latestDay() const { return latestChartDay(rows.value()); }
    bool canReadCharts() const;
    void stopChartsReading();
    // Queues the open app's charts task; a full queue or a missing source is a notice.
    void readChartsOfOpenApp();
    QString todayKey() const;

    // Loads the places once at a time; a call during a load runs one more after it.
    QCoro::Task<void> loadPlacements();
    // Loads the selected chart's board and day lines; a newer load or the end of the tab
    // drops it.
    QCoro::Task<void> loadShownChart();
    // The 500 ms wait before a reload, restarted by each cause.
    void scheduleReload();

    bool isDisposed() const { return m_disposed; }
    void dispose();

private:
    void installReactions();
    void refreshChartsTask();
    void showError(const QString &text) const;
    WaitClock &clock() const;

    std::shared_ptr<WorkspaceController> m_workspace;
    ChartsServices m_services;
    QList<QMetaObject::Connection> m_connections;
    std::vector<ChartPlacement> m_placements;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_loadRunning = false;
    bool m_reloadWanted = false;
    bool m_disposed = false;
    int m_detailsRequest = 0;
    qint64 m_reloadTimer = 0;
    // The sources as last seen: only a change of them reloads.
    SourceRouteTable m_sourceRoles;
    std::vector<InstalledModule> m_modules;
};

} // namespace quorvel
