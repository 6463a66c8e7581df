#pragma once
// The history view of the keywords tab: the app's rank for each shown keyword day by day.
// As a table, the keyword table gets one 44 px column per day that fits (up to 30) and the
// change over the chosen period; as a chart, the ranks of up to eight keywords are drawn
// as lines over the last 30 days above a slimmer table whose dots add or take off a line.
// Every choice lives in the workspace's values, so it survives a switch of view.
#include "app/keywords/history/keyword_history_report.h"
#include "app/keywords/views/chart_slots.h"
#include "app/keywords/workspace/history_view_values.h"
#include "app/ui/plots/rank_history_chart.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace quorvel {

class Animation;

class KeywordTableHost;
class KeywordTableView;
class KeywordWorkspace;
class NoticeService;

struct HistoryViewInputs
{
    KeywordTableHost *host = nullptr;
    KeywordWorkspace *workspace = nullptr;
    HistoryViewValues *values = nullptr;
    const ReactiveValue<KeywordHistory> *history = nullptr;
    NoticeService *notices = nullptr;
};

// "since the scan before" for 0, else the day count.
QString historyPeriodLabel(int period);
// The row's change over the period: none without a base rank; +1000000 entered,
// -1000000 dropped out, else the base rank minus the rank.
std::optional<int> periodRankChange(const KeywordRow &row, const std::map<QString, std::optional<int>> &baseRanks);

// The chart table's dot: filled in the line's colour while charted, hollow otherwise.
class ChartPickDot : public QWidget
{
    Q_OBJECT
public:
    ChartPickDot(std::optional<QColor> colour, std::function<void()> click, QWidget *parent = nullptr);
    const std::optional<QColor> &colour() const { return m_colour; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QColor> m_colour;
    std::function<void()> m_click;
};

class KeywordHistoryView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int dayWidth = 44;

    explicit KeywordHistoryView(HistoryViewInputs inputs, QWidget *parent = nullptr);

    // The rows, the history or a choice changed: the body is built again.
    void refresh();

    int periodColumnWidth() const;
    // The days of the table's columns, oldest first; empty in the chart mode.
    const QStringList &dayColumns() const { return m_days; }
    KeywordTableView *table() const { return m_table; }
    RankHistoryChart *chart() const { return m_chart; }
    const std::vector<ChartedRow> &charted() const { return m_charted; }
    // The chart mode's two panes (clipped to their shown heights) and where the move
    // between them stands: -1 the table enlarged, 0 at rest, 1 the chart enlarged.
    QWidget *chartPane() const { return m_chartPane; }
    QWidget *tablePane() const { return m_tablePane; }
    double paneProgress() const;
    // Enlarges the pane, or brings the split back when it is the one enlarged.
    void togglePaneExpanded(HistoryPane pane);
    QWidget *emptyState() const { return m_empty; }
    // Adds the row's keyword to the chart of the current market, or takes it off.
    void toggleCharted(const KeywordRow &row);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString chartKey() const;
    std::vector<KeywordRow> visibleRows() const;
    void clearBody();
    void buildHeader();
    void buildTable();
    void buildChart();
    QList<QWidget *> dayHeaders() const;
    QList<QWidget *> dayCells(const KeywordRow &row) const;
    QWidget *periodHeader() const;
    QWidget *periodCell(const KeywordRow &row) const;
    int dayColumnsFor(int width) const;
    void placePanes();
    QWidget *paneExpandButton(HistoryPane pane);

    HistoryViewInputs m_inputs;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_header;
    QPointer<QWidget> m_body;
    QPointer<KeywordTableView> m_table;
    QPointer<RankHistoryChart> m_chart;
    QPointer<QWidget> m_empty;
    QPointer<QWidget> m_chartPane;
    QPointer<QWidget> m_tablePane;
    QPointer<QWidget> m_chartPanel;
    Animation *m_paneMotion;
    QStringList m_days;
    std::vector<ChartedRow> m_charted;
};

} // namespace quorvel
