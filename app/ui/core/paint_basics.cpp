#include "app/ui/core/paint_basics.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace quorvel {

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
    const bool wholeRows = device.type() <= QTransform::TxScale && scale >= 1 && scale == std::floor(scale) &&
        device.dy() == std::floor(device.dy());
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
    // Each call's rows stay under the engine's threshold: about three spans a row for a
    // filled, outlined box (its two edges and its inside).
    constexpr int bandRows = 24;
    const QTransform device = painter.deviceTransform();
    const double scale = device.m22();
    // Clips fall on whole device rows only under a whole scale and offset.
    const bool wholeRows = device.type() <= QTransform::TxScale && scale >= 1 && scale == std::floor(scale) &&
        device.m11() == scale && device.dx() == std::floor(device.dx()) && device.dy() == std::floor(device.dy());
    const QRect rows = box.adjusted(-1, -1, 1, 1).toAlignedRect();
    const int bend = int(std::ceil(radius)) + 2; // the rows where the outline bends, and a margin
    const int step = std::max(1, int(bandRows / scale));
    if (!wholeRows || rows.height() * scale <= bandRows || rows.height() <= 2 * bend) {
        painter.drawRoundedRect(box, radius, radius);
        return;
    }
    const Qt::ClipOperation clip = painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip;
    for (int top = rows.top(); top <= rows.bottom(); top += step) {
        const QRect band(rows.left(), top, rows.width(), std::min(step, rows.bottom() + 1 - top));
        painter.save();
        painter.setClipRect(band, clip);
        if (band.top() >= rows.top() + bend && band.bottom() <= rows.bottom() - bend) {
            // Between the bends a plain rectangle reaching past the band has the box's
            // edges there; its own top and bottom lie outside the clip.
            QPainterPath straight;
            straight.addRect(QRectF(box.left(), band.top() - 2, box.width(), band.height() + 4));
            painter.drawPath(straight);
        } else {
            painter.drawRoundedRect(box, radius, radius);
        }
        painter.restore();
    }
}

} // namespace quorvel
