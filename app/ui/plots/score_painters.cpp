#include "app/ui/plots/score_painters.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {
double fraction(double value)
{
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

// Qt counts angles counter-clockwise in sixteenths of a degree; ours run clockwise.
int clockwiseSixteenths(double degrees)
{
    return int(std::lround(-degrees * 16));
}
} // namespace

void RingGaugePainter::paint(QPainter &painter, const QSizeF &size) const
{
    if (size.width() <= 0 || size.height() <= 0)
        return;
    const QRectF box = QRectF(QPointF(0, 0), size).adjusted(4.5, 4.5, -4.5, -4.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgba(trackColour), 9, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(box, 0, 360 * 16);
    const double f = fraction(value);
    if (f > 0) {
        painter.setPen(QPen(QColor::fromRgba(valueColour), 9, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(box, 90 * 16, clockwiseSixteenths(f * 360));
    }
    painter.restore();
}

int ScoreGlyphPainter::filledBars() const
{
    const double f = std::isfinite(value) ? value : 0.0;
    if (f <= 0)
        return 0;
    return std::clamp(int(std::ceil(3 * f)), 1, 3);
}

QRectF ScoreGlyphPainter::barRect(int index, const QSizeF &size)
{
    const double w = size.width();
    const double h = size.height();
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
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor::fromRgba(emptyColour), stroke, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(box, clockwiseSixteenths(144), clockwiseSixteenths(252));
        const double f = fraction(value);
        if (f > 0) {
            painter.setPen(QPen(QColor::fromRgba(filledColour), stroke, Qt::SolidLine, Qt::RoundCap));
            painter.drawArc(box, clockwiseSixteenths(144), clockwiseSixteenths(252 * f));
        }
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
