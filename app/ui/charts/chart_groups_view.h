#pragma once

#include "app/keywords/charts/chart_rows.h"
#include "app/ui/tasks/drawn_label.h"

#include <QWidget>

#include <vector>

namespace quorvel {

class ChartsController;

// "Places in the charts" over several markets: in groups (one foldable group per chart,
// a line per market with its 30-day trail, the markets out of the top behind "show") or in a grid (markets
// down, charts across, ordered by a chart's places or by the app's market order). A press
// on a line or a cell selects its chart. Painted.
class ChartGroupsView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int headerHeight = 34;
    static constexpr int groupHeight = 40;
    static constexpr int rowHeight = 44;
    static constexpr int footerHeight = 28;
    static constexpr int gridRowHeight = 50;
    static constexpr int gridLabelWidth = 150;
    static constexpr int trailColumn = 76;
    static constexpr int trailHeight = 22;

    enum class LineKind { groupHeader, row, footer };
    struct Line
    {
        LineKind kind = LineKind::row;
        ChartGroupKey group;
        std::optional<ChartStanding> row;
        bool muted = false;
        int top = 0;
        int height = 0;
    };

    explicit ChartGroupsView(ChartsController &controller, QWidget *parent = nullptr);

    // The groups view's lines, top to bottom.
    const std::vector<Line> &lines() const { return m_lines; }
    // The grid: its markets in order, its columns, a cell and the header of a column
    // (-1: "Country").
    const QStringList &gridMarkets() const { return m_markets; }
    const std::vector<ChartRowGroup> &gridColumns() const { return m_groups; }
    QRect gridCell(int market, int column) const;
    QRect gridHeader(int column) const;
    // A grid column's head whole, for its hint.
    QString gridHeaderHint(int column) const;
    // The 30-day trail of a line of the groups view.
    QRectF trailRect(const QRect &line) const;
    // The labels of the last paint.
    const std::vector<DrawnLabel> &drawnLabels() const { return m_drawn; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void reload();
    bool grid() const;
    int columnWidth() const;
    const ChartStanding *cellRow(int market, int column) const;
    void paintGroups(QPainter &painter, const QRect &exposed);
    void paintGrid(QPainter &painter, const QRect &exposed);

    ChartsController &m_controller;
    std::vector<ChartRowGroup> m_groups;
    std::vector<Line> m_lines;
    QStringList m_markets;
    std::vector<DrawnLabel> m_drawn;
};

} // namespace quorvel
