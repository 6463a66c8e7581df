#include "app/keywords/table/keyword_workspace.h"

#include "app/keywords/table/keyword_sort_choice.h"
#include "app/keywords/table/keyword_table_builder.h"

#include <QHash>
#include <QTimer>

namespace quorvel {

KeywordWorkspace::KeywordWorkspace(QObject *parent) : QObject(parent) {}

void KeywordWorkspace::setTable(KeywordTable table)
{
    std::list<KeywordTable> old;
    old.push_back(std::exchange(m_table, std::move(table)));
    releaseKeywordTables(std::move(old));
    markStale({RowPart::counts, RowPart::shown});
}

void KeywordWorkspace::setMarket(std::optional<QString> marketCode)
{
    if (marketCode == m_market)
        return;
    m_market = std::move(marketCode);
    markStale({RowPart::counts, RowPart::shown});
}

void KeywordWorkspace::setFilters(KeywordFilters filters)
{
    if (filters == m_filters)
        return;
    m_filters = std::move(filters);
    markStale({RowPart::shown});
}

void KeywordWorkspace::setSearchText(QString text)
{
    if (text == m_filters.searchText)
        return;
    m_filters.searchText = std::move(text);
    markStale({RowPart::shown});
}

void KeywordWorkspace::setSort(KeywordSort sort)
{
    m_sort = std::move(sort);
    markStale({RowPart::shown});
}

void KeywordWorkspace::setKeywordSort(KeywordColumn column)
{
    setSort(withKeywordSort(m_sort, column));
}

void KeywordWorkspace::setSourceSort(const QString &sourceId, NumberKind kind)
{
    setSort(withSourceSort(m_sort, sourceId, kind));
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
        return m_table.rows;
    std::vector<KeywordRow> rows;
    for (const KeywordRow &row : m_table.rows)
        if (row.keyword.marketCode == *m_market)
            rows.push_back(row);
    return rows;
}

std::optional<QString> KeywordWorkspace::leadingTargetMarket() const
{
    if (m_market)
        return std::nullopt;
    QHash<QString, int> targets;
    for (const KeywordRow &row : m_table.rows)
        if (!row.keyword.muted && row.verdict == EStance::target)
            ++targets[row.keyword.marketCode];
    std::optional<QString> best;
    int bestCount = 0;
    for (const QString &market : m_table.app.markets)
        if (targets.value(market) > bestCount) {
            best = market;
            bestCount = targets.value(market);
        }
    return best;
}

void KeywordWorkspace::recomputeNow()
{
    recomputeRows();
}

void KeywordWorkspace::markStale(std::set<RowPart> parts)
{
    const bool wasClean = m_stale.empty();
    m_stale.insert(parts.begin(), parts.end());
    if (wasClean)
        QTimer::singleShot(0, this, &KeywordWorkspace::recomputeRows);
}

void KeywordWorkspace::recomputeRows()
{
    if (m_stale.empty())
        return;
    const std::set<RowPart> stale = std::exchange(m_stale, {});
    // The stages read the table's rows in place; only the shown rows and the groups copy them.
    std::vector<const KeywordRow *> scope;
    scope.reserve(m_table.rows.size());
    for (const KeywordRow &row : m_table.rows)
        if (!m_market || row.keyword.marketCode == *m_market)
            scope.push_back(&row);
    if (stale.count(RowPart::counts)) {
        RowCounts counts = countKeywordRows(m_table.rows, m_table.app.markets, scope);
        if (counts != m_counts) {
            m_counts = std::move(counts);
            emit countsChanged();
        }
    }
    if (stale.count(RowPart::shown)) {
        const std::vector<const KeywordRow *> order = shownRowOrder(m_filters, m_sort, scope);
        std::vector<KeywordRow> shown;
        shown.reserve(order.size());
        for (const KeywordRow *row : order)
            shown.push_back(*row);
        m_shown = std::move(shown);
        std::vector<const KeywordRow *> visible;
        visible.reserve(m_table.rows.size());
        for (const KeywordRow &row : m_table.rows)
            if (!row.keyword.muted)
                visible.push_back(&row);
        m_groups = groupKeywordRows(m_sort, m_shown, visible);
        prunePickedRows();
        emit shownRowsChanged();
    }
}

void KeywordWorkspace::prunePickedRows()
{
    if (m_picked.isEmpty())
        return;
    QSet<QString> shown;
    for (const KeywordRow &row : m_shown)
        shown.insert(row.keyword.uid);
    QStringList kept;
    for (const QString &key : std::as_const(m_picked))
        if (shown.contains(key))
            kept << key;
    if (kept.size() == m_picked.size())
        return;
    m_picked = kept;
    if (m_anchor && !m_picked.contains(*m_anchor))
        m_anchor.reset();
    emit pickedRowsChanged();
}

} // namespace quorvel
