#pragma once

// What the pictures' builders are handed: a timed step and a source of built pieces. A
// scene passes its own clock and cache; a finished copy passes a step that answers 1 and
// a source that builds every piece afresh.

#include "app/ui/onboarding/intro/intro_scene_base.h"

#include <QPixmap>

#include <functional>

namespace quorvel {

using IntroStep = std::function<double(int start, int span, const CubicCurve &curve)>;
using IntroPieceSource =
    std::function<QPixmap(const ScenePieceKey &key, const QSizeF &size, const std::function<void(QPainter &)> &build)>;

IntroStep finishedIntroStep();
// Builds each piece on the call at the given device pixel ratio (at least 1), keeping nothing.
IntroPieceSource uncachedIntroPieces(double ratio);
// Draws a piece at its logical size, scaled by the painter alone.
void drawPiece(QPainter &painter, const QPointF &topLeft, const QPixmap &piece);
// Draws a piece (logical size from its ratio) with its centre scaled about its own centre.
void drawScaledPiece(QPainter &painter, const QPixmap &piece, const QPointF &topLeft, double scale);

} // namespace quorvel
