#pragma once

// The line chart of one number over days: takes the width its parent gives at a fixed
// height, measures the column of scale labels, and marks the day under the pointer,
// repainting only when that day changes.

#include "app/ui/plots/line_chart_painter.h"

#include <QWidget>

namespace quorvel {

struct LineChartInputs
{
    SeriesValues values;
    // Smaller values drawn higher, as for ranks.
    bool inverted = false;
    double height = 120;
    QColor colour;
    std::function<QString(double)> formatValue;
    std::optional<QStringList> pointLabels;
    QStringList dayTitles;
    QString seriesName;
    QString missingText;
};

class LineChart : public QWidget
{
    Q_OBJECT

public:
    explicit LineChart(QWidget *parent = nullptr);

    const LineChartInputs &inputs() const { return m_inputs; }
    // A hovered index past the new values' end is dropped.
    void setInputs(LineChartInputs inputs);

    std::optional<int> hoveredIndex() const { return m_hovered; }
    ValueScale scale() const;
    // The widest end label of the scale plus 8, or 0 without labels.
    double labelWidth() const;
    LineChartGeometry geometry() const;
    LineChartPainter painterFor(const Palette &palette) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setHovered(std::optional<int> index);

    LineChartInputs m_inputs;
    std::optional<int> m_hovered;
};

} // namespace quorvel
