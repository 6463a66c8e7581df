/*
 * Turns weights into coloured rectangles and paints them inside a rounded clip. Each paint works
 * the segments out again from the current width, so no geometry is stored between resizes.
 */
#include "app/ui/keywords/share_bar.h"

#include "app/ui/core/theme_scope.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quorvel {

ShareBar::ShareBar(QList<double> weights, QList<QColor> colours, QWidget *parent)
    : QWidget(parent)
    , m_weights(std::move(weights))
    , m_colours(std::move(colours))
{
    setFixedHeight(barHeight);
}

QList<ShareBar::Segment> ShareBar::segments(double width) const
{
    // Each share counts in thousandths, a tiny one still as one.
    QList<qsizetype> drawn;
    QList<double> parts;
    double total = 0;
    const qsizetype count = std::min(m_weights.size(), m_colours.size());
    for (qsizetype i = 0; i < count; ++i)
        if (m_weights[i] > 0) {
            drawn << i;
            // With weights 0.5, 0.25 and 0.0002 the parts are 500, 250 and 1, so total is 751; in
            // a width of 120 two gaps leave 116, shared as about 77.2, 38.6 and 0.15.
            parts << std::max(1.0, std::round(m_weights[i] * 1000));
            total += parts.last();
        }
    // Returning here also keeps total above 0 for the division below.
    if (drawn.isEmpty())
        return {Segment{-1, QRectF(0, 0, width, barHeight), paletteSelectedFill(this)}};
    // A bar narrower than its gaps gets segments of width 0, not negative ones.
    const double room = std::max(0.0, width - segmentGap * double(drawn.size() - 1));
    QList<Segment> segments;
    double left = 0;
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        const double segmentWidth = room * parts[i] / total;
        segments << Segment{drawn[i], QRectF(left, 0, segmentWidth, barHeight), m_colours[drawn[i]]};
        left += segmentWidth + segmentGap;
    }
    return segments;
}

void ShareBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The whole bar is rounded: its segments are clipped to it.
    QPainterPath bar;
    bar.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.setClipPath(bar);
    for (const Segment &segment : segments(width()))
        painter.fillRect(segment.rect.adjusted(0, 0, 0, height() - barHeight), segment.colour);
}

} // namespace quorvel
