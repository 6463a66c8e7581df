/*
 * Paints filled and stroked paths with a Gaussian blur by rendering them into an offscreen
 * premultiplied layer, blurring that and drawing it through the caller's painter. Both public fill
 * and stroke calls describe their paint as bytes and pass a drawing callback to one shared
 * routine. That routine looks for a finished layer in a process-wide cache under a key of paint,
 * blur and path geometry, and renders only on a miss.
 */
#include "app/ui/core/blurred_paint.h"

#include "app/ui/core/blur.h"

#include <QCache>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>
#include <functional>

namespace quorvel {

double deviceScale(const QPainter &painter)
{
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The root of the determinant is the geometric mean of the two axis scales, and rotation
    // leaves it unchanged: scaling by 2 and 8 at ratio 1 gives 4.
    return ratio * std::sqrt(std::abs(painter.worldTransform().determinant()));
}

namespace {

// Blurred layers are kept by what they hold, so a repaint that only moves through a shadow
// again (a hover nearby) lays down the kept layer instead of blurring once more.
QCache<QByteArray, QImage> &layerCache()
{
    static QCache<QByteArray, QImage> cache(64 * 1024 * 1024);
    return cache;
}

void append(QByteArray &key, double value)
{
    key.append(reinterpret_cast<const char *>(&value), sizeof value);
}

// The layer's content: the path in the layer's own pixels, the paint, the blur.
QByteArray layerKey(const QPainterPath &path, double scale, const QPoint &origin, const QByteArray &paint, double sigma)
{
    QByteArray key = paint;
    append(key, sigma * scale);
    append(key, double(path.fillRule()));
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        append(key, double(e.type));
        // Taken relative to the layer's corner, so a path moved by whole layer pixels can find its
        // layer again, while a different fraction of a pixel makes another key.
        append(key, e.x * scale - origin.x());
        append(key, e.y * scale - origin.y());
    }
    return key;
}

// The callback runs not at all on a cache hit, once for a new layer and twice for one too large to
// keep, so it must do nothing but paint.
void paintBlurred(QPainter &painter, const QPainterPath &path, const QRectF &bounds, double sigma,
                  const QByteArray &paint, const std::function<void(QPainter &)> &draw)
{
    // Written negated so that a NaN sigma also paints unblurred.
    if (!(sigma > 0)) {
        draw(painter);
        return;
    }
    const double scale = deviceScale(painter);
    const QRectF area = bounds.adjusted(-3 * sigma, -3 * sigma, 3 * sigma, 3 * sigma);
    const QRect pixels = QRectF(area.topLeft() * scale, area.size() * scale).toAlignedRect();
    if (pixels.isEmpty())
        return;
    const QByteArray key = layerKey(path, scale, pixels.topLeft(), paint, sigma);
    // The cache owns this layer and a later insert may delete it, so the pointer must not outlive
    // this call.
    QImage *kept = layerCache().object(key);
    if (!kept) {
        auto *layer = new QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied);
        layer->fill(Qt::transparent);
        {
            QPainter p(layer);
            p.setRenderHint(QPainter::Antialiasing);
            // Points are scaled first, then shifted: at scale 2 with the layer's left at 20, x =
            // 12 lands on column 4.
            p.translate(-pixels.topLeft());
            p.scale(scale, scale);
            draw(p);
        }
        gaussianBlur(*layer, sigma * scale);
        // Set only after drawing, since a painter opened on the layer would otherwise apply the
        // ratio on top of its own scaling.
        layer->setDevicePixelRatio(scale);
        kept = layer;
        if (!layerCache().insert(key, layer, int(std::min<qsizetype>(layer->sizeInBytes(), INT_MAX))))
            kept = nullptr; // too large to keep: the cache deleted it
        if (!kept) {
            // Paint it once without keeping it.
            QImage once(pixels.size(), QImage::Format_ARGB32_Premultiplied);
            once.fill(Qt::transparent);
            {
                QPainter p(&once);
                p.setRenderHint(QPainter::Antialiasing);
                p.translate(-pixels.topLeft());
                p.scale(scale, scale);
                draw(p);
            }
            gaussianBlur(once, sigma * scale);
            once.setDevicePixelRatio(scale);
            painter.drawImage(QPointF(pixels.topLeft()) / scale, once);
            return;
        }
    }
    painter.drawImage(QPointF(pixels.topLeft()) / scale, *kept);
}

} // namespace

void fillPathBlurred(QPainter &painter, const QPainterPath &path, const QBrush &brush, double sigma)
{
    // The leading word keeps a fill and a stroke of the same path from sharing a key.
    QByteArray paint("fill");
    append(paint, double(brush.color().rgba()));
    paint.append(char(brush.style()));
    paintBlurred(painter, path, path.boundingRect(), sigma, paint, [&](QPainter &p) { p.fillPath(path, brush); });
}

void strokePathBlurred(QPainter &painter, const QPainterPath &path, const QPen &pen, double sigma)
{
    const double half = pen.widthF() / 2;
    QByteArray paint("stroke");
    append(paint, double(pen.color().rgba()));
    append(paint, pen.widthF());
    paint.append(char(pen.joinStyle()));
    paint.append(char(pen.capStyle()));
    paintBlurred(painter, path, path.boundingRect().adjusted(-half, -half, half, half), sigma, paint,
                 [&](QPainter &p) { p.strokePath(path, pen); });
}

} // namespace quorvel
