#pragma once

// Shapes painted under a normal blur: the path is drawn into a layer at the painter's
// device resolution with a margin of three sigmas, blurred there, and laid down.

#include <QBrush>
#include <QPainterPath>
#include <QPen>

class QPainter;

namespace quorvel {

// The painter's device pixels per logical pixel, its transform included.
double deviceScale(const QPainter &painter);

void fillPathBlurred(QPainter &painter, const QPainterPath &path, const QBrush &brush, double sigma);
void strokePathBlurred(QPainter &painter, const QPainterPath &path, const QPen &pen, double sigma);

} // namespace quorvel
