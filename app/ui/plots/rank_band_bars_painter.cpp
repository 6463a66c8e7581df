/*
 * Paints a stacked bar chart from per-day counts, with pixel positions coming from the geometry
 * member and colours from the palette. Painting goes from back to front: axis lines and their
 * labels, bars, day labels, then the tooltip. The bars come from segmentsOf, which turns a day's
 * counts into vertical spans. The tooltip reads the raw counts instead, so it can list bands that
 * have no visible segment. The methods are const and work from the member values, so
 * geometry.totals and columns must describe the same days in the same order.
 */
#include "app/ui/plots/rank_band_bars_painter.h"

#include "app/ui/plots/plot_label.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quorvel {

namespace {

// Blends each channel by the alpha of the colour: at alpha 0.25 the result is a quarter colour and
// three quarters backdrop. The result is opaque, because fromRgbF gets no alpha, and the
// backdrop's own alpha is ignored.
QColor over(const QColor &colour, const QColor &backdrop)
{
    const double a = colour.alphaF();
    return QColor::fromRgbF(float(colour.redF() * a + backdrop.redF() * (1 - a)),
                            float(colour.greenF() * a + backdrop.greenF() * (1 - a)),
                            float(colour.blueF() * a + backdrop.blueF() * (1 - a)));
}

QColor between(const QColor &from, const QColor &to, double t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t));
}

// Traces the outline clockwise from the bottom left. The bottom corners stay square so the bar
// stands flat on the axis.
QPainterPath topRounded(const QRectF &rect, double radius)
{
    // The radius shrinks with the bar so the two arcs can't overlap or reach below the base: a bar
    // 22 wide and 2 high gets radius 2, not 3.
    const double r = std::min({radius, rect.width() / 2, rect.height()});
    QPainterPath path;
    path.moveTo(rect.left(), rect.bottom());
    path.lineTo(rect.left(), rect.top() + r);
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * r, 2 * r), 180, -90);
    path.lineTo(rect.right() - r, rect.top());
    path.arcTo(QRectF(rect.right() - 2 * r, rect.top(), 2 * r, 2 * r), 90, -90);
    path.lineTo(rect.right(), rect.bottom());
    path.closeSubpath();
    return path;
}

} // namespace

QColor RankBandBarsPainter::opaqueBandColour(int band) const
{
    // value() gives a default QColor for a band outside the list instead of reading past its end.
    return over(bandColours.value(band), palette.colour(PaletteRole::surface));
}

QColor RankBandBarsPainter::fadedBandColour(int band) const
{
    return between(palette.colour(PaletteRole::surface), opaqueBandColour(band), 0.55);
}

QList<RankBandSegment> RankBandBarsPainter::segmentsOf(int day) const
{
    QList<RankBandSegment> segments;
    // The day must exist in both lists, since columns and totals are separate members. A day
    // without data, or with a total below 1, has no segments.
    if (day < 0 || day >= columns.size() || day >= geometry.totals.size() || !columns[day] || geometry.totals[day] < 1)
        return segments;
    const QList<int> &counts = *columns[day];
    qint64 sum = 0;
    // Bands without a colour are left out. The index k is kept in the segment, so skipped bands
    // don't shift the colours of later ones.
    for (int k = 0; k < counts.size() && k < bandColours.size(); ++k) {
        const int count = counts[k];
        if (count <= 0)
            continue;
        // Both edges come from the running sum, so neighbours share the same rounded pixel edge.
        // Counts 3 and 2 span the values 0 to 3 and 3 to 5.
        const double top = geometry.valueY(double(sum + count));
        const double bottom = geometry.valueY(double(sum));
        // The sum grows even when the band rounds to no height, so the bands above it still start
        // at the right value.
        sum += count;
        if (top < bottom)
            segments.append({k, top, bottom});
    }
    return segments;
}

QList<int> RankBandBarsPainter::labelledDays() const
{
    QList<int> days;
    const int step = geometry.dayLabelStep();
    // With 10 days and a step of 3 this gives 9, 6, 3, 0. The index must be signed, because it
    // goes below zero to end the loop.
    for (qsizetype i = geometry.totals.size() - 1; i >= 0; i -= step)
        days.append(int(i));
    return days;
}

std::optional<ChartTooltip> RankBandBarsPainter::tooltip() const
{
    if (!hoveredColumn || *hoveredColumn < 0 || *hoveredColumn >= columns.size())
        return std::nullopt;
    const int day = *hoveredColumn;
    ChartTooltip tooltip;
    tooltip.title = dayTitles.value(day);
    tooltip.marker = TooltipMarker::square;
    tooltip.palette = palette;
    const RankBandColumn &column = columns[day];
    // Zero counts keep a muted row, so the rows stay in the same places from day to day. A day
    // without data, or a column shorter than the band list, reads as 0.
    for (int k = 0; k < bandColours.size() && k < bandLabels.size(); ++k) {
        const int count = column && k < column->size() ? std::max((*column)[k], 0) : 0;
        TooltipRow row;
        row.markerColour = opaqueBandColour(k);
        row.name = bandLabels[k];
        row.value = QString::number(count);
        row.muted = count == 0;
        tooltip.rows.append(row);
    }
    return tooltip;
}

void RankBandBarsPainter::paint(QPainter &painter) const
{
    // Written as a negated comparison so that a NaN width also stops the painting.
    if (!(geometry.columnWidth() > 0))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor muted = palette.colour(PaletteRole::muted);

    const double right = geometry.size.width();
    // Runs up to and including the last step, so 5 steps draw 6 lines, the first at zero on the
    // base.
    for (int k = 0; k <= geometry.axis.steps; ++k) {
        const double y = geometry.axisLineY(k);
        painter.fillRect(QRectF(QPointF(geometry.plotLeft(), y), QPointF(right, y + 1)),
                         palette.colour(PaletteRole::border));
        const PlotLabel label = layoutPlotLabel(QString::number(qint64(geometry.axis.step) * k), muted, 10, 500);
        // Labels are right-aligned to the gutter edge. The half pixel centres them on the line,
        // which is one pixel thick.
        label.paint(painter, QPointF(geometry.labelGutter - label.width(), y + 0.5 - label.height() / 2));
    }

    const bool anyHovered = hoveredColumn.has_value();
    for (int day = 0; day < columns.size() && day < geometry.totals.size(); ++day) {
        const QList<RankBandSegment> segments = segmentsOf(day);
        if (segments.isEmpty())
            continue;
        const bool faded = anyHovered && *hoveredColumn != day;
        const QRectF bar = geometry.barRect(day);
        painter.save();
        // The segments are plain rectangles, and the clip rounds whichever of them is on top. The
        // save and restore around it keep the clip from cutting off later bars and labels.
        painter.setClipPath(topRounded(bar, 3));
        for (const RankBandSegment &segment : segments)
            painter.fillRect(QRectF(QPointF(bar.left(), segment.top), QPointF(bar.right(), segment.bottom)),
                             faded ? fadedBandColour(segment.band) : opaqueBandColour(segment.band));
        painter.restore();
    }

    for (const int day : labelledDays()) {
        if (day >= dayLabels.size())
            continue;
        const PlotLabel label = layoutPlotLabel(dayLabels[day], muted, 10);
        // Centred under its bar, but kept inside the chart: "30 Dec" under the last bar
        // would otherwise lose its end.
        constexpr double edge = 2;
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires. In a chart 300 wide, a label 40 wide centred at 290 would start at 270 and is
        // moved to 258.
        const double left = std::clamp(geometry.columnCentre(day) - label.width() / 2, edge,
                                       std::max(edge, geometry.size.width() - label.width() - edge));
        label.paint(painter, QPointF(left, geometry.base() + 6));
    }

    // Drawn last so it lies over the bars. A tooltip exists only when hoveredColumn is set, so it
    // can be dereferenced here. The anchor height is the middle of the plot, which runs from 8
    // down to the base.
    if (const std::optional<ChartTooltip> box = tooltip()) {
        const QRectF bar = geometry.barRect(*hoveredColumn);
        paintChartTooltip(*box, painter, geometry.size, bar.left(), (geometry.base() + 8) / 2, bar.right());
    }
    painter.restore();
}

} // namespace quorvel
