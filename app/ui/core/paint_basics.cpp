#include "app/ui/core/paint_basics.h"

#include <QPainter>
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

} // namespace quorvel
