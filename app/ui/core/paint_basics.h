#pragma once
// Small pieces the painted tables and rows share when they draw their texts and fills.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QRectF>

class QPainter;
class QPainterPath;
class QWidget;

namespace quorvel {

// The widget's own font (its family, as the theme set it) at a pixel size and a weight.
QFont sizedFont(const QWidget *widget, double pixels, int weight);

// The colour with its alpha replaced by `alpha` (0 to 1).
QColor withAlpha(QColor colour, double alpha);

// Fills the rectangle as QPainter::fillRect does, every pixel once. A translucent fill of
// many rows is shared out by the raster engine among helper threads it wakes and waits
// for, which costs far more than a thin line's or a small box's pixels: the rectangle is
// filled in bands short enough to be filled on the painting thread.
void fillRectOnPaintingThread(QPainter &painter, const QRect &rect, const QColor &colour);

// Draws the box as QPainter::drawRoundedRect does with the painter's pen and brush, every
// pixel the same, in bands of rows short enough for the painting thread (a tall box's
// outline and fill are otherwise each shared out among the engine's helper threads); a
// solid brush's inside, away from the outline and the bends, is filled as a plain rectangle.
void drawRoundedRectOnPaintingThread(QPainter &painter, const QRectF &box, double radius);

// Fills the path as QPainter::fillPath does, every pixel the same, in bands of rows short
// enough for the painting thread. Each band lays out the whole path: for small shapes.
void fillPathOnPaintingThread(QPainter &painter, const QPainterPath &path, const QColor &colour);

} // namespace quorvel
