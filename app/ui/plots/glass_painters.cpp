/*
 * Paints a surface in layers from one shape: blurred shadows clipped to the outside, a fill with
 * an optional sheen and inner edge, and a gradient rim. Each paint works in coordinates starting
 * at 0,0, returns early on an empty size, which also keeps the divisions by height away from zero,
 * and restores the painter's state when done.
 */
#include "app/ui/plots/glass_painters.h"

#include "app/ui/core/blurred_paint.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace quorvel {

namespace {
QColor withAlpha(QRgb colour, int alpha)
{
    return QColor(qRed(colour), qGreen(colour), qBlue(colour), alpha);
}

bool paintable(const QSizeF &size)
{
    return size.width() > 0 && size.height() > 0;
}
} // namespace

double GlassFillPainter::sheenStop(double height) const
{
    // Without an extent, a height of 480 gives 0.25, while a height of 80 gives 1.5 and is cut to
    // 1, as gradient stops must lie within 0 to 1.
    return std::clamp(sheenExtent.value_or(120 / height), 0.0, 1.0);
}

void GlassFillPainter::paint(QPainter &painter, const QSizeF &size) const
{
    if (!paintable(size))
        return;
    const QRectF r(QPointF(0, 0), size);
    const QPainterPath p = shape.path(r);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(p, QColor::fromRgba(fillColour));

    if (sheenColour && qAlpha(*sheenColour) > 0) {
        QLinearGradient sheen(reversed ? r.bottomLeft() : r.topLeft(), reversed ? r.topLeft() : r.bottomLeft());
        sheen.setSpread(QGradient::PadSpread);
        sheen.setColorAt(0, QColor::fromRgba(*sheenColour));
        // Fades to the same colour at alpha 0, so only the opacity changes along the way.
        sheen.setColorAt(sheenStop(size.height()), withAlpha(*sheenColour, 0));
        painter.fillPath(p, sheen);
    }

    if (edgeColour) {
        // The blur spreads the stroke to both sides; the clip keeps the part beyond the outline
        // from showing.
        painter.setClipPath(p, Qt::IntersectClip);
        QPen pen(QColor::fromRgba(*edgeColour), edgeWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        strokePathBlurred(painter, shape.path(r, -edgeWidth / 2), pen, edgeBlur);
    }
    painter.restore();
}

double GlassRimPainter::middleStop(double height)
{
    // The cap keeps this stop before its mirror at 1 - e, so the gradient's stops stay in order. A
    // height of 200 gives 0.18 and 0.82; a height of 60 would give 0.6 and is held to 0.46 and
    // 0.54.
    return std::min(36 / height, 0.46);
}

void GlassRimPainter::paint(QPainter &painter, const QSizeF &size) const
{
    if (!paintable(size))
        return;
    const QRectF r(QPointF(0, 0), size);
    const QPainterPath q = shape.path(r, -0.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    if (borderColour)
        painter.strokePath(q, QPen(QColor::fromRgba(*borderColour), 1));
    const double e = middleStop(size.height());
    QLinearGradient rim(r.topLeft(), r.bottomLeft());
    rim.setColorAt(0, QColor::fromRgba(topColour));
    rim.setColorAt(e, QColor::fromRgba(middleColour));
    rim.setColorAt(1 - e, QColor::fromRgba(middleColour));
    rim.setColorAt(1, QColor::fromRgba(bottomColour));
    painter.strokePath(q, QPen(QBrush(rim), 1));
    painter.restore();
}

bool OuterShadowPainter::shouldRepaint(const OuterShadowPainter &old) const
{
    // Compares the address of the list's data and its size, not the shadows one by one.
    return !(shape == old.shape) || textDirection != old.textDirection ||
        shadows.constData() != old.shadows.constData() || shadows.size() != old.shadows.size();
}

double OuterShadowPainter::reach() const
{
    // Starting at 0 keeps the result from going negative, so the area grown by it always covers
    // the surface's own rectangle.
    double most = 0;
    for (const BoxShadow &s : shadows)
        most = std::max(most, s.reach());
    return most;
}

void OuterShadowPainter::paint(QPainter &painter, const QSizeF &size) const
{
    if (!paintable(size) || shadows.isEmpty())
        return;
    const QRectF r(QPointF(0, 0), size);
    const double grow = reach();
    const QRectF reachRect = r.adjusted(-grow, -grow, grow, grow);

    // Everything inside the grown area but outside the shape.
    QPainterPath outside;
    outside.addRect(reachRect);
    outside.addPath(shape.path(r));
    // With the odd-even rule, a point inside both the rectangle and the shape counts twice and
    // drops out, leaving only the ring around the shape.
    outside.setFillRule(Qt::OddEvenFill);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(outside, Qt::IntersectClip);
    for (const BoxShadow &s : shadows) {
        // The spread resizes the shape before the offset moves it; the clip stays on the unmoved
        // shape.
        const QPainterPath cast = shape.path(r, s.spread).translated(s.offset);
        fillPathBlurred(painter, cast, QColor::fromRgba(s.colour), s.sigma());
    }
    painter.restore();
}

} // namespace quorvel
