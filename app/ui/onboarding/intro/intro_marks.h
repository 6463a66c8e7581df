#pragma once

// The app's own marks (rank, move, score, tag) as the intro's pictures draw them: static
// ones painted into a cached piece, counted ones painted anew on every frame.

#include <QPointF>
#include <QRectF>
#include <QSize>

class QColor;
class QPainter;
class QWidget;

namespace quorvel {

class RankBadge;
class ScoreGauge;

// The widget's own painting at the painter's origin, at its size hint.
void paintWidgetInto(QPainter &painter, QWidget &widget);
void paintWidgetInto(QPainter &painter, QWidget &widget, const QSize &size);
// The badge's runs right-aligned in the box, centred vertically.
void paintRankBadgeAt(QPainter &painter, const RankBadge &badge, const QRectF &box);
// The gauge's glyph and number from the left edge of the box, centred vertically, or
// ending at its right edge.
void paintScoreGaugeAt(QPainter &painter, const ScoreGauge &gauge, const QRectF &box, bool alignRight = false);

// A filled five-pointed star fitted into the box.
void paintFilledStar(QPainter &painter, const QRectF &box, const QColor &colour);

} // namespace quorvel
