#include "app/keywords/table/keyword_workspace.h"

#include "app/keywords/table/keyword_sort_choice.h"
#include "app/keywords/table/keyword_table_builder.h"

#include <QHash>
#include <QTimer>

namespace quorvel {

KeywordWorkspace::KeywordWorkspace(QObject *parent) : QObject(parent) {}

void KeywordWorkspace::setTable(KeywordTable table)
{
    setTable(std::make_shared<const KeywordTable>(std::move(table)));
}

void KeywordWorkspace::setTable(std::shared_ptr<const KeywordTable> table)
{
    retireTable(std::move(table));
    markStale({RowPart::counts, RowPart::days, RowPart::period, RowPart::shown});
}

void KeywordWorkspace::setMarket(std::optional<QString> marketCode)
{
    if (marketCode == m_market)
        return;
    m_market = std::move(marketCode);
    m_shownRowsStale = true;
    markStale({RowPart::counts, RowPart::days, RowPart::shown});
}

void KeywordWorkspace::setFilters(KeywordFilters filters)
{
    if (filters == m_filters)
        return;
    m_filters = std::move(filters);
    m_shownRowsStale = true;
    markStale({RowPart::shown});
}

void KeywordWorkspace::setSearchText(QString text)
{
    if (text == m_filters.searchText)
        return;
    m_filters.searchText = std::move(text);
    m_shownRowsStale = true;
    markStale({RowPart::shown});
}

void KeywordWorkspace::setSort(KeywordSort sort)
{
    if (sort.sortRivalId != m_sort.sortRivalId || sort.periodBaseRanks != m_sort.periodBaseRanks)
        m_groupFactsStale = true;
    m_sort = std::move(sort);
    markStale({RowPart::shown});
}

void KeywordWorkspace::setKeywordSort(KeywordColumn column)
{
    // Moved, not copied: the sort carries every row's start of the period. Another column
    // or direction leaves the rival and the period as they were.
    m_sort = withKeywordSort(std::move(m_sort), column);
    markStale({RowPart::shown});
}

void KeywordWorkspace::setSourceSort(const QString &sourceId, NumberKind kind)
{
    m_sort = withSourceSort(std::move(m_sort), sourceId, kind);
    markStale({RowPart::shown});
}

void KeywordWorkspace::setMapMergeMarkets(bool merged)
{
    if (merged == m_mapMergeMarkets)
        return;
    m_mapMergeMarkets = merged;
    markStale({RowPart::shown});
}

void KeywordWorkspace::setPickedRows(QStringList keys)
{
    if (keys == m_picked)
        return;
    m_picked = std::move(keys);
    if (m_anchor && !m_picked.contains(*m_anchor))
        m_anchor.reset();
    emit pickedRowsChanged();
}

void KeywordWorkspace::setPickAnchor(std::optional<QString> key)
{
    m_anchor = std::move(key);
}

std::vector<KeywordRow> KeywordWorkspace::rowsInScope() const
{
    if (!m_market)
        return m_table->rows;
    std::vector<KeywordRow> rows;
    for (const KeywordRow &row : m_table->rows)
        if (row.keyword.marketCode == *m_market)
            rows.push_back(row);
    return rows;
}

std::optional<QString> KeywordWorkspace::leadingTargetMarket() const
{
    if (m_market)
        return std::nullopt;
    QHash<QString, int> targets;
    for (const KeywordRow &row : m_table->rows)
        if (!row.keyword.muted && row.verdict == EStance::target)
            ++targets[row.keyword.marketCode];
    std::optional<QString> best;
    int bestCount = 0;
    for (const QString &market : m_table->app.markets)
        if (targets.value(market) > bestCount) {
            best = market;
            bestCount = targets.value(market);
        }
    return best;
}

void KeywordWorkspace::retireTable(std::shared_ptr<const KeywordTable> table)
{
    // The groups point into the rows of the table they were made from: it is let go of
    // only once the groups have been made again.
    m_retiredTables.push_back(std::exchange(m_table, std::move(table)));
    ++m_tableGeneration;
    ++m_inputChanges;
    m_shownRowsStale = true;
    m_ties.reset();
}

void KeywordWorkspace::recomputeNow()
{
    recomputeRows();
}

void KeywordWorkspace::markStale(std::set<RowPart> parts)
{
    ++m_inputChanges;
    const bool wasClean = m_stale.empty();
    m_stale.insert(parts.begin(), parts.end());
    if (wasClean)
        QTimer::singleShot(0, this, &KeywordWorkspace::recomputeNextStage);
}

void KeywordWorkspace::recomputeRows()
{
    if (!m_stale.empty())
        recomputeParts(std::exchange(m_stale, {}));
}

void KeywordWorkspace::recomputeNextStage()
{
    if (m_stale.empty())
        return; // done at once meanwhile
    // The parts in their order, each read by the next; the counts go with the days, both cheap.
    std::set<RowPart> stage{*m_stale.begin()};
    if (*stage.begin() == RowPart::counts && m_stale.count(RowPart::days))
        stage.insert(RowPart::days);
    for (const RowPart part : stage)
        m_stale.erase(part);
    recomputeParts(stage);
    if (!m_stale.empty())
        QTimer::singleShot(0, this, &KeywordWorkspace::recomputeNextStage);
}

void KeywordWorkspace::recomputeParts(const std::set<RowPart> &stale)
{
    // The stages read the table's rows in place, and the shown rows and the groups point at them.
    std::vector<const KeywordRow *> scope;
    scope.reserve(m_table->rows.size());
    for (const KeywordRow &row : m_table->rows)
        if (!m_market || row.keyword.marketCode == *m_market)
            scope.push_back(&row);
    if (stale.count(RowPart::counts)) {
        RowCounts counts = countKeywordRows(m_table->rows, m_table->app.markets, scope);
        if (counts != m_counts) {
            m_counts = std::move(counts);
            emit countsChanged();
        }
    }
    if (stale.count(RowPart::days))
        updateHistoryDays(scope);
    if (stale.count(RowPart::period))
        updatePeriodStarts();
    if (stale.count(RowPart::shown)) {
        // The same rows in another order (a sort, say) are not filtered again and keep their
        // groups' phrases: only the order and the groups' sums are made again.
        if (!m_shownRowsStale) {
            if (!m_ties)
                m_ties = keywordRowTiesOf(m_table->rows);
            std::vector<const KeywordRow *> order =
                m_filters.showHidden ? m_shownOrder : orderKeywordRows(m_sort, m_shownOrder, *m_ties);
            std::vector<size_t> groupOfRow;
            reorderShownRows(order, groupOfRow);
            regroupKeywordRows(m_sort, m_shown, groupOfRow, m_groups, !m_groupFactsStale);
            m_shownOrder = std::move(order);
        } else {
            m_shownOrder = shownRowOrder(m_filters, m_sort, scope);
            m_shown = KeywordRowRefs(m_shownOrder);
            std::vector<const KeywordRow *> visible;
            visible.reserve(m_table->rows.size());
            for (const KeywordRow &row : m_table->rows)
                if (!row.keyword.muted)
                    visible.push_back(&row);
            m_groups = groupKeywordRows(m_sort, m_shown, visible);
        }
        m_groupFactsStale = false;
        m_groupOfShown = groupIndexOfRows(m_shown, m_groups);
        m_shownRowsStale = false;
        releaseKeywordTables(std::exchange(m_retiredTables, {}));
        updateNumberColumns();
        // The picks are told after the rows: a listener of either reads the groups, which
        // point into the shown rows, and must find the new ones in place.
        const bool picksPruned = prunePickedRows();
        emit shownRowsChanged();
        if (picksPruned)
            emit pickedRowsChanged();
    }
}

void KeywordWorkspace::reorderShownRows(const std::vector<const KeywordRow *> &order, std::vector<size_t> &groupOfRow)
{
    // Each place's group is the one of the row it shows, found by the row's place in the table.
    std::vector<size_t> shownAt(m_table->rows.size());
    for (size_t i = 0; i < m_shownOrder.size(); ++i)
        shownAt[size_t(m_shownOrder[i] - m_table->rows.data())] = i;
    groupOfRow.clear();
    groupOfRow.reserve(order.size());
    for (const KeywordRow *row : order)
        groupOfRow.push_back(m_groupOfShown[shownAt[size_t(row - m_table->rows.data())]]);
    m_shown = KeywordRowRefs(order);
}

bool KeywordWorkspace::prunePickedRows()
{
    if (m_picked.isEmpty())
        return false;
    QSet<QString> shown;
    for (const KeywordRow &row : m_shown)
        shown.insert(row.keyword.uid);
    QStringList kept;
    for (const QString &key : std::as_const(m_picked))
        if (shown.contains(key))
            kept << key;
    if (kept.size() == m_picked.size())
        return false;
    m_picked = kept;
    if (m_anchor && !m_picked.contains(*m_anchor))
        m_anchor.reset();
    return true;
}

void KeywordWorkspace::applyLoadedKeywords(KeywordTable table)
{
    applyLoadedKeywords(std::make_shared<const KeywordTable>(std::move(table)));
}

void KeywordWorkspace::applyLoadedKeywords(std::shared_ptr<const KeywordTable> table)
{
    retireTable(std::move(table));
    m_knownPhrases.clear();
    for (const KeywordRow &row : m_table->rows)
        m_knownPhrases.insert(row.keyword.phrase);
    setKeywordsLoading(false);
    applyKeywordFocus();
    m_stale.insert({RowPart::counts, RowPart::days, RowPart::period, RowPart::shown});
    recomputeRows();
}

void KeywordWorkspace::setKeywordsLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit keywordsLoadingChanged();
}

void KeywordWorkspace::setFocusHolder(KeywordFocusHolder *holder)
{
    QObject::disconnect(m_focusWatch);
    m_focusHolder = holder;
    m_focusValue = holder ? &holder->focus() : nullptr;
    if (!holder)
        return;
    // Queued: every listener of this change (the shell opening the app, say) sees the
    // focus before the workspace takes it out of the holder.
    m_focusWatch = connect(&holder->focus(), &SharedValueBase::changed, this, &KeywordWorkspace::applyKeywordFocus,
                           Qt::QueuedConnection);
    applyKeywordFocus();
}

bool KeywordWorkspace::focusWaitsFor(const QString &appId) const
{
    if (!m_focusHolder || !m_focusValue || appId.isEmpty())
        return false;
    const std::optional<KeywordFocus> &focus = m_focusHolder->focus().value();
    return focus && focus->appId == appId;
}

void KeywordWorkspace::applyKeywordFocus()
{
    if (m_loading || !focusWaitsFor(m_table->app.id))
        return;
    const std::optional<KeywordFocus> focus = m_focusHolder->focus().value();
    m_focusHolder->focus().set(std::nullopt);
    KeywordFilters filters = m_filters;
    filters.focus = focus;
    setFilters(std::move(filters));
    emit focusApplied(focus->label);
}

void KeywordWorkspace::setNumberColumnContext(std::vector<NumberSourceChoice> entries, NumberLeads leads,
                                              ShownNumbers picks)
{
    m_numberEntries = std::move(entries);
    m_leads = std::move(leads);
    m_numberPicks = std::move(picks);
    markStale({RowPart::shown});
}

void KeywordWorkspace::updateNumberColumns()
{
    // The hidden view and a workspace without an app show no extra columns.
    std::vector<NumberColumnPick> picks;
    if (!m_table->app.id.isEmpty() && !m_filters.showHidden)
        picks = quorvel::numberColumnPicks(m_numberEntries, m_shownOrder, m_leads, m_table->app.store, m_numberPicks);
    if (picks == m_numberColumnPicks)
        return;
    m_numberColumnPicks = std::move(picks);
    m_numberColumns.clear();
    for (const NumberColumnPick &pick : m_numberColumnPicks) {
        if (pick.shown)
            m_numberColumns.push_back(pick.column);
    }
    emit numberColumnsChanged();
}

void KeywordWorkspace::setHistory(std::optional<KeywordHistory> history)
{
    if (history == m_history)
        return;
    m_history = std::move(history);
    markStale({RowPart::days, RowPart::period, RowPart::shown});
}

void KeywordWorkspace::setPeriodDays(int days)
{
    if (days == m_periodDays)
        return;
    m_periodDays = days;
    markStale({RowPart::period, RowPart::shown});
}

void KeywordWorkspace::updateHistoryDays(const std::vector<const KeywordRow *> &scope)
{
    // A flag per day of the span seen so far: the rows share their days, and a tree of
    // them took a node per keyword and day.
    std::vector<bool> seen;
    DayNumber first = 0;
    if (m_history) {
        for (const KeywordRow *row : scope)
            if (const DayPlaces *places = m_history->placesOf(row->keyword.uid))
                places->forEach([&](DayNumber day, std::optional<int>) {
                    if (seen.empty()) {
                        first = day;
                    } else if (day < first) {
                        seen.insert(seen.begin(), size_t(first - day), false);
                        first = day;
                    }
                    const size_t at = size_t(day - first);
                    if (at >= seen.size())
                        seen.resize(at + 1, false);
                    seen[at] = true;
                });
    }
    QStringList sorted;
    for (size_t at = 0; at < seen.size(); ++at)
        if (seen[at])
            sorted << dayKeyOf(first + DayNumber(at));
    if (sorted == m_historyDays)
        return;
    m_historyDays = std::move(sorted);
    emit historyDaysChanged();
}

void KeywordWorkspace::updatePeriodStarts()
{
    // Over every market's rows that are not hidden, as the groups compare across them.
    std::vector<const KeywordRow *> visible;
    visible.reserve(m_table->rows.size());
    for (const KeywordRow &row : m_table->rows)
        if (!row.keyword.muted)
            visible.push_back(&row);
    m_sort.periodBaseRanks =
        m_history ? periodStartRanksOf(*m_history, m_periodDays, visible) : std::map<QString, std::optional<int>>();
    m_groupFactsStale = true;
}

} // namespace quorvel
