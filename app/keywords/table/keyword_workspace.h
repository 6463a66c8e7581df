#pragma once

#include "app/keywords/table/keyword_filters.h"
#include "app/keywords/table/keyword_groups.h"
#include "app/keywords/table/keyword_table.h"

#include <QObject>

#include <set>

namespace quorvel {

// The keyword values of the open app that every view of its rows shares: the
// table, the market in scope, the filters, the order, the grouping and the picks.
// Changes mark derived parts stale; they are worked out again once per turn of
// the event loop, however many changes the turn made.
class KeywordWorkspace : public QObject
{
    Q_OBJECT
public:
    enum class RowPart { counts, shown };

    explicit KeywordWorkspace(QObject *parent = nullptr);

    void setTable(KeywordTable table);
    void setMarket(std::optional<QString> marketCode); // none: every market of the app
    void setFilters(KeywordFilters filters);
    void setSearchText(QString text);
    void setSort(KeywordSort sort);
    // A press on a column's header, or on a source's number column.
    void setKeywordSort(KeywordColumn column);
    void setSourceSort(const QString &sourceId, NumberKind kind);
    void setMapMergeMarkets(bool merged); // group the rows of a phrase across markets
    void setPickedRows(QStringList keys);
    void setPickAnchor(std::optional<QString> key);

    const KeywordTable &table() const { return m_table; }
    const std::optional<QString> &market() const { return m_market; }
    const KeywordFilters &filters() const { return m_filters; }
    const KeywordSort &sort() const { return m_sort; }
    bool mapMergeMarkets() const { return m_mapMergeMarkets; }
    const QStringList &pickedRows() const { return m_picked; }
    const std::optional<QString> &pickAnchor() const { return m_anchor; }

    const std::vector<KeywordRow> &shownRows() const { return m_shown; }
    const std::vector<KeywordGroup> &groups() const { return m_groups; }
    const RowCounts &counts() const { return m_counts; }

    // The rows of the market in scope (all markets when none is chosen).
    std::vector<KeywordRow> rowsInScope() const;
    // Works out the stale parts now instead of at the end of the turn.
    void recomputeNow();

signals:
    void shownRowsChanged();
    void countsChanged();
    void pickedRowsChanged();

private:
    void markStale(std::set<RowPart> parts);
    void recomputeRows();
    void prunePickedRows();

    KeywordTable m_table;
    std::optional<QString> m_market;
    KeywordFilters m_filters;
    KeywordSort m_sort;
    bool m_mapMergeMarkets = true;
    QStringList m_picked;
    std::optional<QString> m_anchor;

    std::set<RowPart> m_stale;
    std::vector<KeywordRow> m_shown;
    std::vector<KeywordGroup> m_groups;
    RowCounts m_counts;
};

} // namespace quorvel
