#include "app/keywords/workspace/workspace_controller.h"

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

namespace {

QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

QString elapsedText(const QElapsedTimer &watch)
{
    return formatDuration(std::chrono::microseconds(watch.nsecsElapsed() / 1000));
}

bool sameExceptOrder(const TrackedApp &read, const TrackedApp &open)
{
    return read == open.withFolderId(read.folderId).withKind(read.kind).withOrder(read.order);
}

std::shared_ptr<const std::vector<KeywordRow>> rowsOfMarket(const KeywordTable *table, const QString &code)
{
    auto rows = std::make_shared<std::vector<KeywordRow>>();
    if (table)
        for (const auto &row : table->rows)
            if (row.keyword.marketCode == code)
                rows->push_back(row);
    return rows;
}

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
                                       &ideaNeedsKeywords,
                                       &chartSelection,
                                       &openChart,
                                       &chartToShow,
                                       &chartsState,
                                       &hintsReadable,
                                       &meaningsRunning,
                                       &firstLoadError});
    if (m_services.settings)
        m_settingsSnapshot = m_services.settings->settings().value();
    m_keywords.setKeywordsLoading(true);
    refreshNumbersState();
    openWorkspaceApp(app);
    m_keywords.setFocusHolder(m_services.focus);
    installReactions();
    if (m_services.tasks)
        refreshTaskState(m_services.tasks->currentTaskList());

    // The first load waits for the turn to end, so whoever made the controller has
    // connected to it first.
    QPointer<WorkspaceController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self]() {
            if (!self || self->m_disposed)
                return;
            self->publishScreenContext();
            self->loadPageOnOpen();
        },
        Qt::QueuedConnection);
}

WorkspaceController::~WorkspaceController()
{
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
    allMarkets.set(app.markets.size() > 1);
    m_keywords.setMarket(allMarkets.value() ? std::nullopt : std::optional<QString>(marketCode.value()));
    refreshSourceAbilities(app);
    keepValidTab(app);
    openApp.set(app);
    if (m_services.rivalsMemory)
        if (std::optional<std::vector<DBRivalItem>> kept = m_services.rivalsMemory->recall(m_appId))
            applyRivals(std::move(*kept));
    if (m_services.history)
        if (std::optional<KeywordHistory> kept = m_services.history->cached(m_appId)) {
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

void WorkspaceController::installReactions()
{
    auto &r = m_registry;
    if (m_services.apps)
        r.add(connect(m_services.apps, &AppsRepository::changed, this, [this](const AppChangeEvent &event) {
            if (event.value.id != m_appId || event.kind == ChangeKind::deleted)
                return;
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
                if (m_services.settings)
                    applySettingsChange(m_services.settings->settings().value());
            });
        }));
        r.add(
            watchSharedValue(m_services.settings->settings(), [this](const AppSettings &) { refreshNumbersState(); }));
    }
    if (m_services.numbers)
        r.add(connect(m_services.numbers, &NumbersStore::numbersChanged, this, [this] {
            refreshNumbersState();
            if (!m_active || !numbersState.value())
                return;
            if (!loadedKeywords.value()) {
                loadPageAndPickTab();
                return;
            }
            reloadAppPage();
            if (selectedRow.value())
                loadSelectedPhraseNumbers();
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
        m_keywords.setMarket(allMarkets.value() ? std::nullopt : std::optional<QString>(marketCode.value()));
    };
    r.add(connect(&marketCode, &SharedValueBase::changed, this, feedMarket));
    r.add(connect(&allMarkets, &SharedValueBase::changed, this, feedMarket));
    r.add(watchSharedValue(keywordHistory, [this](const KeywordHistory &history) { m_keywords.setHistory(history); }));
    r.add(watchSharedValue(numbersState, [this](const std::optional<WorkspaceNumbersState> &state) {
        if (state)
            m_keywords.setNumberColumnContext(state->choices, state->leads, state->shown);
    }));
    r.add(watchSharedValue(keywordsLoading, [this](bool loading) {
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
    if (!m_pendingWhenActive.count(operation))
        m_pendingOrder.append(operation);
    m_pendingWhenActive[operation] = std::move(callback);
}

void WorkspaceController::setWorkspaceActive(bool active)
{
    if (m_active == active || m_disposed)
        return;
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
    const QList<QString> order = std::exchange(m_pendingOrder, {});
    std::map<QString, std::function<void()>> waiting = std::exchange(m_pendingWhenActive, {});
    for (const QString &operation : order) {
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

void WorkspaceController::restartWait(qint64 &timer, int ms, std::function<void()> callback)
{
    cancelWait(timer);
    startWaitUnlessPending(timer, ms, std::move(callback));
}

void WorkspaceController::startWaitUnlessPending(qint64 &timer, int ms, std::function<void()> callback)
{
    if (timer || m_disposed)
        return;
    QPointer<WorkspaceController> self(this);
    qint64 *slot = &timer;
    timer = clock().schedule(clock().nowMicros() + qint64(ms) * 1000, [self, slot, callback = std::move(callback)] {
        if (!self || self->m_disposed)
            return;
        *slot = 0;
        callback();
    });
}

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
    tab.set(wanted);
}

void WorkspaceController::selectKeywordView(EKeywordView view)
{
    keywordView.set(view);
}

QList<EWorkspaceTab> WorkspaceController::offeredTabs() const
{
    if (!openApp.value())
        return {};
    return workspaceTabsFor(*openApp.value(), chartsState.value() != EChartsState::none);
}

bool WorkspaceController::hasChartsTab() const
{
    return offeredTabs().contains(EWorkspaceTab::charts);
}

void WorkspaceController::keepValidTab(const TrackedApp &app)
{
    if (!workspaceTabsFor(app, chartsState.value() != EChartsState::none).contains(tab.value()))
        tab.set(EWorkspaceTab::keywords);
}

void WorkspaceController::refreshSourceAbilities(const TrackedApp &app)
{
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
    if (chartsState.value() == EChartsState::read)
        chartsState.set(EChartsState::kept);
    QPointer<WorkspaceController> self(this);
    auto asking = [](QPointer<WorkspaceController> self, std::shared_ptr<AppStandingsSource> standings, TrackedApp app,
                     int count) -> QCoro::Task<void> {
        try {
            auto reading = standings->hasStandings(app, standingsDays);
            const bool kept = co_await reading;
            if (!self || self->m_disposed || self->m_openCount != count)
                co_return;
            self->chartsState.set(kept ? EChartsState::kept : EChartsState::none);
            if (self->openApp.value())
                self->keepValidTab(*self->openApp.value());
        } catch (const std::exception &error) {
            if (self && !self->m_disposed && self->m_services.notices)
                self->m_services.notices->showErrorNotice(errorText(error));
        }
    };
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

void WorkspaceController::refreshTaskState(const QList<TaskRecord> &tasks)
{
    std::optional<TaskRecord> scan;
    QList<TaskRecord> scans;
    QList<TaskRecord> runningKeywordTasks;
    QList<TaskRecord> queuedKeywordTasks;
    bool meanings = false;
    for (const TaskRecord &task : tasks) {
        if (task.appId != m_appId || !task.isActive())
            continue;
        switch (task.kind) {
        case ETaskKind::scan:
            if (!task.keywordIds.isEmpty())
                scans.append(task);
            else if (!scan || (scan->state != ETaskState::running && task.state == ETaskState::running))
                scan = task;
            break;
        case ETaskKind::findKeywords:
        case ETaskKind::bringKeywords:
            (task.state == ETaskState::running ? runningKeywordTasks : queuedKeywordTasks).append(task);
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
    keywordTasks.set(runningKeywordTasks + queuedKeywordTasks);
    firstKeywordTask.set(keywordTasks.value().isEmpty() ? std::nullopt
                                                        : std::optional<TaskRecord>(keywordTasks.value().front()));
    meaningsRunning.set(meanings);
    refreshIdeaSearch();
}

void WorkspaceController::refreshIdeaSearch()
{
    const std::optional<TrackedApp> &app = openApp.value();
    const auto &table = loadedKeywords.value();
    ideaNeedsKeywords.set(app && app->kind == EAppKind::idea && table && table->rows.empty() &&
                          keywordTasks.value().isEmpty());
}

// ---- Settings ----

void WorkspaceController::applySettingsChange(const AppSettings &settings)
{
    const AppSettings before = std::exchange(m_settingsSnapshot, settings);
    if (meaningsSettingsDiffer(before, settings))
        requestMissingMeanings();
    const bool rowsDiffer = before.verdictBars != settings.verdictBars || !(before.leads == settings.leads) ||
        before.formulas != settings.formulas || before.numberFiles != settings.numberFiles;
    const bool sourcesDiffer = before.sourceRoles != settings.sourceRoles || before.modules != settings.modules;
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
    if (sort.sortKey == KeywordColumn::source && sort.sortSource && openApp.value() && openApp.value()->storeId) {
        const SourcePick &pick = *sort.sortSource;
        const NumberLeadPair leads = settings.leads.of(openApp.value()->store);
        const NumberLead &lead = pick.kind == NumberKind::volume ? leads.volume : leads.difficulty;
        bool shown = false;
        if (const auto source = settings.numbersShown.find(pick.sourceId); source != settings.numbersShown.end())
            if (const auto kind = source->second.find(pick.kind); kind != source->second.end())
                shown = kind->second;
        if ((lead.kind != NumberLead::Kind::ours && lead.id == pick.sourceId) || !shown)
            m_keywords.setKeywordSort(pick.kind == NumberKind::volume ? KeywordColumn::volume
                                                                      : KeywordColumn::difficulty);
    }
}

// ---- Markets and rows ----

void WorkspaceController::selectMarket(const QString &code)
{
    if (code == marketCode.value() && !allMarkets.value())
        return;
    allMarkets.set(false);
    if (code == marketCode.value())
        return;
    marketCode.set(code);
    if (selectedRow.value() && selectedRow.value()->keyword.marketCode != code)
        selectedRow.set(nullptr);
    refreshMarketRows();
}

void WorkspaceController::setAllMarkets(bool on)
{
    if (on)
        showAllMarkets();
    else
        selectMarket(marketCode.value());
}

bool WorkspaceController::showAllMarkets()
{
    allMarkets.set(true);
    return true;
}

void WorkspaceController::refreshMarketRows()
{
    marketRows.set(rowsOfMarket(loadedKeywords.value().get(), marketCode.value()));
    const std::shared_ptr<const KeywordRow> previous = selectedRow.value();
    if (!previous)
        return;
    const auto &rows = *marketRows.value();
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [&](const KeywordRow &row) { return row.keyword.uid == previous->keyword.uid; });
    if (found == rows.end()) {
        selectedRow.set(nullptr);
        return;
    }
    selectedRow.set(std::make_shared<const KeywordRow>(*found));
    if (found->day != previous->day || found->keyword.phrase != previous->keyword.phrase ||
        found->takenAt != previous->takenAt)
        loadSelectedPhraseNumbers();
}

void WorkspaceController::selectRow(const std::optional<QString> &rowKey)
{
    const auto &table = loadedKeywords.value();
    if (!rowKey || !table) {
        selectedRow.set(nullptr);
        return;
    }
    const auto found = std::find_if(table->rows.begin(), table->rows.end(),
                                    [&](const KeywordRow &row) { return row.keyword.uid == *rowKey; });
    if (found == table->rows.end()) {
        selectedRow.set(nullptr);
        return;
    }
    // A row of another market brings its market along; the all-markets view stays as it is.
    if (found->keyword.marketCode != marketCode.value()) {
        marketCode.set(found->keyword.marketCode);
        marketRows.set(rowsOfMarket(table.get(), marketCode.value()));
    }
    selectedRow.set(std::make_shared<const KeywordRow>(*found));
    selectedNumbers.set(std::nullopt);
    selectedNumbersFailed.set(false);
    loadSelectedPhraseNumbers();
}

QCoro::Task<void> WorkspaceController::loadSelectedPhraseNumbers()
{
    QPointer<WorkspaceController> self(this);
    const std::shared_ptr<const KeywordRow> row = selectedRow.value();
    if (!row || !m_services.numbers || m_disposed)
        co_return;
    const QString phrase = row->keyword.phrase;
    const QString code = row->keyword.marketCode;
    try {
        QStringList phrases{phrase};
        QStringList codes{code};
        auto reading = m_services.numbers->phraseNumbersByPhraseMarket(std::move(phrases), std::move(codes));
        const QHash<QString, std::vector<PhraseNumber>> read = co_await reading;
        if (!self || self->m_disposed)
            co_return;
        const auto &now = self->selectedRow.value();
        if (!now || now->keyword.phrase != phrase || now->keyword.marketCode != code)
            co_return; // another row was selected meanwhile
        self->selectedNumbers.set(read.value(phraseMarketKey(phrase, code)));
        self->selectedNumbersFailed.set(false);
    } catch (const std::exception &) {
        if (self && !self->m_disposed && !self->selectedNumbers.value())
            self->selectedNumbersFailed.set(true);
    }
}

// ---- Loads ----

void WorkspaceController::applyLoadedKeywords(std::shared_ptr<const KeywordTable> table)
{
    m_keywords.applyLoadedKeywords(*table);
    loadedKeywords.set(std::move(table));
    refreshMarketRows();
    keywordsLoading.set(false);
    firstLoadError.set(std::nullopt);
    refreshIdeaSearch();
}

QCoro::Task<void> WorkspaceController::loadPageOnOpen()
{
    loadRivalsTimed();
    loadKeywordHistoryTimed();
    auto loading = loadPageAndPickTab();
    co_await loading;
}

QCoro::Task<void> WorkspaceController::loadPageAndPickTab()
{
    QPointer<WorkspaceController> self(this);
    try {
        auto loading = reloadAppPage();
        co_await loading;
    } catch (const std::exception &error) {
        if (self && !self->m_disposed && self->m_services.notices)
            self->m_services.notices->showErrorNotice(errorText(error));
        co_return;
    }
    if (!self || self->m_disposed)
        co_return;
    const auto &table = self->loadedKeywords.value();
    if (table && table->rows.empty())
        self->tab.set(EWorkspaceTab::keywords);
}

QCoro::Task<void> WorkspaceController::reloadAppPage()
{
    QPointer<WorkspaceController> self(this);
    if (!openApp.value() || m_disposed)
        co_return;
    if (m_keywordsLoad.running) {
        m_keywordsLoad.again = true;
        co_return;
    }
    m_keywordsLoad.running = true;
    do {
        self->m_keywordsLoad.again = false;
        try {
            auto loading = self->loadAppKeywordsTimed();
            co_await loading;
        } catch (...) {
            if (self)
                self->m_keywordsLoad.running = false;
            throw;
        }
        if (!self)
            co_return;
    } while (self->m_keywordsLoad.again && !self->m_disposed);
    self->m_keywordsLoad.running = false;
    if (self->m_recordsRefreshPending && !self->m_disposed) {
        self->m_recordsRefreshPending = false;
        auto refreshing = self->refreshKeywordRecords();
        co_await refreshing;
    }
}

QCoro::Task<void> WorkspaceController::loadAppKeywordsTimed()
{
    QPointer<WorkspaceController> self(this);
    if (!m_services.tables)
        co_return;
    QElapsedTimer watch;
    watch.start();
    KeywordTable table;
    try {
        auto building = m_services.tables->buildKeywordTable(m_appId);
        table = co_await building;
    } catch (const std::exception &error) {
        if (!self || self->m_disposed)
            co_return;
        // The rows shown stay; before any were shown the page offers to try again.
        const QString text = errorText(error);
        self->keywordsLoading.set(false);
        self->m_keywords.setKeywordsLoading(false);
        if (!self->loadedKeywords.value())
            self->firstLoadError.set(text);
        if (self->m_services.notices)
            self->m_services.notices->showErrorNotice(text);
        co_return;
    }
    if (!self || self->m_disposed)
        co_return;
    const QString readTime = elapsedText(watch);
    QElapsedTimer applying;
    applying.start();
    const qsizetype rows = qsizetype(table.rows.size());
    self->applyLoadedKeywords(std::make_shared<const KeywordTable>(std::move(table)));
    QString line = QString::number(rows) + QStringLiteral(" keywords: read ") + readTime + QStringLiteral(" · apply ") +
        elapsedText(applying);
    if (!self->m_openingShown) {
        self->m_openingShown = true;
        line += QStringLiteral(" · shown ") + elapsedText(self->m_openingStopwatch) + QStringLiteral(" after opening");
    }
    self->logTiming(line);
    self->requestMissingMeanings();
}

QCoro::Task<void> WorkspaceController::requestMissingMeanings()
{
    QPointer<WorkspaceController> self(this);
    if (!openApp.value() || !loadedKeywords.value() || !m_services.queueMissingMeanings || m_disposed)
        co_return;
    try {
        auto queueing = m_services.queueMissingMeanings(*openApp.value());
        co_await queueing;
    } catch (...) {
        // The meanings come with a later load; nothing to tell the user here.
    }
}

void WorkspaceController::retryFirstLoad()
{
    if (m_disposed || !firstLoadError.value())
        return;
    firstLoadError.set(std::nullopt);
    keywordsLoading.set(true);
    loadPageAndPickTab();
}

QCoro::Task<void> WorkspaceController::refreshKeywordRecords()
{
    QPointer<WorkspaceController> self(this);
    if (m_keywordsLoad.running) {
        m_recordsRefreshPending = true;
        co_return;
    }
    const std::shared_ptr<const KeywordTable> table = loadedKeywords.value();
    if (!table || m_disposed || !m_services.keywords)
        co_return;
    std::vector<TrackedKeyword> records;
    try {
        auto reading = m_services.keywords->loadAppKeywords(m_appId);
        records = co_await reading;
    } catch (const std::exception &error) {
        if (self && !self->m_disposed && self->m_services.notices)
            self->m_services.notices->showErrorNotice(errorText(error));
        co_return;
    }
    if (!self || self->m_disposed || self->loadedKeywords.value() != table)
        co_return;
    QHash<QString, DBKeywordItem> byUid;
    for (const TrackedKeyword &record : records)
        byUid.insert(record.uid, trackedKeywordToRow(record));
    auto refreshed = std::make_shared<KeywordTable>(*table);
    bool changed = false;
    for (KeywordRow &row : refreshed->rows) {
        const auto found = byUid.constFind(row.keyword.uid);
        if (found == byUid.constEnd() || found->phrase != row.keyword.phrase) {
            // A phrase went or changed: the rows must be worked out again.
            auto reloading = self->reloadAppPage();
            co_await reloading;
            co_return;
        }
        if (!(*found == row.keyword)) {
            row.keyword = *found;
            changed = true;
        }
    }
    if (!changed)
        co_return;
    self->m_keywords.setTable(*refreshed);
    self->loadedKeywords.set(std::move(refreshed));
    self->refreshMarketRows();
    self->refreshIdeaSearch();
}

QCoro::Task<void> WorkspaceController::loadKeywordHistoryTimed()
{
    QPointer<WorkspaceController> self(this);
    if (!openApp.value() || m_disposed || !m_services.history)
        co_return;
    if (m_historyLoad.running) {
        m_historyLoad.again = true;
        co_return;
    }
    m_historyLoad.running = true;
    do {
        self->m_historyLoad.again = false;
        QElapsedTimer watch;
        watch.start();
        try {
            KeywordHistory history;
            if (self->openApp.value()->storeId) {
                auto reading = self->m_services.history->read(self->m_appId);
                history = co_await reading;
            }
            if (!self)
                co_return;
            if (self->m_disposed) {
                self->m_historyLoad.running = false;
                co_return;
            }
            const std::size_t keywords = history.ranks.size();
            self->keywordHistory.set(std::move(history));
            self->logTiming(QStringLiteral("history of ") + QString::number(keywords) + QStringLiteral(" keywords: ") +
                            elapsedText(watch));
        } catch (const std::exception &) {
            // The history shown stays; the next change reads it again.
            if (!self)
                co_return;
        }
    } while (self->m_historyLoad.again && !self->m_disposed);
    self->m_historyLoad.running = false;
}

QCoro::Task<void> WorkspaceController::loadRivalsTimed()
{
    QPointer<WorkspaceController> self(this);
    if (!m_services.rivals || m_disposed)
        co_return;
    QElapsedTimer watch;
    watch.start();
    try {
        auto reading = m_services.rivals->rivalsOfApp(m_appId);
        std::vector<DBRivalItem> all = co_await reading;
        if (!self || self->m_disposed)
            co_return;
        if (self->m_services.rivalsMemory)
            self->m_services.rivalsMemory->remember(self->m_appId, all);
        self->applyRivals(std::move(all));
        self->logTiming(QStringLiteral("rivals: ") + elapsedText(watch));
    } catch (const std::exception &error) {
        if (self && !self->m_disposed && self->m_services.notices)
            self->m_services.notices->showErrorNotice(errorText(error));
    }
}

void WorkspaceController::applyRivals(std::vector<DBRivalItem> all)
{
    std::vector<DBRivalItem> followed;
    std::copy_if(all.begin(), all.end(), std::back_inserter(followed),
                 [](const DBRivalItem &rival) { return !rival.ignored; });
    m_allRivals = std::move(all);
    rivals.set(std::move(followed));
}

QCoro::Task<void> WorkspaceController::refreshAppRecord()
{
    QPointer<WorkspaceController> self(this);
    if (!m_services.apps || m_disposed)
        co_return;
    std::optional<TrackedApp> read;
    try {
        auto reading = m_services.apps->findAppById(m_appId);
        read = co_await reading;
    } catch (const std::exception &error) {
        if (self && !self->m_disposed && self->m_services.notices)
            self->m_services.notices->showErrorNotice(errorText(error));
        co_return;
    }
    if (!self || self->m_disposed || !read || !self->openApp.value())
        co_return;
    const TrackedApp &open = *self->openApp.value();
    if (*read == open)
        co_return;
    self->onAppChange(*read, sameExceptOrder(*read, open));
}

void WorkspaceController::onAppChange(const TrackedApp &app, bool orderOnly)
{
    if (orderOnly)
        openApp.set(app);
    else
        applyAppChange(app);
}

void WorkspaceController::applyAppChange(const TrackedApp &app)
{
    if (!app.markets.contains(marketCode.value()))
        marketCode.set(defaultMarketCode(app));
    if (app.markets.size() < 2)
        allMarkets.set(false);
    if (selectedRow.value() && !app.markets.contains(selectedRow.value()->keyword.marketCode))
        selectedRow.set(nullptr);
    refreshSourceAbilities(app);
    keepValidTab(app);
    openApp.set(app);
    refreshIdeaSearch();
    refreshMarketRows();
    reloadAppPage();
    loadKeywordHistoryTimed();
}

// ---- Focus and filters ----

void WorkspaceController::resetKeywordFilters()
{
    KeywordFilters cleared;
    cleared.upToRank = m_keywords.filters().upToRank;
    cleared.searchText = m_keywords.filters().searchText;
    m_keywords.setFilters(std::move(cleared));
}

void WorkspaceController::focusKeywords(const QString &label, const QSet<QString> &keys, EKeywordFocus kind)
{
    resetKeywordFilters();
    QSet<QString> markets;
    if (const auto &table = loadedKeywords.value())
        for (const KeywordRow &row : table->rows)
            if (keys.contains(phraseMarketKey(row.keyword.phrase, row.keyword.marketCode)))
                markets.insert(row.keyword.marketCode);
    if (markets.size() == 1)
        selectMarket(*markets.begin());
    else
        showAllMarkets();
    KeywordFilters filters = m_keywords.filters();
    filters.focus = KeywordFocus{m_appId, keys, label, kind};
    m_keywords.setFilters(std::move(filters));
    keywordView.set(EKeywordView::list);
    tab.set(EWorkspaceTab::keywords);
}

// ---- Scope and rivals ----

std::vector<KeywordRow> WorkspaceController::keywordRowsInScope() const
{
    const auto &table = loadedKeywords.value();
    if (!table)
        return {};
    if (allMarkets.value())
        return table->rows;
    return *rowsOfMarket(table.get(), marketCode.value());
}

std::vector<KeywordRow> WorkspaceController::visibleKeywordRows() const
{
    std::vector<KeywordRow> rows = keywordRowsInScope();
    std::erase_if(rows, [](const KeywordRow &row) { return row.keyword.muted; });
    return rows;
}

bool WorkspaceController::isRivalOfOpenApp(const QString &storeId) const
{
    const auto &followed = rivals.value();
    return std::any_of(followed.begin(), followed.end(),
                       [&](const DBRivalItem &rival) { return rival.appId == storeId; });
}

int WorkspaceController::setFirstRivalColumn(int offset)
{
    rivalColumnOffset.set(std::max(0, offset));
    return rivalColumnOffset.value();
}

QStringList WorkspaceController::marketsInScope() const
{
    if (!allMarkets.value())
        return {marketCode.value()};
    return openApp.value() ? openApp.value()->markets : QStringList{};
}

std::optional<QString> WorkspaceController::activeMarketCode() const
{
    if (allMarkets.value())
        return std::nullopt;
    return marketCode.value();
}

// ---- The chat's view ----

void WorkspaceController::publishScreenContext()
{
    if (m_disposed || !m_active || !openApp.value() || !m_services.screenContext)
        return;
    const TrackedApp &app = *openApp.value();
    const EWorkspaceTab shown = tab.value();
    const bool onKeywords = shown == EWorkspaceTab::keywords;
    ScreenContext context;
    context.appId = app.id;
    context.appName = app.name;
    context.store = app.store;
    context.kind = app.kind;
    context.section = enumName(shown);
    if (onKeywords && selectedRow.value())
        context.keyword = phraseMarketKey(selectedRow.value()->keyword.phrase, selectedRow.value()->keyword.marketCode);
    if (onKeywords) {
        const QStringList &picked = m_keywords.pickedRows();
        context.pickedCount = int(picked.size());
        if (const auto &table = loadedKeywords.value()) {
            QHash<QString, const KeywordRow *> byUid;
            for (const KeywordRow &row : table->rows)
                byUid.insert(row.keyword.uid, &row);
            for (qsizetype i = 0; i < picked.size() && i < pickedContextLimit; ++i)
                if (const KeywordRow *row = byUid.value(picked[i]))
                    context.pickedKeywords.append(phraseMarketKey(row->keyword.phrase, row->keyword.marketCode));
        }
    }
    if (shown == EWorkspaceTab::charts)
        context.chart = chartSelection.value();
    const bool followsView = shown == EWorkspaceTab::overview || onKeywords || shown == EWorkspaceTab::charts;
    context.marketCode = followsView ? activeMarketCode() : std::optional<QString>(marketCode.value());
    m_services.screenContext->context().set(std::move(context));
}

// ---- Disposal ----

void WorkspaceController::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_pendingWhenActive.clear();
    m_pendingOrder.clear();
    cancelWait(m_keywordsWait);
    cancelWait(m_historyWait);
    cancelWait(m_pageWait);
    m_keywords.setFocusHolder(nullptr);
    m_registry.dispose();
}

} // namespace quorvel
