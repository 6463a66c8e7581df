#include "app/ui/onboarding/intro/intro_steps.h"

#include <QPainter>

#include <cmath>

namespace quorvel {

IntroStep finishedIntroStep()
{
    return [](int, int, const CubicCurve &) { return 1.0; };
}

IntroPieceSource uncachedIntroPieces(double ratio)
{
    return [ratio = std::max(1.0, ratio)](const ScenePieceKey &, const QSizeF &size,
                                          const std::function<void(QPainter &)> &build) {
        QPixmap pixmap(std::max(1, int(std::ceil(size.width() * ratio))),
                       std::max(1, int(std::ceil(size.height() * ratio))));
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        build(painter);
        return pixmap;
    };
}

void drawPiece(QPainter &painter, const QPointF &topLeft, const QPixmap &piece)
{
    // A piece's own edges are antialiased inside it. Laid down with antialiasing, a scaled
    // piece is filled as a polygon with partly covered edge spans, three to a row, and the
    // raster engine hands every batch of them to its thread pool: most of a frame's waking
    // of other cores. Without it the piece is one span to a row, sampled just as smoothly.
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    if (antialiased)
        painter.setRenderHint(QPainter::Antialiasing, false);
    painter.drawPixmap(QRectF(topLeft, piece.deviceIndependentSize()), piece, QRectF(piece.rect()));
    if (antialiased)
        painter.setRenderHint(QPainter::Antialiasing, true);
}

void drawScaledPiece(QPainter &painter, const QPixmap &piece, const QPointF &topLeft, double scale)
{
    if (scale == 1) {
        drawPiece(painter, topLeft, piece);
        return;
    }
    const QSizeF size = piece.deviceIndependentSize();
    const QPointF centre = topLeft + QPointF(size.width() / 2, size.height() / 2);
    painter.save();
    painter.translate(centre);
    painter.scale(scale, scale);
    drawPiece(painter, QPointF(-size.width() / 2, -size.height() / 2), piece);
    painter.restore();
}

} // namespace quorvel
