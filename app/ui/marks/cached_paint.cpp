/*
 * Completes the caller's key with ratio, size and sub-pixel offset, and runs the callback only
 * when the cache holds no pixmap under it; two places share a pixmap only if all of these match.
 */
#include "app/ui/marks/cached_paint.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

#include <cmath>

namespace quorvel {

void paintCached(QPainter &painter, const QRectF &area, const QString &key,
                 const std::function<void(QPainter &painter)> &paint)
{
    if (area.isEmpty())
        return;
    const QTransform device = painter.deviceTransform();
    // Qt orders transform types by complexity, so this takes scaling, rotation and shear; save and
    // restore keep the callback's changes out of the caller's painter.
    if (device.type() > QTransform::TxTranslate) {
        painter.save();
        painter.translate(area.topLeft());
        paint(painter);
        painter.restore();
        return;
    }
    // The pixmap starts on the whole device pixel at or before the area and keeps the
    // area's fraction of a pixel, so the copy lands where painting directly would.
    const double ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    const QPointF onDevice = device.map(area.topLeft());
    // At ratio 1 a left edge at 10.3 gives 10 and a fraction of 0.3, so a piece 16 wide needs 17
    // pixels, drawn from 10.
    const QPointF whole(std::floor(onDevice.x() * ratio) / ratio, std::floor(onDevice.y() * ratio) / ratio);
    const QPointF fraction = onDevice - whole;
    const QString fullKey = key +
        QStringLiteral("|%1|%2x%3|%4,%5")
            .arg(ratio)
            .arg(area.width())
            .arg(area.height())
            .arg(fraction.x())
            .arg(fraction.y());
    QPixmap pixmap;
    if (!QPixmapCache::find(fullKey, &pixmap)) {
        pixmap = QPixmap(int(std::ceil((area.width() + fraction.x()) * ratio)),
                         int(std::ceil((area.height() + fraction.y()) * ratio)));
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter onPixmap(&pixmap);
        // Only the hints carry over from the caller's painter, so the callback must set its own
        // pen, brush and font.
        onPixmap.setRenderHints(painter.renderHints());
        onPixmap.translate(fraction);
        paint(onPixmap);
        onPixmap.end();
        QPixmapCache::insert(fullKey, pixmap);
    }
    painter.drawPixmap(area.topLeft() - fraction, pixmap);
}

} // namespace quorvel
