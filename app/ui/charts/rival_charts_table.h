#pragma once

#include "app/keywords/finding/rival_record.h"
#include "app/keywords/rivals/rival_chart_groups.h"
#include "app/keywords/rivals/rival_columns.h"
#include "app/ui/tasks/drawn_label.h"
#include "app/ui/store_widgets/app_card_menu.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace quorvel {

class NicheAppChip;
class RivalChartsState;
class WorkspaceController;

struct RivalChartsInputs
{
    // The competitors' columns, in order.
    std::vector<RivalRecord> rivals;
    bool allMarkets = false;
    int period = 0;
    // None: 128, and competitors of other categories get no column.
    std::optional<int> labelColumnWidth;
    std::optional<ChartRef> selectedChart;
    std::function<void(const ChartRef &)> onSelectChart;
    // What a competitor's head menu runs and reaches.
    std::function<void(const AppCard &)> follow;
    std::function<void(const AppCard &)> unfollow;
    AppCardMenuServices menus;
};

// The open app and its competitors chart by chart: a column per app (the open app's
// first, the competitors' paged with the workspace's shared offset), a line per chart (or
// per group of a chart kind across markets, opened by a press), their cards side by side,
// and the competitors of other categories in a footer. The label cell takes the width the
// app cells leave. Painted, but for the competitors' heads: each opens its app's card menu.
class RivalChartsTable : public QWidget
{
    Q_OBJECT
public:
    static constexpr int headerHeight = 46;
    static constexpr int rowHeight = 44;
    static constexpr int sectionHeight = 30;
    static constexpr int quietHeight = 26;
    static constexpr int sidePadding = 18;
    static constexpr int defaultLabelWidth = 128;
    static constexpr int groupIndent = 22;

    enum class LineKind { header, section, chart, group, quiet, summary };
    enum class Tone { plain, muted, high, low, inFront };
    struct Cell
    {
        bool blank = false;
        bool own = false;
        bool inFront = false;
        bool mutedValue = false;
        QString text;
        QString second;
        Tone secondTone = Tone::plain;
        QString tooltip;
    };
    struct Line
    {
        LineKind kind = LineKind::chart;
        QString label;
        QString detail; // a market's country, beside its flag
        int indent = 0;
        std::optional<ChartRef> chart;
        std::optional<ChartGroupKey> group;
        bool open = false;
        std::vector<Cell> cells; // the open app's first
    };

    RivalChartsTable(WorkspaceController &workspace, RivalChartsState &state, QWidget *parent = nullptr);

    void setInputs(RivalChartsInputs inputs);
    void setGroups(RivalChartGroups groups);

    const std::vector<Line> &lines() const { return m_lines; }
    // The competitors with a column (blank or not), and those shown apart.
    const std::vector<RivalRecord> &columns() const { return m_columns; }
    const std::vector<RivalRecord> &apart() const { return m_apart; }
    QString apartText() const;
    RivalColumnWindow window() const;
    // The label column the competitor columns are paged against, and the label cell as
    // laid out: the width the app cells and the pager leave, never less.
    int minimumLabelWidth() const;
    int labelWidth() const;
    // The labels of the last paint, top to bottom.
    const std::vector<DrawnLabel> &drawnLabels() const { return m_drawn; }
    QRect lineRect(int line) const;
    // Column 0 is the open app's, 1 on the competitors shown.
    QRect cellRect(int line, int shownColumn) const;
    QRect backRect() const;
    QRect nextRect() const;
    // The card menus of the competitors' heads, in column order; those off the page hidden.
    const QList<AppCardMenu *> &headMenus() const { return m_heads; }
    // The chips of the competitors of other categories, in column order.
    const QList<NicheAppChip *> &apartChips() const { return m_apartChips; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void rebuild();
    void addChartLines(const std::vector<RivalChartRow> &rows, int indent, bool marketLabels);
    void addSummaryLines();
    Cell chartCell(const RivalChartRow &row, const QString &id, bool own) const;
    int lineAt(const QPoint &point) const;
    int footerHeight() const;
    QStringList shownIds() const;
    void rebuildHeads();
    void placeHeads();
    void rebuildApart();
    // Lays the footer's caption and chips out from its top, placing the chips when asked;
    // gives its height and the caption's box.
    int layOutFooter(bool place, QRect *caption = nullptr);

    WorkspaceController &m_workspace;
    RivalChartsState &m_state;
    RivalChartsInputs m_inputs;
    RivalChartGroups m_groups;
    std::vector<RivalRecord> m_columns;
    std::vector<RivalRecord> m_apart;
    std::vector<QString> m_apartLabels;
    std::vector<Line> m_lines;
    std::vector<int> m_tops;
    std::vector<DrawnLabel> m_drawn;
    QList<AppCardMenu *> m_heads;
    QList<NicheAppChip *> m_apartChips;
};

} // namespace quorvel
