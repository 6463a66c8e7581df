/*
 * Cuts a path into separate dash pieces measured in its own length, then strokes them with a solid
 * pen.
 */
#include "app/ui/plots/dashed_line.h"

#include <QPainter>

#include <algorithm>

namespace quorvel {

QPainterPath dashPieces(const QPainterPath &path, double drawn, double every)
{
    QPainterPath pieces;
    const double length = path.length();
    // A step of 0 or less would never let the loop below reach the end of the path.
    if (length <= 0 || drawn <= 0 || every <= 0)
        return pieces;
    // Points along the path, a pixel apart at most, so curves bend inside a piece.
    for (double start = 0; start < length; start += every) {
        // Cuts the last dash at the path's end: length 10 with 4 drawn every 7 gives 0–4 and 7–10.
        const double end = std::min(start + drawn, length);
        pieces.moveTo(path.pointAtPercent(path.percentAtLength(start)));
        for (double at = start + 1; at < end; at += 1)
            pieces.lineTo(path.pointAtPercent(path.percentAtLength(at)));
        pieces.lineTo(path.pointAtPercent(path.percentAtLength(end)));
    }
    return pieces;
}

void strokeDashed(QPainter &painter, const QPainterPath &path, double drawn, double every, const QPen &pen)
{
    QPen solid = pen;
    // A dash style left on the pen would break the pieces up again.
    solid.setStyle(Qt::SolidLine);
    painter.strokePath(dashPieces(path, drawn, every), solid);
}

} // namespace quorvel
