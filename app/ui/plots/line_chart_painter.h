#pragma once

// Draws the history of one number: three grid lines, the scale's end values at the left,
// optional day labels, the line with a light area under it, a dashed trend towards the
// right edge, and the hovered day's marker and tooltip.

#include "app/ui/core/palette.h"
#include "app/ui/plots/chart_tooltip.h"
#include "app/ui/plots/line_chart_geometry.h"
#include "app/ui/plots/value_scale.h"

#include <QPointF>
#include <QStringList>

#include <functional>
#include <optional>

class QPainter;

namespace quorvel {

struct LineChartPainter
{
    LineChartGeometry geometry;
    ValueScale scale;
    SeriesValues values;
    QColor lineColour;
    std::function<QString(double)> format;
    QStringList dayTitles;
    std::optional<QStringList> dayLabels;
    QString seriesName;
    QString missingText;
    std::optional<int> hoveredIndex;
    Palette palette = Palette::darkPlain();

    void paint(QPainter &painter) const;

    // Where a day's value is drawn; none for a missing value.
    std::optional<QPointF> pointOf(int index) const;
    // The present points cut into runs of consecutive days.
    QList<QList<QPointF>> runs() const;
    // The dashed trend from the last present point: its start and its end at the right
    // edge, kept within 4 pixels of the plot's top and bottom; none with fewer than two points.
    std::optional<std::pair<QPointF, QPointF>> trend() const;
    // The hovered day's tooltip: the value, or the missing text muted.
    std::optional<ChartTooltip> tooltip() const;
    // The y of the hovered day's tooltip anchor: the value's, or mid-height when missing.
    double hoverY(int index) const;

private:
    void paintAxes(QPainter &painter) const;
    void paintSeries(QPainter &painter) const;
};

} // namespace quorvel
