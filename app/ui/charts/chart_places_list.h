#pragma once

#include "app/keywords/charts/chart_rows.h"
#include "app/ui/tasks/drawn_label.h"

#include <QWidget>

class QPainter;

#include <vector>

namespace quorvel {

class ChartsController;

// "Places in the charts" as a list: one line per chart and market with the place now, the
// change since the day compared, the best place, the days in and a 30-day trail. A press
// on a line selects its chart; a press on a column header orders the lines by it. The
// lines are painted, so a list of a hundred charts costs one widget.
class ChartPlacesList : public QWidget
{
    Q_OBJECT
public:
    static constexpr int headerHeight = 34;
    static constexpr int rowHeight = 52;
    static constexpr int marketColumn = 62;
    static constexpr int numberColumn = 64;
    static constexpr int trailColumn = 76;

    explicit ChartPlacesList(ChartsController &controller, QWidget *parent = nullptr);

    // The line of row i and the header of an order, in the list's coordinates.
    QRect rowRect(int index) const;
    QRect headerRect(EChartOrder order) const;
    int rowCount() const { return int(m_rows.size()); }
    // The labels of the last paint.
    const std::vector<DrawnLabel> &drawnLabels() const { return m_drawn; }
    // A line's hint: its chart whole, then its days in the chart.
    QString rowHint(const ChartStanding &row) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void reload();
    bool marketShown() const;
    int labelLeft() const;
    int rowAt(const QPoint &point) const;

    ChartsController &m_controller;
    std::vector<ChartStanding> m_rows;
    int m_hovered = -1;
    std::vector<DrawnLabel> m_drawn;
};

// The 30 places as a line in the box, higher up for a better place, gaps where the app was
// out; nothing with fewer than two places.
void paintPlaceTrail(QPainter &painter, const QRectF &box, const std::vector<std::optional<int>> &trail,
                     const QColor &colour);

// The climb since the day compared as the lines and the board show it: "+3", "−2", "new",
// "out", or empty.
QString chartChangeText(const ChartStanding &standing);

} // namespace quorvel
