#include "app/ui/core/blurred_paint.h"

#include "app/ui/core/blur.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>
#include <functional>

namespace quorvel {

double deviceScale(const QPainter &painter)
{
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    return ratio * std::sqrt(std::abs(painter.worldTransform().determinant()));
}

namespace {

void paintBlurred(QPainter &painter, const QRectF &bounds, double sigma, const std::function<void(QPainter &)> &draw)
{
    if (!(sigma > 0)) {
        draw(painter);
        return;
    }
    const double scale = deviceScale(painter);
    const QRectF area = bounds.adjusted(-3 * sigma, -3 * sigma, 3 * sigma, 3 * sigma);
    const QRect pixels = QRectF(area.topLeft() * scale, area.size() * scale).toAlignedRect();
    if (pixels.isEmpty())
        return;
    QImage layer(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-pixels.topLeft());
        p.scale(scale, scale);
        draw(p);
    }
    gaussianBlur(layer, sigma * scale);
    layer.setDevicePixelRatio(scale);
    painter.drawImage(QPointF(pixels.topLeft()) / scale, layer);
}

} // namespace

void fillPathBlurred(QPainter &painter, const QPainterPath &path, const QBrush &brush, double sigma)
{
    paintBlurred(painter, path.boundingRect(), sigma, [&](QPainter &p) { p.fillPath(path, brush); });
}

void strokePathBlurred(QPainter &painter, const QPainterPath &path, const QPen &pen, double sigma)
{
    const double half = pen.widthF() / 2;
    paintBlurred(painter, path.boundingRect().adjusted(-half, -half, half, half), sigma,
                 [&](QPainter &p) { p.strokePath(path, pen); });
}

} // namespace quorvel
