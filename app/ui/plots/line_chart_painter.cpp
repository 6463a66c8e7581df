/*
 * Draws in layers, later ones covering earlier ones: grid and labels, the hover line, the runs
 * with their areas, the trend, the dot on the last present point, then the hovered marker and
 * tooltip. pointOf decides whether a day has a place on the plot, and the runs, the trend and the
 * hover height all build on it, so a missing value is treated alike in each. When the scale has no
 * values, only the axes are drawn.
 */
#include "app/ui/plots/line_chart_painter.h"

#include "app/ui/plots/dashed_line.h"
#include "app/ui/plots/plot_label.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quorvel {

namespace {

QColor atAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

bool isHovered(const std::optional<int> &index, qsizetype count)
{
    return index && *index >= 0 && *index < count;
}

} // namespace

std::optional<QPointF> LineChartPainter::pointOf(int index) const
{
    // The range is tested before the list is read, and presence before the value is dereferenced
    // below.
    if (index < 0 || index >= values.size() || !isPresent(values[index]))
        return std::nullopt;
    return QPointF(geometry.pointX(index), geometry.valueY(scale.scaleFraction(*values[index])));
}

// Values present, present, missing, present give two runs: days 0 and 1, then day 3. A run is
// created only when a point is ready for it, so no run is empty and callers may take its first and
// last point.
QList<QList<QPointF>> LineChartPainter::runs() const
{
    QList<QList<QPointF>> runs;
    bool inRun = false;
    for (int i = 0; i < values.size(); ++i) {
        const std::optional<QPointF> point = pointOf(i);
        if (!point) {
            inRun = false;
            continue;
        }
        if (!inRun)
            runs.append(QList<QPointF>());
        runs.last().append(*point);
        inRun = true;
    }
    return runs;
}

std::optional<std::pair<QPointF, QPointF>> LineChartPainter::trend() const
{
    // Gaps are ignored here: the points of all runs are joined, so the slope may span missing
    // days.
    QList<QPointF> points;
    for (const QList<QPointF> &run : runs())
        points += run;
    if (points.size() < 2)
        return std::nullopt;
    const QPointF last = points.last();
    // From five points on, the slope looks back three points: of 7 points it joins index 3 to
    // index 6. With two to four points it starts at the first.
    const QPointF reference = points.size() >= 5 ? points[points.size() - 4] : points.first();
    // Points share one x when the plot has no width; a slope of 0 then avoids dividing by zero.
    const double slope = last.x() == reference.x() ? 0 : (last.y() - reference.y()) / (last.x() - reference.x());
    const double a = geometry.plotHeight();
    const double width = geometry.size.width();
    // From a last point at (82, 50) with slope -3 and width 100, the end would be at y = -4 and is
    // held at 4. The inner max keeps the upper bound from falling below 4 on a very low plot,
    // which std::clamp requires.
    const double endY = std::clamp(last.y() + slope * (width - last.x()), 4.0, std::max(a - 4, 4.0));
    return std::pair{last, QPointF(width, endY)};
}

double LineChartPainter::hoverY(int index) const
{
    if (const std::optional<QPointF> point = pointOf(index))
        return point->y();
    return geometry.plotHeight() / 2;
}

std::optional<ChartTooltip> LineChartPainter::tooltip() const
{
    if (!isHovered(hoveredIndex, values.size()))
        return std::nullopt;
    const int i = *hoveredIndex;
    const bool missing = !isPresent(values[i]);
    TooltipRow row;
    row.markerColour = lineColour;
    row.name = seriesName;
    row.value = missing ? missingText : (format ? format(*values[i]) : QString::number(*values[i]));
    row.muted = missing;
    return ChartTooltip{i < dayTitles.size() ? dayTitles[i] : QString(), {row}, TooltipMarker::dot, palette};
}

void LineChartPainter::paint(QPainter &painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintAxes(painter);
    if (scale.hasValues)
        paintSeries(painter);
    painter.restore();
}

void LineChartPainter::paintAxes(QPainter &painter) const
{
    const double a = geometry.plotHeight();
    const double left = geometry.labelWidth;
    const QColor muted = palette.colour(PaletteRole::muted);
    painter.setPen(QPen(palette.colour(PaletteRole::border), 1));
    // A plot height of 100 puts the lines at 4, 50 and 96.
    for (const double y : {4.0, 4 + (a - 8) / 2, a - 4})
        painter.drawLine(QPointF(left, y), QPointF(geometry.size.width(), y));

    const QStringList ends = scale.scaleEndLabels(format ? format : [](double v) { return QString::number(v); });
    // Two labels are centred at 6 and a - 6, the heights valueY gives for the fractions 1 and 0; a
    // single label goes to the middle.
    const QList<double> centres = ends.size() == 1 ? QList<double>{a / 2} : QList<double>{6, a - 6};
    for (int i = 0; i < ends.size() && i < centres.size(); ++i) {
        const PlotLabel label = layoutPlotLabel(ends[i], muted, 10, 400);
        label.paint(painter, QPointF(0, centres[i] - label.height() / 2));
    }

    if (!dayLabels || geometry.pointCount == 0)
        return;
    const std::optional<int> step = geometry.dayLabelStep();
    if (!step)
        return;
    // Counting back from the end means the last day gets its label first: 10 points with a step of
    // 4 label 9, 5 and 1.
    for (int i = geometry.pointCount - 1; i >= 0; i -= *step) {
        // With fewer labels than points the loop must go on, because the lower indexes still to
        // come may have labels.
        if (i >= dayLabels->size())
            continue;
        const PlotLabel label = layoutPlotLabel((*dayLabels)[i], muted, 10, 400);
        label.paint(painter, QPointF(geometry.pointX(i) - label.width() / 2, a + 5));
    }
}

void LineChartPainter::paintSeries(QPainter &painter) const
{
    const double a = geometry.plotHeight();
    const bool hovered = isHovered(hoveredIndex, values.size());
    if (hovered) {
        const double x = geometry.pointX(*hoveredIndex);
        painter.setPen(QPen(atAlpha(palette.colour(PaletteRole::muted), 0.6), 1));
        painter.drawLine(QPointF(x, 4), QPointF(x, a - 4));
    }

    QPen linePen(lineColour, 2);
    linePen.setCapStyle(Qt::RoundCap);
    linePen.setJoinStyle(Qt::RoundJoin);
    for (const QList<QPointF> &run : runs()) {
        // A path with one point has no length to stroke, so a lone day is drawn as a dot of radius
        // 2.
        if (run.size() == 1) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(lineColour);
            painter.drawEllipse(run.first(), 2, 2);
            continue;
        }
        QPainterPath line(run.first());
        for (qsizetype i = 1; i < run.size(); ++i)
            line.lineTo(run[i]);
        // The area is closed on a copy, so the stroke below follows the values only and not the
        // sides and bottom of the fill.
        QPainterPath area = line;
        area.lineTo(run.last().x(), a);
        area.lineTo(run.first().x(), a);
        area.closeSubpath();
        painter.fillPath(area, atAlpha(lineColour, 0.12));
        painter.strokePath(line, linePen);
    }

    if (const auto line = trend()) {
        QPainterPath path(line->first);
        path.lineTo(line->second);
        // Flat ends, so each piece is exactly 5 long.
        QPen dashPen(atAlpha(lineColour, 0.7), 1.5);
        dashPen.setCapStyle(Qt::FlatCap);
        strokeDashed(painter, path, 5, 9, dashPen);
    }
    const QList<QList<QPointF>> allRuns = runs();
    if (!allRuns.isEmpty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(lineColour);
        painter.drawEllipse(allRuns.last().last(), 4, 4);
    }

    if (hovered) {
        const int i = *hoveredIndex;
        const double x = geometry.pointX(i);
        const double y = hoverY(i);
        // A missing day gets no marker, but its tooltip still appears, at the mid-height hoverY
        // returns.
        if (pointOf(i)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(lineColour);
            painter.drawEllipse(QPointF(x, y), 4.5, 4.5);
        }
        // tooltip() can be dereferenced because it returns none only when the same isHovered test
        // fails.
        paintChartTooltip(*tooltip(), painter, geometry.size, x - 6, y, x + 6);
    }
}

} // namespace quorvel
