#pragma once

#include "app/core/services/core_holders.h"
#include "app/keywords/history/keyword_history_report.h"
#include "app/keywords/numbers/extra_number_columns.h"
#include "app/keywords/table/keyword_filters.h"
#include "app/keywords/table/keyword_groups.h"
#include "app/keywords/table/keyword_table.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <list>
#include <memory>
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
    enum class RowPart { counts, days, period, shown };

    explicit KeywordWorkspace(QObject *parent = nullptr);

    void setTable(KeywordTable table);
    // The same table another holder keeps (the loaded table the page publishes): shared, not
    // copied.
    void setTable(std::shared_ptr<const KeywordTable> table);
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

    const KeywordTable &table() const { return *m_table; }
    // Grows with every table taken in: a reader tells a new table from the one it read.
    quint64 tableGeneration() const { return m_tableGeneration; }
    const std::optional<QString> &market() const { return m_market; }
    const KeywordFilters &filters() const { return m_filters; }
    const KeywordSort &sort() const { return m_sort; }
    bool mapMergeMarkets() const { return m_mapMergeMarkets; }
    const QStringList &pickedRows() const { return m_picked; }
    const std::optional<QString> &pickAnchor() const { return m_anchor; }

    // The app's table as loaded: its rows, phrases and a waiting focus taken in, every
    // derived part worked out at once.
    void applyLoadedKeywords(KeywordTable table);
    void applyLoadedKeywords(std::shared_ptr<const KeywordTable> table);
    // The same over several turns of the event loop, a slice of the work in each, so that
    // no turn holds the loop long: the parts are worked out aside and taken in together in
    // the last turn. A change made meanwhile has them worked out again at once.
    QCoro::Task<void> applyLoadedKeywordsInSlices(std::shared_ptr<const KeywordTable> table);
    // Set when an app is opened, until its table is applied.
    void setKeywordsLoading(bool loading);
    bool keywordsLoading() const { return m_loading; }
    const QSet<QString> &knownPhrases() const { return m_knownPhrases; }
    // The shared focus that notices and links leave for the workspace; a focus for the
    // loaded app becomes the focus filter and leaves the holder.
    void setFocusHolder(KeywordFocusHolder *holder);
    // The sources to choose from and the settings' main sources and column picks, for
    // the extra number columns of the shown rows.
    void setNumberColumnContext(std::vector<NumberSourceChoice> entries, NumberLeads leads, ShownNumbers picks);
    // The app's keyword history (none until read) and the days of the period whose
    // start the period column and sort compare with.
    void setHistory(std::optional<KeywordHistory> history);
    void setPeriodDays(int days);
    int periodDays() const { return m_periodDays; }
    // The days the history holds for the rows in scope, oldest first.
    const QStringList &historyDays() const { return m_historyDays; }

    // The extra columns the table shows, and every one the user may show or hide.
    const std::vector<ExtraNumberColumn> &numberColumns() const { return m_numberColumns; }
    const std::vector<NumberColumnPick> &numberColumnPicks() const { return m_numberColumnPicks; }

    // The table's rows that show, in their order: valid until the next recompute.
    const KeywordRowRefs &shownRows() const { return m_shown; }
    // The groups point into the table's rows: valid until the next recompute.
    const std::vector<KeywordGroup> &groups() const { return m_groups; }
    const RowCounts &counts() const { return m_counts; }

    // The rows of the market in scope (all markets when none is chosen).
    std::vector<KeywordRow> rowsInScope() const;
    // The market in scope with the most visible target keywords, while every
    // market is shown; the first such market on a tie.
    std::optional<QString> leadingTargetMarket() const;
    // Works out the stale parts now instead of at the end of the turn.
    void recomputeNow();

signals:
    void shownRowsChanged();
    void countsChanged();
    void pickedRowsChanged();
    void keywordsLoadingChanged();
    void numberColumnsChanged();
    void historyDaysChanged();
    // A focus became the filter: the page shows the keywords with the focus's label.
    void focusApplied(const QString &label);

private:
    void markStale(std::set<RowPart> parts);
    void retireTable(std::shared_ptr<const KeywordTable> table);
    // Every stale part at once.
    void recomputeRows();
    // The next stale stage only, the others in later turns of the event loop: the history's
    // days and period starts and the shown rows each take tens of ms over a large table.
    void recomputeNextStage();
    void recomputeParts(const std::set<RowPart> &stale);
    // The shown rows put in another order in place, and each one's group.
    void reorderShownRows(const std::vector<const KeywordRow *> &order, std::vector<size_t> &groupOfRow);
    // Drops the picks that are no longer shown; true when any went.
    bool prunePickedRows();
    void applyKeywordFocus();
    void updateNumberColumns();
    void updateHistoryDays(const std::vector<const KeywordRow *> &scope);
    void updatePeriodStarts();
    // True when a focus waits for the app of the table.
    bool focusWaitsFor(const QString &appId) const;

    // Shared with the page's loaded table, never copied: a huge import's rows are held once.
    std::shared_ptr<const KeywordTable> m_table = std::make_shared<const KeywordTable>();
    // Until the groups no longer point into them.
    std::list<std::shared_ptr<const KeywordTable>> m_retiredTables;
    std::optional<QString> m_market;
    KeywordFilters m_filters;
    KeywordSort m_sort;
    bool m_mapMergeMarkets = true;
    QStringList m_picked;
    std::optional<QString> m_anchor;

    quint64 m_tableGeneration = 0;
    quint64 m_inputChanges = 0; // grows with every change the derived parts read
    std::set<RowPart> m_stale;
    // The table's rows, not copies: a huge import's rows are held once.
    KeywordRowRefs m_shown;
    std::vector<const KeywordRow *> m_shownOrder; // the same rows, as the sorts take them
    std::vector<size_t> m_groupOfShown; // each shown row's index in m_groups
    bool m_shownRowsStale = true; // the table, market or filters changed which rows are shown
    std::optional<KeywordRowTies> m_ties; // of the table's rows, once a sort needs them
    std::vector<KeywordGroup> m_groups;
    // The rival or the period's starts changed since the groups were summed up.
    bool m_groupFactsStale = true;
    RowCounts m_counts;

    bool m_loading = false;
    QSet<QString> m_knownPhrases;
    QPointer<SharedValueBase> m_focusValue;
    KeywordFocusHolder *m_focusHolder = nullptr;
    QMetaObject::Connection m_focusWatch;
    std::vector<NumberSourceChoice> m_numberEntries;
    NumberLeads m_leads;
    ShownNumbers m_numberPicks;
    std::vector<ExtraNumberColumn> m_numberColumns;
    std::vector<NumberColumnPick> m_numberColumnPicks;
    std::optional<KeywordHistory> m_history;
    int m_periodDays = 7;
    QStringList m_historyDays;
};

} // namespace quorvel
