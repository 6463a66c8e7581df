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
    return [ratio](const ScenePieceKey &, const QSizeF &size, const std::function<void(QPainter &)> &build) {
        QPixmap pixmap(std::max(1, int(std::ceil(size.width() * ratio))), std::max(1, int(std::ceil(size.height() * ratio))));
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        build(painter);
        return pixmap;
    };
}

void drawScaledPiece(QPainter &painter, const QPixmap &piece, const QPointF &topLeft, double scale)
{
    if (scale == 1) {
        painter.drawPixmap(topLeft, piece);
        return;
    }
    const QSizeF size = piece.deviceIndependentSize();
    const QPointF centre = topLeft + QPointF(size.width() / 2, size.height() / 2);
    painter.save();
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.drawPixmap(QPointF(-size.width() / 2, -size.height() / 2), piece);
    painter.restore();
}

} // namespace quorvel
