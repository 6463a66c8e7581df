#pragma once

#include "app/core/controllers/disposables_registry.h"
#include "app/core/records/domain_records.h"
#include "app/core/records/number_records.h"
#include "app/core/records/row_records.h"
#include "app/core/records/screen_context.h"
#include "app/core/settings/app_settings.h"
#include "app/core/tasks/task_record.h"
#include "app/core/util/reactive_value.h"
#include "app/keywords/export/keyword_export_json.h"
#include "app/keywords/history/keyword_history_report.h"
#include "app/keywords/numbers/number_source_choices.h"
#include "app/keywords/table/keyword_table.h"
#include "app/keywords/table/keyword_workspace.h"
#include "app/keywords/workspace/history_view_values.h"
#include "app/keywords/workspace/rank_standing.h"
#include "app/keywords/workspace/rivals_memory.h"
#include "app/keywords/workspace/workspace_tabs.h"

#include <qcoro/qcorotask.h>

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

class AppsRepository;
class KeywordFocusHolder;
class KeywordHistoryUseCase;
class KeywordTableUseCase;
class KeywordsStore;
class ListingsStore;
class ModuleManager;
class NoticeService;
class NumbersStore;
class RivalsStore;
class ScreenContextHolder;
class SettingsController;
class SnapshotsStore;
class TaskQueue;
class WaitClock;

// Whether an app's chart standings can be had: from a source that reads charts, or from
// standings kept of earlier readings. Until the charts screens exist the services give one
// that knows of none, so the charts tab stays off.
class AppStandingsSource
{
public:
    virtual ~AppStandingsSource() = default;
    virtual bool readsCharts(const TrackedApp &app) const = 0;
    // Whether any standing of the app was kept over the last `days` days.
    virtual QCoro::Task<bool> hasStandings(TrackedApp app, int days) = 0;
};

// The number columns the rows can show, as the settings and the loaded modules give them.
struct WorkspaceNumbersState
{
    std::vector<NumberSourceChoice> choices;
    NumberLeads leads;
    ShownNumbers shown;
    bool operator==(const WorkspaceNumbersState &) const = default;
};

// What one workspace takes from the services. Stores may be null in a test that does not
// need them; the stream of each store present is listened to.
struct WorkspaceServices
{
    NoticeService *notices = nullptr;
    SettingsController *settings = nullptr;
    AppsRepository *apps = nullptr;
    KeywordsStore *keywords = nullptr;
    std::shared_ptr<KeywordTableUseCase> tables; // the loader, with its memory of tables
    std::shared_ptr<KeywordHistoryUseCase> history; // with its cache
    std::function<std::vector<NumberSourceChoice>()> numberChoices;
    SnapshotsStore *snapshots = nullptr; // each stored reading
    NumbersStore *numbers = nullptr; // the numbers-state stream, the selected phrase's numbers
    TaskQueue *tasks = nullptr;
    RivalsStore *rivals = nullptr;
    std::shared_ptr<RivalsMemory> rivalsMemory; // shared by the controllers of one run
    ListingsStore *listings = nullptr; // a saved listing is page data the rows read
    ModuleManager *modules = nullptr; // its changes are the source changes
    // Whether the routed source of a store serves hints.
    std::function<bool(EStore)> hintsReadable;
    std::shared_ptr<AppStandingsSource> standings;
    // Queues the meanings of the app's phrases that lack one; none while no AI can do it.
    std::function<QCoro::Task<void>(TrackedApp)> queueMissingMeanings;
    KeywordFocusHolder *focus = nullptr;
    ScreenContextHolder *screenContext = nullptr;
    WaitClock *clock = nullptr; // the waits; the module calls' clock when null
    // Reads a keyword row's day-by-day history: the open app, the row, its market's scale.
    std::function<QCoro::Task<std::vector<KeywordHistoryDay>>(TrackedApp, KeywordRow, double)> rowHistory;
};

// The state of one open app's page and what its pages do with it: the app, the tab, the
// market, the loaded keywords (fed into the keyword workspace it owns), the history, the
// rivals and the app's tasks. Made for one opening and disposed with the page.
class WorkspaceController : public QObject
{
    Q_OBJECT
public:
    static constexpr int keywordsReloadWaitMs = 450;
    static constexpr int historyReloadWaitMs = 3000;
    static constexpr int pageReloadWaitMs = 600;
    // How long the opening's first load may run before the page shows the tab it is on.
    static constexpr int openingTabWaitMs = 150;
    static constexpr int pickedContextLimit = 50;
    static constexpr int standingsDays = 29;

    WorkspaceController(TrackedApp app, WorkspaceServices services, QObject *parent = nullptr);
    ~WorkspaceController() override;

    // The keyword values every view of the rows shares: filters (the focus among them),
    // sort (a source column among them), search, hidden view, picks, shown rows, groups,
    // counts, history days and the period.
    KeywordWorkspace &keywords() { return m_keywords; }
    const KeywordWorkspace &keywords() const { return m_keywords; }
    const QString &appId() const { return m_appId; }
    // The run's settings the page follows; null in a test without them.
    SettingsController *settingsController() const { return m_services.settings; }

    ReactiveValue<std::optional<TrackedApp>> openApp;
    ReactiveValue<EWorkspaceTab> tab{EWorkspaceTab::overview};
    // The same table object until a load or a records refresh replaces it.
    ReactiveValue<std::shared_ptr<const KeywordTable>> loadedKeywords;
    ReactiveValue<std::optional<WorkspaceNumbersState>> numbersState;
    ReactiveValue<KeywordHistory> keywordHistory;
    ReactiveValue<QString> marketCode{QStringLiteral("us")};
    ReactiveValue<bool> allMarkets{false};
    ReactiveValue<std::shared_ptr<const std::vector<KeywordRow>>> marketRows{
        std::make_shared<const std::vector<KeywordRow>>()};
    ReactiveValue<std::vector<DBRivalItem>> rivals; // the followed ones, oldest first
    ReactiveValue<bool> keywordsLoading{true};
    ReactiveValue<std::optional<TaskRecord>> appScan;
    ReactiveValue<QList<TaskRecord>> phraseScans;
    ReactiveValue<std::shared_ptr<const KeywordRow>> selectedRow;
    // The selected row's history, one point a day (none: not read yet), and whether its
    // read failed while none was shown.
    ReactiveValue<std::optional<std::vector<KeywordHistoryDay>>> selectedNumbers;
    ReactiveValue<bool> selectedNumbersFailed{false};
    ReactiveValue<EKeywordView> keywordView{EKeywordView::list};
    // The history view's table or chart, enlarged pane and charted keywords.
    HistoryViewValues historyView;
    ReactiveValue<int> rivalColumnOffset{0};
    ReactiveValue<std::optional<TaskRecord>> firstKeywordTask;
    ReactiveValue<QList<TaskRecord>> keywordTasks;
    // What the task strip over the table tells: the keyword tasks, then the numbers tasks
    // the user asked for the app, each running before queued.
    ReactiveValue<QList<TaskRecord>> stripTasks;
    ReactiveValue<bool> ideaNeedsKeywords{false};
    ReactiveValue<std::optional<QString>> chartSelection;
    ReactiveValue<std::optional<QString>> openChart;
    ReactiveValue<std::optional<QString>> chartToShow;
    ReactiveValue<EChartsState> chartsState{EChartsState::read};
    ReactiveValue<bool> hintsReadable{true};
    ReactiveValue<bool> meaningsRunning{false};
    // The error of a first load that failed before any rows were shown; Retry loads again.
    ReactiveValue<std::optional<QString>> firstLoadError;
    // Whether the tab the opening shows is settled: its first load has ended and chose it
    // (an app without keywords opens on the keywords tab), or the load outlasted
    // openingTabWaitMs and the tab it is on shows meanwhile.
    ReactiveValue<bool> openingTabSettled{false};

    // Tabs and views.
    void selectTab(EWorkspaceTab tab);
    // Shows the view of the keywords tab (the list for one the app does not offer); the
    // hidden keywords' list goes.
    void selectKeywordView(EKeywordView view);
    QList<EWorkspaceTab> offeredTabs() const;
    // The settings as the controller last took them in.
    const AppSettings &settingsSnapshot() const { return m_settingsSnapshot; }
    bool hasChartsTab() const;
    void keepValidTab(const TrackedApp &app);
    // The list when the app does not offer the view shown (its kind or store changed).
    void keepValidKeywordView(const TrackedApp &app);

    // Markets and rows.
    void selectMarket(const QString &code);
    void setAllMarkets(bool on);
    bool showAllMarkets();
    void refreshMarketRows();
    // The row of the selected market with the key (a keyword uid), or none.
    void selectRow(const std::optional<QString> &rowKey);

    // Loads. Each completes when its work (or the decision to do nothing) is done and
    // drops its result once the controller is disposed.
    QCoro::Task<void> loadPageOnOpen();
    QCoro::Task<void> loadPageAndPickTab();
    void settleOpeningTab();
    QCoro::Task<void> reloadAppPage();
    QCoro::Task<void> refreshKeywordRecords();
    QCoro::Task<void> loadKeywordHistoryTimed();
    QCoro::Task<void> loadRivalsTimed();
    QCoro::Task<void> refreshAppRecord();
    // Reads the row's history and shows it while a row of its keyword is still selected;
    // a failed read tells the user and leaves a shown history in place.
    QCoro::Task<void> loadRowHistory(KeywordRow row);
    // Reads any row's history of the open app, for a chart of it; throws when it cannot.
    QCoro::Task<std::vector<KeywordHistoryDay>> readHistoryOf(KeywordRow row);
    QCoro::Task<void> requestMissingMeanings();
    void retryFirstLoad();
    // A load of the keywords or of the history is running.
    bool keywordsLoadRunning() const { return m_keywordsLoad.running; }
    bool historyLoadRunning() const { return m_historyLoad.running; }
    void applyAppChange(const TrackedApp &app);
    void refreshSourceAbilities(const TrackedApp &app);
    void refreshNumbersState();
    void refreshTaskState(const QList<TaskRecord> &tasks);
    void refreshIdeaSearch();

    // Focus and filters.
    void resetKeywordFilters();
    // Kind `direction` unless told; keys are phrase|market.
    void focusKeywords(const QString &label, const QSet<QString> &keys, EKeywordFocus kind = EKeywordFocus::direction);

    // Scope and rivals.
    std::vector<KeywordRow> keywordRowsInScope() const;
    std::vector<KeywordRow> visibleKeywordRows() const;
    // One standing per followed rival over the visible rows, the highest score first.
    std::vector<KeywordStanding> rivalsByStanding() const;
    bool isRivalOfOpenApp(const QString &storeId) const;
    int setFirstRivalColumn(int offset);
    QStringList marketsInScope() const;
    // The market shown on the overview, keywords and charts tabs: none in the all-markets view.
    std::optional<QString> activeMarketCode() const;

    // The screen context for the chat; nothing while inactive or disposed.
    void publishScreenContext();

    // The page is shown or hidden; work asked for while hidden runs once when shown.
    void setWorkspaceActive(bool active);
    bool isWorkspaceActive() const { return m_active; }
    // Runs the callback now while the page is shown, else once when it is shown again;
    // a later callback under the same operation name replaces a waiting one.
    void runWhenActive(const QString &operation, std::function<void()> callback);
    bool isDisposed() const { return m_disposed; }
    void dispose();

private:
    struct Coalesced
    {
        bool running = false;
        bool again = false;
    };

    void openWorkspaceApp(const TrackedApp &app);
    // One error notice for the readings not told of before, naming the first.
    void tellUnreadableReadings(const std::vector<UnreadReading> &readings);
    void installReactions();
    void runPendingWhenActive();
    void scheduleKeywordsReload();
    void restartWait(qint64 &timer, int ms, std::function<void()> callback);
    void startWaitUnlessPending(qint64 &timer, int ms, std::function<void()> callback);
    void cancelWait(qint64 &timer);
    void applySettingsChange(const AppSettings &settings);
    void applyLoadedKeywords(std::shared_ptr<const KeywordTable> table);
    // The table the workspace took in, told to the page and the rest.
    void publishLoadedKeywords(std::shared_ptr<const KeywordTable> table);
    QCoro::Task<void> loadAppKeywordsTimed();
    void onAppChange(const TrackedApp &app, bool orderOnly);
    void onSnapshotStored(const QString &phrase, const QString &marketCode);
    void applyRivals(std::vector<DBRivalItem> all);
    void logTiming(const QString &line) const;
    static QCoro::Task<std::shared_ptr<const KeywordTable>>
    readKeywordTable(std::shared_ptr<KeywordTableUseCase> tables, QString appId);
    WaitClock &clock() const;

    QString m_appId;
    WorkspaceServices m_services;
    DisposablesRegistry m_registry;
    KeywordWorkspace m_keywords;
    AppSettings m_settingsSnapshot;
    std::vector<DBRivalItem> m_allRivals;
    QList<QString> m_pendingOrder;
    std::map<QString, std::function<void()>> m_pendingWhenActive;
    bool m_active = true;
    bool m_disposed = false;
    int m_openCount = 0;
    Coalesced m_keywordsLoad;
    Coalesced m_historyLoad;
    // The failure last told of a read of the rows or of the history: the history's read
    // does not tell it again until a read succeeds.
    std::optional<QString> m_toldReadFailure;
    // The unreadable readings already told of, by phrase, market and day.
    QSet<QString> m_toldUnreadable;
    bool m_recordsRefreshPending = false;
    qint64 m_keywordsWait = 0;
    qint64 m_historyWait = 0;
    qint64 m_pageWait = 0;
    qint64 m_openingTabWait = 0;
    // A tab was asked for: the first read no longer turns an app without keywords to the
    // keywords tab, which would take the user off the tab they chose while it ran.
    bool m_tabPicked = false;
    QElapsedTimer m_openingStopwatch;
    bool m_openingShown = false;
    // The opening's read of the rows, asked when the controller is made: the database reads
    // while the window is shown, and the first load takes its table.
    std::optional<QCoro::Task<std::shared_ptr<const KeywordTable>>> m_openingRead;
};

} // namespace quorvel
