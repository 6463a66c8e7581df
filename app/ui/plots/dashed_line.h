#pragma once

// Dashed lines as the plots draw them: walking the path and stroking pieces, so a dash
// d/g is d pixels drawn every g pixels whatever the pen's width.

#include <QPainterPath>
#include <QPen>

class QPainter;

namespace quorvel {

QPainterPath dashPieces(const QPainterPath &path, double drawn, double every);
void strokeDashed(QPainter &painter, const QPainterPath &path, double drawn, double every, const QPen &pen);

} // namespace quorvel
