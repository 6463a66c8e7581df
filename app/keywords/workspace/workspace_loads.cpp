// The workspace's loads: the keyword table with its coalescing, the records refresh, the
// history, the rivals and the app record, each dropped once the controller is disposed.
#include "app/keywords/workspace/workspace_controller.h"
#include "app/keywords/workspace/workspace_helpers.h"

#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/db/rivals_store.h"
#include "app/core/settings/notice_service.h"
#include "app/keywords/history/keyword_history_services.h"
#include "app/keywords/table/keyword_table_services.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <QCoroTimer>
#include <QHash>
#include <QPointer>

#include <chrono>

#include <algorithm>

namespace quorvel {

using namespace workspace;

namespace {

// The folder, kind and order of the read record are copied onto the open one first, so any
// difference left lies in another field. A record whose order went from 3 to 5 compares equal; one
// that also differs elsewhere does not.
bool sameExceptOrder(const TrackedApp &read, const TrackedApp &open)
{
    return read == open.withFolderId(read.folderId).withKind(read.kind).withOrder(read.order);
}

} // namespace

// The use case lives with the read: the page may go while the table is built.
QCoro::Task<std::shared_ptr<const KeywordTable>>
WorkspaceController::readKeywordTable(std::shared_ptr<KeywordTableUseCase> tables, QString appId)
{
    auto building = tables->buildSharedKeywordTable(std::move(appId));
    co_return co_await building;
}

// ---- Loads ----

void WorkspaceController::applyLoadedKeywords(std::shared_ptr<const KeywordTable> table)
{
    m_keywords.applyLoadedKeywords(table);
    publishLoadedKeywords(std::move(table));
}

// Expects m_keywords to hold the table's rows already. loadedKeywords is set first, so the market
// rows and the idea search are refreshed with the new table in place. A success also clears
// firstLoadError, which ends the offer to try again.
void WorkspaceController::publishLoadedKeywords(std::shared_ptr<const KeywordTable> table)
{
    loadedKeywords.set(std::move(table));
    refreshMarketRows();
    keywordsLoading.set(false);
    firstLoadError.set(std::nullopt);
    refreshIdeaSearch();
}

// The rivals are started without being awaited and run alongside the page's load; the history
// starts once that load has ended, even if it failed.
QCoro::Task<void> WorkspaceController::loadPageOnOpen()
{
    // The history waits for the rows: the reads share one database worker, and the
    // history of a large app takes seconds the rows would wait behind.
    QPointer<WorkspaceController> self(this);
    // Caps the wait for the opening tab: if the load outlasts openingTabWaitMs, the tab counts as
    // settled without it.
    startWaitUnlessPending(m_openingTabWait, openingTabWaitMs, [this] { openingTabSettled.set(true); });
    loadRivalsTimed();
    auto loading = loadPageAndPickTab();
    co_await loading;
    // During a co_await the controller may be destroyed, which empties self, or disposed, which
    // sets m_disposed; so self is tested first and members are reached through it from here on.
    if (self && !self->m_disposed)
        self->loadKeywordHistoryTimed();
}

// A failed read of the rows is told in loadAppKeywordsTimed and comes back here as a normal end;
// the catch is for what is thrown past it.
QCoro::Task<void> WorkspaceController::loadPageAndPickTab()
{
    QPointer<WorkspaceController> self(this);
    try {
        auto loading = reloadAppPage();
        co_await loading;
    } catch (const std::exception &error) {
        if (self && !self->m_disposed) {
            if (self->m_services.notices)
                self->m_services.notices->showErrorNotice(errorText(error));
            self->settleOpeningTab();
        }
        co_return;
    }
    if (!self || self->m_disposed)
        co_return;
    // A null table, as after a failed first read, leaves the tab alone; a table with no rows opens
    // the keywords tab unless a tab was picked. The tab is set before it is declared settled, so
    // it does not change right after.
    const auto &table = self->loadedKeywords.value();
    if (table && table->rows.empty() && !self->m_tabPicked)
        self->tab.set(EWorkspaceTab::keywords);
    self->settleOpeningTab();
}

void WorkspaceController::settleOpeningTab()
{
    cancelWait(m_openingTabWait);
    openingTabSettled.set(true);
}

// One load runs at a time. Calls that arrive meanwhile set again and return at once, without
// waiting for the rows; three such calls cause one more pass, not three.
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
        // Cleared before the load, not after, so that a request made during it survives to the
        // loop's test.
        self->m_keywordsLoad.again = false;
        try {
            auto loading = self->loadAppKeywordsTimed();
            co_await loading;
        } catch (...) {
            // Without this reset every later call would take the load for a running one and only
            // set again.
            if (self)
                self->m_keywordsLoad.running = false;
            throw;
        }
        if (!self)
            co_return;
    } while (self->m_keywordsLoad.again && !self->m_disposed);
    self->m_keywordsLoad.running = false;
    // A records refresh asked for during the load was put off until here. It has to follow running
    // = false, or refreshKeywordRecords would put itself off again.
    if (self->m_recordsRefreshPending && !self->m_disposed) {
        self->m_recordsRefreshPending = false;
        auto refreshing = self->refreshKeywordRecords();
        co_await refreshing;
    }
}

// Reads the table, orders it in slices and publishes it. A failed read is handled here and not
// rethrown, so the loop in reloadAppPage goes on to a pass asked for meanwhile.
QCoro::Task<void> WorkspaceController::loadAppKeywordsTimed()
{
    QPointer<WorkspaceController> self(this);
    if (!m_services.tables)
        co_return;
    QElapsedTimer watch;
    watch.start();
    std::shared_ptr<const KeywordTable> loaded;
    try {
        // The opening's read, when it is still unused, is this load's.
        QCoro::Task<std::shared_ptr<const KeywordTable>> building =
            m_openingRead ? std::move(*m_openingRead) : readKeywordTable(m_services.tables, m_appId);
        // Dropped before the co_await, so a failed opening read is not taken up again and the next
        // load starts its own.
        m_openingRead.reset();
        loaded = co_await building;
    } catch (const std::exception &error) {
        if (!self || self->m_disposed)
            co_return;
        // The rows shown stay; before any were shown the page offers to try again.
        const QString text = errorText(error);
        self->keywordsLoading.set(false);
        self->m_keywords.setKeywordsLoading(false);
        if (!self->loadedKeywords.value())
            self->firstLoadError.set(text);
        self->m_toldReadFailure = text;
        if (self->m_services.notices)
            self->m_services.notices->showErrorNotice(text);
        co_return;
    }
    if (!self || self->m_disposed)
        co_return;
    const QString readTime = elapsedText(watch);
    QElapsedTimer applying;
    applying.start();
    // Counted now, because loaded is moved away before the timing line is written.
    const qsizetype rows = qsizetype(loaded->rows.size());
    // Slices of the work in turns of their own, then the page takes the rows in another:
    // ordering and grouping a large table and building the page each take tens of ms, and
    // the timers and paints waiting run between them.
    auto ordering = self->m_keywords.applyLoadedKeywordsInSlices(loaded);
    co_await ordering;
    if (!self || self->m_disposed)
        co_return;
    const QString orderingTime = elapsedText(applying);
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self || self->m_disposed)
        co_return;
    applying.restart();
    self->tellUnreadableReadings(loaded->unreadable);
    self->publishLoadedKeywords(std::move(loaded));
    QString line = QString::number(rows) + QStringLiteral(" keywords: read ") + readTime + QStringLiteral(" · apply ") +
        orderingTime + QStringLiteral(" + ") + elapsedText(applying);
    if (!self->m_openingShown) {
        self->m_openingShown = true;
        line += QStringLiteral(" · shown ") + elapsedText(self->m_openingStopwatch) + QStringLiteral(" after opening");
    }
    self->logTiming(line);
    self->requestMissingMeanings();
}

// Each unreadable reading is told once in the controller's life, and all new ones share a single
// notice. The fresh list points into readings, so it must not outlive this call.
void WorkspaceController::tellUnreadableReadings(const std::vector<UnreadReading> &readings)
{
    std::vector<const UnreadReading *> fresh;
    for (const UnreadReading &reading : readings) {
        // The null character keeps the parts apart: phrase "ab" with market "c" gives another key
        // than "a" with "bc".
        const QString key = reading.phrase + QChar(0) + reading.marketCode + QChar(0) + reading.day;
        if (!m_toldUnreadable.contains(key)) {
            m_toldUnreadable.insert(key);
            fresh.push_back(&reading);
        }
    }
    if (fresh.empty() || !m_services.notices)
        return;
    const auto &keywords = texts::currentTranslations().keywords();
    const UnreadReading &first = *fresh.front();
    const int more = int(fresh.size()) - 1;
    m_services.notices->showErrorNotice(
        more == 0 ? keywords.unreadableReading({.phrase = first.phrase, .day = first.day})
                  : keywords.unreadableReadings({.count = more, .phrase = first.phrase, .day = first.day}));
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

// Works only while firstLoadError is set. Clearing it before the load starts makes a second press
// during the load do nothing.
void WorkspaceController::retryFirstLoad()
{
    if (m_disposed || !firstLoadError.value())
        return;
    firstLoadError.set(std::nullopt);
    keywordsLoading.set(true);
    loadPageAndPickTab();
}

// Puts freshly read records into the shown rows without building the table again, and turns to a
// full reload when a shown phrase went or changed.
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
    // If another table was published during the read, these records are dropped: the copy below is
    // made from the old table and would overwrite the newer one.
    if (!self || self->m_disposed || self->loadedKeywords.value() != table)
        co_return;
    QHash<QString, DBKeywordItem> byUid;
    for (const TrackedKeyword &record : records)
        byUid.insert(record.uid, trackedKeywordToRow(record));
    // The shown table is shared and const, so the changes go into a copy, which is dropped if no
    // record differs.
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
    std::shared_ptr<const KeywordTable> shared = std::move(refreshed);
    self->m_keywords.setTable(shared);
    self->loadedKeywords.set(std::move(shared));
    self->refreshMarketRows();
    self->refreshIdeaSearch();
}

// Merges overlapping calls as reloadAppPage does, but tells a failed read inside the loop, so a
// pass asked for meanwhile still runs.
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
            // An app without a store id reads nothing and gets an empty history.
            if (self->openApp.value()->storeId) {
                // The use case lives with this frame: the page may go while it reads.
                const std::shared_ptr<KeywordHistoryUseCase> reader = self->m_services.history;
                auto reading = reader->read(self->m_appId);
                history = co_await reading;
            }
            if (!self)
                co_return;
            if (self->m_disposed) {
                self->m_historyLoad.running = false;
                co_return;
            }
            const std::size_t keywords = history.ranks().size();
            // After a success the same failure counts as new and is told again.
            self->m_toldReadFailure.reset();
            self->keywordHistory.set(std::move(history));
            self->logTiming(QStringLiteral("history of ") + QString::number(keywords) + QStringLiteral(" keywords: ") +
                            elapsedText(watch));
        } catch (const std::exception &error) {
            // The history shown stays and the next change reads it again; the failure is
            // told once, not at each read that meets it again (nor after the rows' read
            // told the same).
            if (!self)
                co_return;
            const QString text = errorText(error);
            if (!self->m_disposed && self->m_toldReadFailure != text) {
                self->m_toldReadFailure = text;
                if (self->m_services.notices)
                    self->m_services.notices->showErrorNotice(text);
            }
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

// m_allRivals keeps the ignored rivals, rivals shows the rest. The copy is made before the move
// empties the list, and m_allRivals is set first so that whoever reacts to rivals finds both in
// step.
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

// A change of folder, kind or order touches neither rows nor history, so the record alone is
// replaced.
void WorkspaceController::onAppChange(const TrackedApp &app, bool orderOnly)
{
    if (orderOnly)
        openApp.set(app);
    else
        applyAppChange(app);
}

// Fits the market, the selection, the tab and the view to the new record before openApp is set, so
// that whoever reacts to openApp finds them valid.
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
    keepValidKeywordView(app);
    openApp.set(app);
    refreshIdeaSearch();
    refreshMarketRows();
    // Both loads start after openApp is set because they test it, and the history takes its store
    // id from it. They are not awaited; if one is already running, it makes another pass.
    reloadAppPage();
    loadKeywordHistoryTimed();
}

} // namespace quorvel
