/*
 * Turns store signals, settings changes and task lists into the reactive values that one app's
 * page shows. The constructor fills those values from caches, then connects the signals, then
 * queues the first load. Many signal handlers go through runWhenActive, which runs them at once on
 * a shown page and holds the latest one per operation name on a hidden page. Bursts of changes are
 * gathered by clock waits whose ids are members, where zero means that none is pending. Once
 * dispose has set m_disposed, held work is dropped and delayed callbacks return before they touch
 * the page.
 */
#include "app/keywords/workspace/workspace_controller.h"
#include "app/keywords/workspace/workspace_helpers.h"

#include "app/core/controllers/settings_controller.h"
#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/db/rivals_store.h"
#include "app/core/services/core_holders.h"
#include "app/core/settings/notice_service.h"
#include "app/core/tasks/duration_text.h"
#include "app/core/tasks/task_queue.h"
#include "app/keywords/history/keyword_history_services.h"
#include "app/keywords/table/keyword_table_services.h"
#include "app/sources/calls/wait_clock.h"
#include "app/sources/markets/market_tables.h"
#include "app/sources/runtime/module_manager.h"
#include "platform/diagnostics/log.h"

#include <QHash>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <exception>
namespace quorvel {

using namespace workspace;

namespace {

// A setting whose change should make applySettingsChange ask for missing meanings has to be
// compared here; a change in other settings alone asks for none.
bool meaningsSettingsDiffer(const AppSettings &a, const AppSettings &b)
{
    return a.meaningLanguage != b.meaningLanguage || a.marketLanguages != b.marketLanguages || a.aiMode != b.aiMode ||
        a.aiConnections != b.aiConnections || a.aiSmart != b.aiSmart || a.aiTranslation != b.aiTranslation ||
        a.aiFallback != b.aiFallback;
}

} // namespace

WorkspaceController::WorkspaceController(TrackedApp app, WorkspaceServices services, QObject *parent)
    : QObject(parent)
    , m_appId(app.id)
    , m_services(std::move(services))
{
    // Started first, so the time logged for rows shown from memory includes the setup before them.
    m_openingStopwatch.start();
    m_registry.registerReactiveFields({&openApp,
                                       &tab,
                                       &loadedKeywords,
                                       &numbersState,
                                       &keywordHistory,
                                       &marketCode,
                                       &allMarkets,
                                       &marketRows,
                                       &rivals,
                                       &keywordsLoading,
                                       &appScan,
                                       &phraseScans,
                                       &selectedRow,
                                       &selectedNumbers,
                                       &selectedNumbersFailed,
                                       &keywordView,
                                       &rivalColumnOffset,
                                       &firstKeywordTask,
                                       &keywordTasks,
                                       &stripTasks,
                                       &ideaNeedsKeywords,
                                       &chartSelection,
                                       &openChart,
                                       &chartToShow,
                                       &chartsState,
                                       &hintsReadable,
                                       &meaningsRunning,
                                       &firstLoadError,
                                       &openingTabSettled});
    // Taken before anything listens, so the first settings change is compared with the settings
    // the page opened on and not with the defaults.
    if (m_services.settings)
        m_settingsSnapshot = m_services.settings->settings().value();
    // The keywordsLoading value starts as true, so no change would announce it; the workspace has
    // to be told directly.
    m_keywords.setKeywordsLoading(true);
    refreshNumbersState();
    openWorkspaceApp(app);
    m_keywords.setFocusHolder(m_services.focus);
    // Connected only after the values above are set, so filling the page from memory does not set
    // off its own reactions.
    installReactions();
    // The queue signals changes only, so the tasks already in it are read once here.
    if (m_services.tasks)
        refreshTaskState(m_services.tasks->currentTaskList());

    // The rows are read from now on; the first load waits for the turn to end, so whoever
    // made the controller has connected to it first.
    if (m_services.tables && openApp.value())
        m_openingRead = readKeywordTable(m_services.tables, m_appId);
    QPointer<WorkspaceController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self]() {
            // The pointer covers a deleted controller, the flag one that was disposed of but still
            // exists when the queued call runs.
            if (!self || self->m_disposed)
                return;
            self->publishScreenContext();
            self->loadPageOnOpen();
        },
        Qt::QueuedConnection);
}

WorkspaceController::~WorkspaceController()
{
    // After an explicit dispose this returns at once on the flag.
    dispose();
}

WaitClock &WorkspaceController::clock() const
{
    return m_services.clock ? *m_services.clock : waitClock();
}

void WorkspaceController::logTiming(const QString &line) const
{
    logEvent("Workspace", line.toStdString());
}

// ---- Opening ----

void WorkspaceController::openWorkspaceApp(const TrackedApp &app)
{
    marketCode.set(defaultMarketCode(app));
    // An app with two markets opens on all of them; an app with one market, or none, opens on the
    // default market.
    allMarkets.set(app.markets.size() > 1);
    // Passed on by hand, because installReactions connects the watch that does this later.
    m_keywords.setMarket(allMarkets.value() ? std::nullopt : std::optional<QString>(marketCode.value()));
    // Has to come before keepValidTab, which reads chartsState: checking the tab first would go by
    // the value the field starts with.
    refreshSourceAbilities(app);
    keepValidTab(app);
    openApp.set(app);
    if (m_services.rivalsMemory)
        if (std::optional<std::vector<DBRivalItem>> kept = m_services.rivalsMemory->recall(m_appId))
            applyRivals(std::move(*kept));
    if (m_services.history)
        if (std::optional<KeywordHistory> kept = m_services.history->cached(m_appId)) {
            // The workspace and the reactive value are both set, as the watch that copies one to
            // the other is not connected yet.
            m_keywords.setHistory(*kept);
            keywordHistory.set(std::move(*kept));
        }
    if (!m_services.tables)
        return;
    std::optional<KeywordTable> remembered = m_services.tables->cachedKeywordTable(m_appId);
    if (!remembered)
        return;
    applyLoadedKeywords(std::make_shared<const KeywordTable>(std::move(*remembered)));
    m_openingShown = true;
    logTiming(QString::number(loadedKeywords.value()->rows.size()) + QStringLiteral(" keywords from memory: shown ") +
              elapsedText(m_openingStopwatch) + QStringLiteral(" after opening"));
}

// Each service is optional and is listened to only when present. The connections are handed to
// m_registry, which dispose() disposes of, so a new one should be added the same way.
void WorkspaceController::installReactions()
{
    auto &r = m_registry;
    if (m_services.apps)
        r.add(connect(m_services.apps, &AppsRepository::changed, this, [this](const AppChangeEvent &event) {
            if (event.value.id != m_appId || event.kind == ChangeKind::deleted)
                return;
            // A hidden page does not keep the event: the app record is read afresh on showing,
            // once for however many changes came meanwhile.
            if (!m_active) {
                runWhenActive(QStringLiteral("appRecord"), [this] { refreshAppRecord(); });
                return;
            }
            onAppChange(event.value, event.kind == ChangeKind::updatedOrder);
        }));
    if (m_services.keywords)
        r.add(connect(m_services.keywords, &KeywordsStore::keywordsChanged, this,
                      [this](const QString &appId, bool phrasesChanged) {
                          if (appId != m_appId)
                              return;
                          // A changed set of phrases needs the rows and the history read again;
                          // other keyword changes refresh the records alone. The two reloads have
                          // different operation names because, on a hidden page, a shared name
                          // would let the second replace the first.
                          if (phrasesChanged) {
                              runWhenActive(QStringLiteral("page"), [this] { reloadAppPage(); });
                              runWhenActive(QStringLiteral("history"), [this] { loadKeywordHistoryTimed(); });
                          } else {
                              runWhenActive(QStringLiteral("records"), [this] { refreshKeywordRecords(); });
                          }
                      }));
    if (m_services.snapshots)
        r.add(connect(m_services.snapshots, &SnapshotsStore::snapshotStored, this,
                      [this](const DBSnapshotItem &row) { onSnapshotStored(row.phrase, row.marketCode); }));
    if (m_services.listings)
        r.add(connect(m_services.listings, &ListingsStore::listingSaved, this, [this] {
            // Every saved listing pushes the reload back, so saves at 0, 200 and 400 ms give one
            // reload at 1000 ms.
            runWhenActive(QStringLiteral("pageWait"),
                          [this] { restartWait(m_pageWait, pageReloadWaitMs, [this] { reloadAppPage(); }); });
        }));
    if (m_services.tasks)
        r.add(connect(m_services.tasks, &TaskQueue::taskListChanged, this, [this] {
            // The list is read when the refresh runs: a hidden page refreshes once.
            runWhenActive(QStringLiteral("tasks"), [this] {
                if (m_services.tasks)
                    refreshTaskState(m_services.tasks->currentTaskList());
            });
        }));
    if (m_services.rivals)
        r.add(connect(m_services.rivals, &RivalsStore::rivalsChanged, this, [this](const QString &appId) {
            if (appId == m_appId)
                runWhenActive(QStringLiteral("rivals"), [this] { loadRivalsTimed(); });
        }));
    if (m_services.settings) {
        r.add(watchSharedValue(m_services.settings->settings(), [this](const AppSettings &) {
            runWhenActive(QStringLiteral("settings"), [this] {
                // Reads the settings at the time it runs, so a page hidden through several changes
                // compares its snapshot with the latest settings, once.
                if (m_services.settings)
                    applySettingsChange(m_services.settings->settings().value());
            });
        }));
        // Not held back while the page is hidden, unlike the watch above, so numbersState follows
        // the settings at once.
        r.add(
            watchSharedValue(m_services.settings->settings(), [this](const AppSettings &) { refreshNumbersState(); }));
    }
    if (m_services.numbers)
        r.add(connect(m_services.numbers, &NumbersStore::numbersChanged, this, [this] {
            refreshNumbersState();
            if (!m_active || !numbersState.value())
                return;
            // Without a table there are no rows to reload, so the opening's load runs again, with
            // its choice of tab.
            if (!loadedKeywords.value()) {
                loadPageAndPickTab();
                return;
            }
            reloadAppPage();
            if (const std::shared_ptr<const KeywordRow> row = selectedRow.value())
                loadRowHistory(*row);
        }));
    if (m_services.modules)
        r.add(connect(m_services.modules, &ModuleManager::changed, this, [this] {
            runWhenActive(QStringLiteral("sources"), [this] {
                if (openApp.value())
                    refreshSourceAbilities(*openApp.value());
            });
        }));

    // What the chat is told follows where the user is.
    for (SharedValueBase *value : std::initializer_list<SharedValueBase *>{&openApp, &tab, &marketCode, &allMarkets,
                                                                           &selectedRow, &chartSelection})
        r.add(connect(value, &SharedValueBase::changed, this, [this] { publishScreenContext(); }));
    r.add(connect(&m_keywords, &KeywordWorkspace::pickedRowsChanged, this, [this] { publishScreenContext(); }));

    // The keyword workspace follows the market in scope, the history and the numbers.
    const auto feedMarket = [this] {
        // With all markets on the workspace gets no market, while marketCode keeps its value for
        // the return to a single one.
        m_keywords.setMarket(allMarkets.value() ? std::nullopt : std::optional<QString>(marketCode.value()));
    };
    r.add(connect(&marketCode, &SharedValueBase::changed, this, feedMarket));
    r.add(connect(&allMarkets, &SharedValueBase::changed, this, feedMarket));
    r.add(watchSharedValue(keywordHistory, [this](const KeywordHistory &history) { m_keywords.setHistory(history); }));
    const auto feedNumbers = [this](const std::optional<WorkspaceNumbersState> &state) {
        // The state stays empty on a page without settings, and the workspace then keeps the
        // column context it has.
        if (state)
            m_keywords.setNumberColumnContext(state->choices, state->leads, state->shown);
    };
    r.add(watchSharedValue(numbersState, feedNumbers));
    // The state worked out on opening came before this watch.
    feedNumbers(numbersState.value());
    r.add(watchSharedValue(keywordsLoading, [this](bool loading) {
        // Only the start of loading is passed on; a change to false does not reach the workspace
        // through this watch.
        if (loading)
            m_keywords.setKeywordsLoading(true);
    }));
}

// ---- While hidden ----

void WorkspaceController::runWhenActive(const QString &operation, std::function<void()> callback)
{
    if (m_disposed)
        return;
    if (m_active) {
        callback();
        return;
    }
    // An operation keeps the place of its first request but runs its latest callback: asking for
    // tasks, page and tasks again while hidden runs the second tasks callback, then page.
    if (!m_pendingWhenActive.count(operation))
        m_pendingOrder.append(operation);
    m_pendingWhenActive[operation] = std::move(callback);
}

void WorkspaceController::setWorkspaceActive(bool active)
{
    if (m_active == active || m_disposed)
        return;
    // The flag flips at once, but the held work runs a turn later, so an operation asked for in
    // between runs straight away, ahead of the held ones.
    m_active = active;
    if (!active)
        return;
    QPointer<WorkspaceController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self || self->m_disposed)
                return;
            self->publishScreenContext();
            self->runPendingWhenActive();
        },
        Qt::QueuedConnection);
}

void WorkspaceController::runPendingWhenActive()
{
    // Both containers are emptied into locals first, because a callback may hide the page and ask
    // for more work, which would otherwise change the list being walked.
    const QList<QString> order = std::exchange(m_pendingOrder, {});
    std::map<QString, std::function<void()>> waiting = std::exchange(m_pendingWhenActive, {});
    for (const QString &operation : order) {
        // A callback that has just run may have disposed of the page.
        if (m_disposed)
            return;
        // Hidden again meanwhile: the rest waits for the next showing.
        runWhenActive(operation, std::move(waiting[operation]));
    }
}

// ---- Waits ----

void WorkspaceController::cancelWait(qint64 &timer)
{
    if (timer)
        clock().cancel(timer);
    timer = 0;
}

// Counts the time from the latest call, so steady calls closer together than the wait keep putting
// the callback off. Use startWaitUnlessPending where the work must still run during a long burst.
void WorkspaceController::restartWait(qint64 &timer, int ms, std::function<void()> callback)
{
    cancelWait(timer);
    startWaitUnlessPending(timer, ms, std::move(callback));
}

// Counts the time from the first call: while a wait is pending, later calls are dropped along with
// their callbacks. The timer must be a member of this controller, since its address is kept until
// the wait ends.
void WorkspaceController::startWaitUnlessPending(qint64 &timer, int ms, std::function<void()> callback)
{
    if (timer || m_disposed)
        return;
    QPointer<WorkspaceController> self(this);
    qint64 *slot = &timer;
    // The clock takes an absolute time in microseconds, so 450 ms becomes now plus 450,000.
    // Widening before the multiplication keeps a long wait from overflowing an int.
    timer = clock().schedule(clock().nowMicros() + qint64(ms) * 1000, [self, slot, callback = std::move(callback)] {
        // Has to come before the slot is written, as the slot points into the controller.
        if (!self || self->m_disposed)
            return;
        *slot = 0;
        // The slot is already zero here, so the callback may start the same wait again.
        callback();
    });
}

// The two waits differ on purpose. With a reading stored every 200 ms for 10 seconds, the rows
// reload once, 450 ms after the last reading, while the history reloads about every 3 seconds
// along the way.
void WorkspaceController::scheduleKeywordsReload()
{
    restartWait(m_keywordsWait, keywordsReloadWaitMs, [this] { reloadAppPage(); });
    startWaitUnlessPending(m_historyWait, historyReloadWaitMs, [this] { loadKeywordHistoryTimed(); });
}

void WorkspaceController::onSnapshotStored(const QString &phrase, const QString &code)
{
    const std::optional<TrackedApp> &app = openApp.value();
    if (!app)
        return;
    // A reading from the us market counts for an App Store app even when its own markets leave us
    // out; for apps of other stores only their own markets count.
    const bool ofApp = app->markets.contains(code) || (app->store == EStore::appStore && code == QLatin1String("us"));
    if (!ofApp)
        return;
    // While a load runs, a phrase it is bringing in is not known yet.
    if (!m_keywordsLoad.running && !m_keywords.knownPhrases().contains(phrase))
        return;
    runWhenActive(QStringLiteral("keywordsReload"), [this] { scheduleKeywordsReload(); });
}

// ---- Tabs, views and source abilities ----

void WorkspaceController::selectTab(EWorkspaceTab wanted)
{
    m_tabPicked = true;
    tab.set(wanted);
}

void WorkspaceController::selectKeywordView(EKeywordView view)
{
    // Choosing a view leaves the hidden keywords.
    if (m_keywords.filters().showHidden) {
        KeywordFilters filters = m_keywords.filters();
        filters.showHidden = false;
        m_keywords.setFilters(std::move(filters));
    }
    // A view the app does not offer (the competitors of an idea) is its list.
    if (openApp.value() && !keywordViewsFor(*openApp.value()).contains(view))
        view = EKeywordView::list;
    keywordView.set(view);
}

void WorkspaceController::keepValidKeywordView(const TrackedApp &app)
{
    if (!keywordViewsFor(app).contains(keywordView.value()))
        keywordView.set(EKeywordView::list);
}

QList<EWorkspaceTab> WorkspaceController::offeredTabs() const
{
    if (!openApp.value())
        return {};
    // Both read and kept count as having charts; only none does not.
    return workspaceTabsFor(*openApp.value(), chartsState.value() != EChartsState::none);
}

bool WorkspaceController::hasChartsTab() const
{
    return offeredTabs().contains(EWorkspaceTab::charts);
}

// Falls back to the keywords tab when the current one is no longer offered. It goes by the present
// chartsState, so it has to run again after that value changes.
void WorkspaceController::keepValidTab(const TrackedApp &app)
{
    if (!workspaceTabsFor(app, chartsState.value() != EChartsState::none).contains(tab.value()))
        tab.set(EWorkspaceTab::keywords);
}

void WorkspaceController::refreshSourceAbilities(const TrackedApp &app)
{
    // Numbers this call so that an answer to an earlier one can be told apart: if call 4 starts
    // while call 3 still waits for its standings, the answer to call 3 is dropped.
    const int count = ++m_openCount;
    if (m_services.hintsReadable)
        hintsReadable.set(m_services.hintsReadable(app.store));
    if (!m_services.standings) {
        chartsState.set(EChartsState::none);
        return;
    }
    if (m_services.standings->readsCharts(app)) {
        chartsState.set(EChartsState::read);
        return;
    }
    // A source that no longer reads charts does not take the tab away yet: the state stays at kept
    // until the question below is answered, which avoids hiding the tab and showing it again.
    if (chartsState.value() == EChartsState::read)
        chartsState.set(EChartsState::kept);
    QPointer<WorkspaceController> self(this);
    // Everything is passed as a parameter because a coroutine copies its parameters into its own
    // frame, while captures would be gone with the lambda once this function returns. The shared
    // pointer also keeps the standings source alive during the wait.
    auto asking = [](QPointer<WorkspaceController> self, std::shared_ptr<AppStandingsSource> standings, TrackedApp app,
                     int count) -> QCoro::Task<void> {
        try {
            auto reading = standings->hasStandings(app, standingsDays);
            const bool kept = co_await reading;
            // The page may have closed, or a newer call may have started, during the wait. The
            // pointer is tested first, since the other checks read through it.
            if (!self || self->m_disposed || self->m_openCount != count)
                co_return;
            self->chartsState.set(kept ? EChartsState::kept : EChartsState::none);
            // Callers checked the tab against the state before this answer, so it is checked again
            // now that charts may have turned out to be missing.
            if (self->openApp.value())
                self->keepValidTab(*self->openApp.value());
        } catch (const std::exception &error) {
            // A failed question leaves chartsState as it was.
            if (self && !self->m_disposed && self->m_services.notices)
                self->m_services.notices->showErrorNotice(errorText(error));
        }
    };
    // The returned task is not kept: a QCoro task starts at once and runs on without its handle.
    asking(self, m_services.standings, app, count);
}

// ---- Numbers, tasks and the idea flag ----

void WorkspaceController::refreshNumbersState()
{
    if (!m_services.settings)
        return;
    WorkspaceNumbersState state;
    if (m_services.numberChoices)
        state.choices = m_services.numberChoices();
    const AppSettings &settings = m_services.settings->settings().value();
    state.leads = settings.leads;
    state.shown = settings.numbersShown;
    numbersState.set(std::move(state));
}

// Sorts the app's active tasks in one pass and then publishes them. Finished tasks and those of
// other apps are skipped, so an empty list clears every task value.
void WorkspaceController::refreshTaskState(const QList<TaskRecord> &tasks)
{
    std::optional<TaskRecord> scan;
    QList<TaskRecord> scans;
    QList<TaskRecord> runningKeywordTasks;
    QList<TaskRecord> queuedKeywordTasks;
    QList<TaskRecord> runningNumbersTasks;
    QList<TaskRecord> queuedNumbersTasks;
    bool meanings = false;
    for (const TaskRecord &task : tasks) {
        if (task.appId != m_appId || !task.isActive())
            continue;
        switch (task.kind) {
        case ETaskKind::scan:
            // A scan that names keywords is a phrase scan; one without is the scan of the whole
            // app. Of several app scans the first is taken, unless a running one follows a queued
            // one: queued A, running B, running C gives B.
            if (!task.keywordIds.isEmpty())
                scans.append(task);
            else if (!scan || (scan->state != ETaskState::running && task.state == ETaskState::running))
                scan = task;
            break;
        case ETaskKind::findKeywords:
        case ETaskKind::bringKeywords:
            (task.state == ETaskState::running ? runningKeywordTasks : queuedKeywordTasks).append(task);
            break;
        case ETaskKind::numbers:
            if (!task.automatic)
                (task.state == ETaskState::running ? runningNumbersTasks : queuedNumbersTasks).append(task);
            break;
        case ETaskKind::meanings:
            meanings = true;
            break;
        default:
            break;
        }
    }
    appScan.set(std::move(scan));
    phraseScans.set(std::move(scans));
    // Running tasks go before queued ones, so firstKeywordTask, taken from the front below, is a
    // running task whenever there is one.
    keywordTasks.set(runningKeywordTasks + queuedKeywordTasks);
    stripTasks.set(keywordTasks.value() + runningNumbersTasks + queuedNumbersTasks);
    firstKeywordTask.set(keywordTasks.value().isEmpty() ? std::nullopt
                                                        : std::optional<TaskRecord>(keywordTasks.value().front()));
    meaningsRunning.set(meanings);
    // Comes last because it reads the keywordTasks value set above.
    refreshIdeaSearch();
}

void WorkspaceController::refreshIdeaSearch()
{
    const std::optional<TrackedApp> &app = openApp.value();
    const auto &table = loadedKeywords.value();
    // A table that is not loaded yet leaves the flag off, so an idea is not reported as lacking
    // keywords while its first load still runs.
    ideaNeedsKeywords.set(app && app->kind == EAppKind::idea && table && table->rows.empty() &&
                          keywordTasks.value().isEmpty());
}

// ---- Settings ----

void WorkspaceController::applySettingsChange(const AppSettings &settings)
{
    // The snapshot is replaced before anything is started, so work begun below already finds the
    // new settings in it.
    const AppSettings before = std::exchange(m_settingsSnapshot, settings);
    if (meaningsSettingsDiffer(before, settings))
        requestMissingMeanings();
    const bool rowsDiffer = before.verdictBars != settings.verdictBars || !(before.leads == settings.leads) ||
        before.formulas != settings.formulas || before.numberFiles != settings.numberFiles;
    const bool sourcesDiffer = before.sourceRoles != settings.sourceRoles || before.modules != settings.modules;
    // One reload covers both kinds of difference when they arrive together.
    if (rowsDiffer || sourcesDiffer)
        reloadAppPage();
    if (sourcesDiffer) {
        loadKeywordHistoryTimed();
        if (openApp.value())
            refreshSourceAbilities(*openApp.value());
    }
    // A picked source column that became the lead of its kind, or was switched off,
    // gives way to the built-in column of its kind.
    const KeywordSort &sort = m_keywords.sort();
    // Only a sort on a source column of an app with a store id needs checking.
    if (sort.sortKey == KeywordColumn::source && sort.sortSource && openApp.value() && openApp.value()->storeId) {
        const SourcePick &pick = *sort.sortSource;
        const NumberLeadPair leads = settings.leads.of(openApp.value()->store);
        const NumberLead &lead = pick.kind == NumberKind::volume ? leads.volume : leads.difficulty;
        bool shown = false;
        // A source or kind missing from the map counts as switched off, the same as a stored
        // false.
        if (const auto source = settings.numbersShown.find(pick.sourceId); source != settings.numbersShown.end())
            if (const auto kind = source->second.find(pick.kind); kind != source->second.end())
                shown = kind->second;
        // Sorting by a source's volume moves to the built-in volume column once that source leads
        // volume for this store, or its volume is not shown. The id is compared only when the lead
        // is not of kind ours.
        if ((lead.kind != NumberLead::Kind::ours && lead.id == pick.sourceId) || !shown)
            m_keywords.setKeywordSort(pick.kind == NumberKind::volume ? KeywordColumn::volume
                                                                      : KeywordColumn::difficulty);
    }
}

// ---- Disposal ----

void WorkspaceController::dispose()
{
    if (m_disposed)
        return;
    // Set before the teardown, so anything the steps below set off finds runWhenActive and
    // startWaitUnlessPending already refusing work.
    m_disposed = true;
    m_pendingWhenActive.clear();
    m_pendingOrder.clear();
    // The callbacks would return on the flag anyway; cancelling also keeps the clock from holding
    // them until their time comes.
    cancelWait(m_keywordsWait);
    cancelWait(m_historyWait);
    cancelWait(m_pageWait);
    cancelWait(m_openingTabWait);
    m_keywords.setFocusHolder(nullptr);
    m_registry.dispose();
}

} // namespace quorvel
