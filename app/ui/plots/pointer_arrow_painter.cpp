/*
 * Builds the arrow as one closed path and paints it in the painter's own coordinates, so the
 * caller places it by moving the painter.
 */
#include "app/ui/plots/pointer_arrow_painter.h"

#include <QPainter>

namespace quorvel {

QPainterPath PointerArrowPainter::outline()
{
    QPainterPath path(QPointF(2, 2));
    for (const QPointF corner : {QPointF(2, 19.5), QPointF(6.6, 15.1), QPointF(9.6, 21.7), QPointF(12.6, 20.4),
                                 QPointF(9.6, 13.9), QPointF(15.9, 13.9)})
        path.lineTo(corner);
    path.closeSubpath();
    return path;
}

void PointerArrowPainter::paint(QPainter &painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = outline();
    // The fill comes first; drawn later, it would cover the inner half of the white edge.
    painter.fillPath(path, Qt::black);
    QPen edge(Qt::white, 1.4);
    edge.setJoinStyle(Qt::RoundJoin);
    painter.strokePath(path, edge);
    painter.restore();
}

} // namespace quorvel
