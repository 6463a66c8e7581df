// What the workspace covers and where the user is in it: the market, the selected row
// and its numbers, the keyword focus, the rows and rivals in scope, and the chat's view.
#include "app/keywords/workspace/workspace_controller.h"
#include "app/keywords/workspace/workspace_helpers.h"

#include "app/core/db/keyword_stores.h"
#include "app/core/services/core_holders.h"
#include "app/core/settings/notice_service.h"

#include <QHash>
#include <QPointer>

#include <algorithm>

namespace quorvel {

using namespace workspace;

// ---- Markets and rows ----

void WorkspaceController::selectMarket(const QString &code)
{
    // Outside the all-markets view, choosing the market already held changes nothing, so the rows
    // and the selection are not touched.
    if (code == marketCode.value() && !allMarkets.value())
        return;
    allMarkets.set(false);
    // Coming back from the all-markets view to the same market ends here: marketRows was never
    // swapped out by that view and still fits the code.
    if (code == marketCode.value())
        return;
    // Set before refreshMarketRows, which reads the code to pick its rows.
    marketCode.set(code);
    // A selected row of another market cannot stay; a row of the new market is kept and renewed by
    // the refresh below.
    if (selectedRow.value() && selectedRow.value()->keyword.marketCode != code)
        selectedRow.set(nullptr);
    refreshMarketRows();
}

void WorkspaceController::setAllMarkets(bool on)
{
    // Switching off goes back to marketCode, which showAllMarkets leaves alone, so the user
    // returns to the market shown before.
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
    // Rebuilds the rows of the current market and carries the selection over by uid, since the old
    // row object belongs to the earlier table. The result is dereferenced below without a check,
    // so rowsOfMarket has to give a row list whenever a row is selected.
    marketRows.set(rowsOfMarket(loadedKeywords.value(), marketCode.value()));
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
    // The selection is replaced even when its history need not be read, so that its other fields
    // are those of the new table.
    selectedRow.set(std::make_shared<const KeywordRow>(*found));
    // The history is read again only when the row's day, phrase or reading time moved. The numbers
    // already shown are not cleared first, so they stay until the new ones arrive.
    if (found->day() != previous->day() || found->keyword.phrase != previous->keyword.phrase ||
        found->takenAt() != previous->takenAt())
        loadRowHistory(*found);
}

void WorkspaceController::selectRow(const std::optional<QString> &rowKey)
{
    const auto &table = loadedKeywords.value();
    if (!rowKey || !table) {
        selectedRow.set(nullptr);
        return;
    }
    // Searches the whole table, not just marketRows, so a row can be picked from the all-markets
    // view or sent here by another tab.
    const auto found = std::find_if(table->rows.begin(), table->rows.end(),
                                    [&](const KeywordRow &row) { return row.keyword.uid == *rowKey; });
    if (found == table->rows.end()) {
        selectedRow.set(nullptr);
        return;
    }
    // A row of another market brings its market along; the all-markets view stays as it is.
    if (found->keyword.marketCode != marketCode.value()) {
        // Set directly and not through selectMarket, which would leave the all-markets view.
        marketCode.set(found->keyword.marketCode);
        marketRows.set(rowsOfMarket(table, marketCode.value()));
    }
    selectedRow.set(std::make_shared<const KeywordRow>(*found));
    // An empty optional means not read yet, while an empty list means read with nothing in it.
    // Clearing it here keeps the former keyword's numbers from showing under the new one, and lets
    // loadRowHistory mark a failure.
    selectedNumbers.set(std::nullopt);
    selectedNumbersFailed.set(false);
    loadRowHistory(*found);
}

QCoro::Task<std::vector<KeywordHistoryDay>> WorkspaceController::readHistoryOf(KeywordRow row)
{
    // Gives the history to the caller and leaves the selection alone, unlike loadRowHistory. A row
    // without a day gives an empty list before the reader is looked for; a missing reader or app
    // is thrown to whoever awaits the task.
    if (!row.day())
        co_return std::vector<KeywordHistoryDay>{};
    if (!m_services.rowHistory || m_disposed || !openApp.value())
        throw std::runtime_error("no history reader");
    // A market without an entry in the table's scales, or no table at all, reads with a scale of
    // 1.0. It is looked up before the row is moved into the call.
    double scale = 1.0;
    if (const std::shared_ptr<const KeywordTable> &table = loadedKeywords.value())
        if (const auto found = table->marketScales.find(row.keyword.marketCode); found != table->marketScales.end())
            scale = found->second;
    auto reading = m_services.rowHistory(*openApp.value(), std::move(row), scale);
    co_return co_await reading;
}

QCoro::Task<void> WorkspaceController::loadRowHistory(KeywordRow row)
{
    // Never searched: nothing to read.
    if (!row.day()) {
        selectedNumbers.set(std::vector<KeywordHistoryDay>{});
        selectedNumbersFailed.set(false);
        co_return;
    }
    // Nothing can be read here, so the numbers and the failure mark stay as they are.
    if (!m_services.rowHistory || m_disposed || !openApp.value())
        co_return;
    // The controller may be destroyed while the reading waits; the pointer then turns null. After
    // the wait, members are reached through it and only once it has been checked.
    QPointer<WorkspaceController> self(this);
    // Copied because the row itself is moved into the reader below.
    const QString uid = row.keyword.uid;
    // Dereferences self, so it may be called only after the null check.
    const auto stillSelected = [&] {
        const std::shared_ptr<const KeywordRow> &now = self->selectedRow.value();
        return now && now->keyword.uid == uid;
    };
    double scale = 1.0;
    if (const std::shared_ptr<const KeywordTable> &table = loadedKeywords.value())
        if (const auto found = table->marketScales.find(row.keyword.marketCode); found != table->marketScales.end())
            scale = found->second;
    try {
        auto reading = m_services.rowHistory(*openApp.value(), std::move(row), scale);
        std::vector<KeywordHistoryDay> history = co_await reading;
        if (!self || self->m_disposed)
            co_return;
        // Readings can end out of order: with A selected and then B, A's late answer must not
        // replace B's numbers.
        if (!stillSelected()) {
            self->logTiming(QStringLiteral("history of ") + uid +
                            QStringLiteral(" dropped: another keyword is selected"));
            co_return;
        }
        self->selectedNumbers.set(std::move(history));
        self->selectedNumbersFailed.set(false);
    } catch (const std::exception &error) {
        if (!self || self->m_disposed)
            co_return;
        // The notice is shown even when another keyword has been selected meanwhile; only the
        // failure mark depends on the selection.
        if (self->m_services.notices)
            self->m_services.notices->showErrorNotice(errorText(error));
        // A failed repeat reading keeps the numbers already shown; the mark is set only when there
        // are none.
        if (stillSelected() && !self->selectedNumbers.value())
            self->selectedNumbersFailed.set(true);
    }
}

// ---- Focus and filters ----

void WorkspaceController::resetKeywordFilters()
{
    // Starts from default filters and carries over just the rank limit and the search text, so a
    // keyword focus is dropped too.
    KeywordFilters cleared;
    cleared.upToRank = m_keywords.filters().upToRank;
    cleared.searchText = m_keywords.filters().searchText;
    m_keywords.setFilters(std::move(cleared));
}

void WorkspaceController::focusKeywords(const QString &label, const QSet<QString> &keys, EKeywordFocus kind)
{
    resetKeywordFilters();
    QSet<QString> markets;
    // Collects the markets in which the loaded table really has the keys. Rows in one market only
    // select that market; rows in two, or no match at all, lead to the all-markets view.
    if (const auto &table = loadedKeywords.value())
        for (const KeywordRow &row : table->rows)
            if (keys.contains(phraseMarketKey(row.keyword.phrase, row.keyword.marketCode)))
                markets.insert(row.keyword.marketCode);
    if (markets.size() == 1)
        selectMarket(*markets.begin());
    else
        showAllMarkets();
    // Taken after the reset, so the focus is added to the kept search and rank limit and not to
    // the earlier filters.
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
    return *rowsOfMarket(table, marketCode.value());
}

std::vector<KeywordRow> WorkspaceController::visibleKeywordRows() const
{
    std::vector<KeywordRow> rows = keywordRowsInScope();
    // Works on the copy made by keywordRowsInScope; the loaded table keeps its muted rows.
    std::erase_if(rows, [](const KeywordRow &row) { return row.keyword.muted; });
    return rows;
}

std::vector<KeywordStanding> WorkspaceController::rivalsByStanding() const
{
    // The rows are fetched once, so every rival is measured against the same set.
    const std::vector<KeywordRow> rows = visibleKeywordRows();
    std::vector<KeywordStanding> standings;
    for (const DBRivalItem &rival : rivals.value())
        standings.push_back(rankStanding(rival, rows));
    // Highest score first, and stable: scores of 3, 5 and 3 give 5, then the two 3s in the order
    // of the rivals list.
    std::stable_sort(standings.begin(), standings.end(),
                     [](const KeywordStanding &a, const KeywordStanding &b) { return a.score > b.score; });
    return standings;
}

bool WorkspaceController::isRivalOfOpenApp(const QString &storeId) const
{
    const auto &followed = rivals.value();
    return std::any_of(followed.begin(), followed.end(),
                       [&](const DBRivalItem &rival) { return rival.appId == storeId; });
}

int WorkspaceController::setFirstRivalColumn(int offset)
{
    // An offset below 0 becomes 0, and the caller gets back the value that was kept; there is no
    // upper bound here.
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
    // No value stands for all markets, so callers must not read it as a market that is not known.
    if (allMarkets.value())
        return std::nullopt;
    return marketCode.value();
}

// ---- The chat's view ----

void WorkspaceController::publishScreenContext()
{
    // Only the active workspace with an open app may publish, so one in the background does not
    // overwrite the chat's view.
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
        // Counts every pick, even those past the limit or without a row in the table, so it can be
        // larger than the list of keywords below.
        context.pickedCount = int(picked.size());
        if (const auto &table = loadedKeywords.value()) {
            // The pointers lead into the loaded table, so the index is used only within this
            // block.
            QHash<QString, const KeywordRow *> byUid;
            for (const KeywordRow &row : table->rows)
                byUid.insert(row.keyword.uid, &row);
            // The limit applies to positions in the pick list: a pick whose row is gone is skipped
            // but still uses up its place.
            for (qsizetype i = 0; i < picked.size() && i < pickedContextLimit; ++i)
                if (const KeywordRow *row = byUid.value(picked[i]))
                    context.pickedKeywords.append(phraseMarketKey(row->keyword.phrase, row->keyword.marketCode));
        }
    }
    if (shown == EWorkspaceTab::charts)
        context.chart = chartSelection.value();
    // These tabs follow the all-markets view and then publish no market. The other tabs always
    // publish the stored market code.
    const bool followsView = shown == EWorkspaceTab::overview || onKeywords || shown == EWorkspaceTab::charts;
    context.marketCode = followsView ? activeMarketCode() : std::optional<QString>(marketCode.value());
    m_services.screenContext->context().set(std::move(context));
}

} // namespace quorvel
