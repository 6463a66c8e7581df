/*
 * Draws a value from 0 to 1 as a ring, an open arc or three bars. Ring and arc come from one
 * polyline builder, stroked first as the full track and then, on top, as the part the value
 * covers. The bars round the value up to whole thirds instead. Both paint methods skip an empty
 * area and hand the painter back in the state it came in.
 */
#include "app/ui/plots/score_painters.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {
// The finite check has to come first: std::clamp passes NaN through, and an infinite value would
// fill the whole shape instead of drawing as 0.
double fraction(double value)
{
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

// A clockwise arc (y grows downwards) on the circle inscribed in `box`, as a polyline of
// quarter-degree steps: closer to the circle than Qt's Bézier arcs, whose radius strays by
// a few hundredths of a pixel, enough to show on a high-contrast edge.
QPainterPath clockwiseArc(const QRectF &box, double startDegrees, double sweepDegrees)
{
    const QPointF centre = box.center();
    const double rx = box.width() / 2, ry = box.height() / 2;
    // 252 degrees give 1008 steps; a sweep of 0.1 degrees still gets two.
    const int steps = std::max(2, int(std::ceil(std::abs(sweepDegrees) * 4)));
    QPainterPath path;
    for (int i = 0; i <= steps; ++i) {
        const double a = (startDegrees + sweepDegrees * i / steps) * M_PI / 180;
        const QPointF point(centre.x() + rx * std::cos(a), centre.y() + ry * std::sin(a));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    // A full turn ends where it began, so closing it joins the ends instead of leaving two caps.
    if (std::abs(sweepDegrees) >= 360)
        path.closeSubpath();
    return path;
}
} // namespace

void RingGaugePainter::paint(QPainter &painter, const QSizeF &size) const
{
    if (size.width() <= 0 || size.height() <= 0)
        return;
    // Half the pen width of 9, so the stroke's outer edge meets the area's edge and is not cut
    // off.
    const QRectF box = QRectF(QPointF(0, 0), size).adjusted(4.5, 4.5, -4.5, -4.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.strokePath(clockwiseArc(box, 0, 360), QPen(QColor::fromRgba(trackColour), 9, Qt::SolidLine, Qt::RoundCap));
    const double f = fraction(value);
    // At 0 the round cap would still leave a dot, so nothing is stroked.
    if (f > 0)
        painter.strokePath(clockwiseArc(box, -90, f * 360),
                           QPen(QColor::fromRgba(valueColour), 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.restore();
}

int ScoreGlyphPainter::filledBars() const
{
    const double f = std::isfinite(value) ? value : 0.0;
    if (f <= 0)
        return 0;
    // Any value above 0 lights a bar: 0.01 gives 1, 0.34 gives ceil(1.02) = 2, and values over 1
    // stay at 3.
    return std::clamp(int(std::ceil(3 * f)), 1, 3);
}

QRectF ScoreGlyphPainter::barRect(int index, const QSizeF &size)
{
    const double w = size.width();
    const double h = size.height();
    // On a width of 100 the gaps are 14 and the bars 24 wide, starting at 0, 38 and 76; their
    // heights are 42, 71 and 100 percent of the area.
    const double gap = 0.14 * w;
    const double bar = (w - 2 * gap) / 3;
    const double top = h - (0.42 + 0.29 * index) * h;
    return QRectF(index * (bar + gap), top, bar, h - top);
}

void ScoreGlyphPainter::paint(QPainter &painter, const QSizeF &size) const
{
    if (size.width() <= 0 || size.height() <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (kind == QvMetricKind::volume) {
        const double stroke = 0.16 * size.width();
        const QRectF box = QRectF(QPointF(0, 0), size).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
        // From 144 degrees over 252 the arc ends at 36, which leaves an opening of 108 degrees
        // centred on the bottom.
        painter.strokePath(clockwiseArc(box, 144, 252),
                           QPen(QColor::fromRgba(emptyColour), stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const double f = fraction(value);
        if (f > 0)
            painter.strokePath(
                clockwiseArc(box, 144, 252 * f),
                QPen(QColor::fromRgba(filledColour), stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    } else {
        painter.setPen(Qt::NoPen);
        const int lit = filledBars();
        for (int j = 0; j < 3; ++j) {
            const QRectF bar = barRect(j, size);
            const double radius = 0.3 * bar.width();
            painter.setBrush(QColor::fromRgba(j < lit ? filledColour : emptyColour));
            painter.drawRoundedRect(bar, radius, radius);
        }
    }
    painter.restore();
}

} // namespace quorvel
