#include "app/ui/core/paint_basics.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// Whether the device transform lays each logical row on whole device rows: a whole scale of
// at least one (a flip counts, when asked for rows alone) and a whole offset; with
// `columnsToo`, the same across, unflipped and at the same scale.
bool onWholeDeviceRows(const QTransform &device, bool columnsToo)
{
    const double scale = columnsToo ? device.m22() : std::abs(device.m22());
    if (device.type() > QTransform::TxScale || scale < 1 || scale != std::floor(scale) ||
        device.dy() != std::floor(device.dy()))
        return false;
    return !columnsToo || (device.m11() == scale && device.dx() == std::floor(device.dx()));
}

} // namespace

QFont sizedFont(const QWidget *widget, double pixels, int weight)
{
    QFont font = widget->font();
    font.setPixelSize(qRound(pixels));
    font.setWeight(QFont::Weight(weight));
    return font;
}

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

void fillRectOnPaintingThread(QPainter &painter, const QRect &rect, const QColor &colour)
{
    // The engine fills an opaque colour itself, and splits a blend of more than about 96
    // spans (one a row) among its threads.
    constexpr int bandRows = 64;
    const QTransform device = painter.deviceTransform();
    const double scale = std::abs(device.m22());
    // Bands meet on whole device rows only under a whole scale and offset.
    const bool wholeRows = onWholeDeviceRows(device, false);
    if (colour.alpha() == 255 || !wholeRows || rect.height() * scale <= bandRows) {
        painter.fillRect(rect, colour);
        return;
    }
    const int rows = std::max(1, int(bandRows / scale));
    for (int top = rect.top(); top <= rect.bottom(); top += rows)
        painter.fillRect(QRect(rect.left(), top, rect.width(), std::min(rows, rect.bottom() + 1 - top)), colour);
}

void drawRoundedRectOnPaintingThread(QPainter &painter, const QRectF &box, double radius)
{
    // Each call's rows stay under the engine's threshold: about three spans a row across a
    // filled, outlined box (its two edges and its inside).
    constexpr int bandRows = 24;
    const QTransform device = painter.deviceTransform();
    const double scale = device.m22();
    // Clips fall on whole device rows only under a whole scale and offset.
    const bool wholeRows = onWholeDeviceRows(device, true);
    const QPen pen = painter.pen();
    // How far the outline reaches either side of the box's edges.
    const double reach = pen.style() == Qt::NoPen ? 0
        : pen.isCosmetic()                        ? std::max(1.0, pen.widthF()) / scale / 2
                                                  : pen.widthF() / 2;
    const QRect rows = box.adjusted(-reach - 1, -reach - 1, reach + 1, reach + 1).toAlignedRect();
    const int bend = int(std::ceil(radius + reach)) + 2; // the rows where the outline bends, and a margin
    if (!wholeRows || rows.height() * scale <= bandRows || rows.height() <= 2 * bend) {
        painter.drawRoundedRect(box, radius, radius);
        return;
    }
    const Qt::ClipOperation clip = painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip;
    // Only the part the painter may still draw on (a paint event's damage, say) is drawn.
    const QRect drawable = painter.hasClipping() ? painter.clipBoundingRect().toAlignedRect() : rows;
    // The engine lays out a path's whole outline whatever the clip. A band where the box's
    // sides run straight, a row to spare either side, draws a plain box reaching a little past
    // the band every way, its own edges outside the clip; a band across a bend draws the box
    // cut short well past the band, the cut's bends outside the clip too.
    const int margin = int(std::ceil(reach)) + 2;
    const double straightFrom = std::ceil(box.top() + radius) + 1;
    const double straightTo = std::floor(box.bottom() - radius) - 1;
    const double past = std::ceil(radius + reach) + 2;
    const auto drawIn = [&](const QRect &area, int step) {
        for (int top = area.top(); top <= area.bottom(); top += step) {
            const QRect band(area.left(), top, area.width(), std::min(step, area.bottom() + 1 - top));
            if (!band.intersects(drawable))
                continue;
            painter.save();
            painter.setClipRect(band, clip);
            if (band.top() >= straightFrom && band.bottom() + 1 <= straightTo) {
                const double left = std::max(box.left(), double(band.left() - margin));
                const double right = std::min(box.right(), double(band.right() + 1 + margin));
                QPainterPath path;
                path.addRect(QRectF(left, band.top() - margin, right - left, band.height() + 2 * margin));
                painter.drawPath(path);
            } else {
                // The box's own bends where the band lies: a box shorter than its two bends
                // would have them flattened.
                const double from = std::max(box.top(), band.top() - past);
                const double to = std::min(box.bottom(), band.bottom() + 1 + past);
                const double cutTop = from > box.top() ? from - radius : box.top();
                const double cutBottom = to < box.bottom() ? to + radius : box.bottom();
                painter.drawRoundedRect(QRectF(box.left(), cutTop, box.width(), cutBottom - cutTop), radius, radius);
            }
            painter.restore();
        }
    };
    const int step = std::max(1, int(bandRows / scale));
    const QBrush brush = painter.brush();
    const bool plainBrush = brush.style() == Qt::NoBrush || brush.style() == Qt::SolidPattern;
    // The inside that neither the outline nor a bend nor a fill's soft edge touches, with a
    // column and a row to spare: there the box is its brush alone, a plain fill.
    const double bendReach = std::max(radius, reach);
    QRect inside(QPoint(int(std::floor(box.left() + reach)) + 1, int(std::ceil(box.top() + bendReach)) + 1),
                 QPoint(int(std::ceil(box.right() - reach)) - 2, int(std::floor(box.bottom() - bendReach)) - 2));
    // Without an outline, sides on whole device columns cover their pixels fully: between the
    // bends the box is a plain fill from side to side, and no tall strip is left to draw.
    const bool plainSides =
        reach == 0 && box.left() == std::floor(box.left()) && box.right() == std::floor(box.right());
    if (plainSides) {
        inside.setLeft(int(box.left()));
        inside.setRight(int(box.right()) - 1);
    }
    if (!plainBrush || inside.isEmpty() || !rows.contains(inside)) {
        drawIn(rows, step);
        return;
    }
    drawIn(QRect(QPoint(rows.left(), rows.top()), QPoint(rows.right(), inside.top() - 1)), step);
    // A side's narrow strip costs less in one call, shared out or not, than in many.
    const QRect left(QPoint(rows.left(), inside.top()), QPoint(inside.left() - 1, inside.bottom()));
    const QRect right(QPoint(inside.right() + 1, inside.top()), QPoint(rows.right(), inside.bottom()));
    if (!plainSides) {
        drawIn(left, left.height());
        drawIn(right, right.height());
    }
    drawIn(QRect(QPoint(rows.left(), inside.bottom() + 1), QPoint(rows.right(), rows.bottom())), step);
    if (brush.style() == Qt::SolidPattern && inside.intersects(drawable))
        fillRectOnPaintingThread(painter, inside & drawable, brush.color());
}

void fillPathOnPaintingThread(QPainter &painter, const QPainterPath &path, const QColor &colour)
{
    // A filled shape has about three spans a row (its two edges and its inside).
    constexpr int bandRows = 24;
    const QTransform device = painter.deviceTransform();
    const double scale = device.m22();
    const bool wholeRows = onWholeDeviceRows(device, true);
    const QRect rows = path.boundingRect().adjusted(-1, -1, 1, 1).toAlignedRect();
    if (!wholeRows || rows.height() * scale <= bandRows) {
        painter.fillPath(path, colour);
        return;
    }
    const Qt::ClipOperation clip = painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip;
    const int step = std::max(1, int(bandRows / scale));
    for (int top = rows.top(); top <= rows.bottom(); top += step) {
        painter.save();
        painter.setClipRect(QRect(rows.left(), top, rows.width(), std::min(step, rows.bottom() + 1 - top)), clip);
        painter.fillPath(path, colour);
        painter.restore();
    }
}

} // namespace quorvel
