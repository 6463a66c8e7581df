/*
 * Draws a series as segments between neighbouring present values, with a missing value breaking
 * the line. Every position keeps 3 pixels from the edges, room for the dots of radius 2.2. The
 * scale is inverted, so the smallest value lies at the top.
 */
#include "app/ui/plots/sparkline_painter.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {
constexpr double dotRadius = 2.2;
}

double SparklinePainter::pointX(int index, double width) const
{
    // A lone value sits at the right end; the division below would be by zero.
    if (values.size() < 2)
        return width - 3;
    // Four values on a width of 66 lie at 3, 23, 43 and 63.
    return 3 + index * (width - 6) / double(values.size() - 1);
}

double SparklinePainter::valueY(double value, double height) const
{
    return height - 3 - (height - 6) * ValueScale::of(values, true).scaleFraction(value);
}

void SparklinePainter::paint(QPainter &painter, const QSizeF &size) const
{
    const ValueScale scale = ValueScale::of(values, true);
    if (!scale.hasValues || size.width() <= 0 || size.height() <= 0)
        return;
    // The same mapping as valueY, which scans the whole list on each call; here the scale is found
    // once. The index must be that of a present value, since it is dereferenced.
    const auto point = [&](int i) {
        return QPointF(pointX(i, size.width()),
                       size.height() - 3 - (size.height() - 6) * scale.scaleFraction(*values[i]));
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor lineColour = QColor::fromRgba(colour);
    lineColour.setAlphaF(lineColour.alphaF() * 0.85f);
    QPen line(lineColour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QColor dotColour = QColor::fromRgba(colour);

    std::optional<QPointF> previous;
    int last = -1;
    for (int i = 0; i < values.size(); ++i) {
        if (!isPresent(values[i])) {
            previous.reset();
            continue;
        }
        const QPointF here = point(i);
        last = i;
        if (previous) {
            painter.setPen(line);
            painter.drawLine(*previous, here);
        } else if (i + 1 >= values.size() || !isPresent(values[i + 1])) {
            // With no present neighbour on either side, no segment would show this reading.
            painter.setPen(Qt::NoPen);
            painter.setBrush(dotColour);
            painter.drawEllipse(here, dotRadius, dotRadius);
        }
        previous = here;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(dotColour);
    // The scale has values, so the loop has set last to a valid index.
    painter.drawEllipse(point(last), dotRadius, dotRadius);
    painter.restore();
}

} // namespace quorvel
