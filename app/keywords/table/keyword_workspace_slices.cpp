// A loaded table taken in over several turns of the event loop: each slice of the work is
// a few ms of a large table's, so timers and paints run between them. What the slices make
// is kept aside; the workspace shows the table it had until the last slice takes all in.
#include "app/keywords/table/keyword_workspace.h"

#include "app/keywords/table/keyword_table_builder.h"

#include <QCoroTimer>

#include <chrono>

namespace quorvel {

namespace {

// The rows of the market in scope (every market for none).
std::vector<const KeywordRow *> rowsOfMarket(const std::vector<KeywordRow> &rows, const std::optional<QString> &market)
{
    std::vector<const KeywordRow *> scope;
    scope.reserve(rows.size());
    for (const KeywordRow &row : rows)
        if (!market || row.keyword.marketCode == *market)
            scope.push_back(&row);
    return scope;
}

// The rows of every market that are not hidden.
std::vector<const KeywordRow *> visibleRows(const std::vector<KeywordRow> &rows)
{
    std::vector<const KeywordRow *> visible;
    visible.reserve(rows.size());
    for (const KeywordRow &row : rows)
        if (!row.keyword.muted)
            visible.push_back(&row);
    return visible;
}

} // namespace

QCoro::Task<void> KeywordWorkspace::applyLoadedKeywordsInSlices(std::shared_ptr<const KeywordTable> loaded)
{
    QPointer<KeywordWorkspace> self(this);
    // A waiting focus becomes a filter as the table comes in: the one-turn apply does that.
    if (!loaded || focusWaitsFor(loaded->app.id)) {
        if (loaded)
            applyLoadedKeywords(std::move(loaded));
        co_return;
    }
    const quint64 inputs = m_inputChanges;
    // Between slices: false once the workspace went or anything the parts read changed.
    const auto nextTurn = [&]() -> QCoro::Task<bool> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return self && self->m_inputChanges == inputs;
    };

    // Shared with the loaded table, not copied: the page holds that one already.
    const std::shared_ptr<const KeywordTable> table = std::move(loaded);
    QSet<QString> phrases;
    phrases.reserve(qsizetype(table->rows.size()));
    for (const KeywordRow &row : table->rows)
        phrases.insert(row.keyword.phrase);
    bool same = co_await nextTurn();
    if (!self)
        co_return;
    if (!same) {
        self->applyLoadedKeywords(table);
        co_return;
    }

    // The pointers into the table's rows stay valid: the workspace takes in the same table.
    std::vector<const KeywordRow *> scope = rowsOfMarket(table->rows, m_market);
    RowCounts counts = countKeywordRows(table->rows, table->app.markets, scope);
    same = co_await nextTurn();
    if (!self)
        co_return;
    if (!same) {
        self->applyLoadedKeywords(table);
        co_return;
    }

    const std::vector<const KeywordRow *> visible = visibleRows(table->rows);
    KeywordSort sort = m_sort;
    sort.periodBaseRanks =
        m_history ? periodStartRanksOf(*m_history, m_periodDays, visible) : std::map<QString, std::optional<int>>();
    std::vector<const KeywordRow *> order = shownRowOrder(m_filters, sort, scope);
    KeywordRowRefs shown(order);
    same = co_await nextTurn();
    if (!self)
        co_return;
    if (!same) {
        self->applyLoadedKeywords(table);
        co_return;
    }

    std::vector<KeywordGroup> groups = groupKeywordRows(sort, shown, visible);
    std::vector<size_t> groupOfShown = groupIndexOfRows(shown, groups);
    same = co_await nextTurn();
    if (!self)
        co_return;
    if (!same) {
        self->applyLoadedKeywords(table);
        co_return;
    }

    // Everything at once, told in the order the one-turn apply tells it.
    retireTable(table);
    m_knownPhrases = std::move(phrases);
    setKeywordsLoading(false);
    m_stale.clear();
    if (counts != m_counts) {
        m_counts = std::move(counts);
        emit countsChanged();
    }
    updateHistoryDays(scope);
    m_sort.periodBaseRanks = std::move(sort.periodBaseRanks);
    m_shownOrder = std::move(order);
    m_shown = std::move(shown);
    m_groups = std::move(groups);
    m_groupOfShown = std::move(groupOfShown);
    m_groupFactsStale = false;
    m_shownRowsStale = false;
    releaseKeywordTables(std::exchange(m_retiredTables, {}));
    updateNumberColumns();
    const bool picksPruned = prunePickedRows();
    emit shownRowsChanged();
    if (picksPruned)
        emit pickedRowsChanged();
}

} // namespace quorvel
