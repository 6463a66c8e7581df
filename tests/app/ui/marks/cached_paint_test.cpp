// A piece painted once into the pixmap cache and copied: the copy lands on the pixels that
// painting directly gives, at any fraction of a pixel and pixel ratio; a scaled painter
// paints directly.
#include "app/ui/marks/cached_paint.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace quorvel;

namespace {

// An antialiased arc and a bar: edges that show a copy put a fraction of a pixel off.
void paintPiece(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath arc;
    arc.arcMoveTo(QRectF(1.5, 1.5, 11, 11), 216);
    arc.arcTo(QRectF(1.5, 1.5, 11, 11), 216, -252);
    painter.strokePath(arc, QPen(QColor(0x3D, 0xD5, 0x98), 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.fillRect(QRectF(3.3, 10.6, 7.1, 2.4), QColor(0xEA, 0x58, 0x0C, 0xC0));
}

// The largest difference of one channel between the images.
int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

QImage blank(double ratio)
{
    QImage image(int(40 * ratio), int(30 * ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(0x20, 0x24, 0x2A));
    return image;
}

} // namespace

TEST(CachedPaint, CopiesLandWherePaintingDirectlyWouldAndScaledPaintersPaintDirectly)
{
    QPixmapCache::clear();
    const struct
    {
        const char *name;
        QPointF at; // the piece's top left
        double ratio;
        double scale; // of the painter; 1: a move only
        int paints; // of the piece by this call
    } cases[] = {
        {"whole pixels", QPointF(4, 6), 1, 1, 1},
        {"the same again, from the cache", QPointF(4, 6), 1, 1, 0},
        {"other whole pixels, from the cache", QPointF(17, 3), 1, 1, 0},
        {"a fraction of a pixel", QPointF(4.5, 6.25), 1, 1, 1},
        {"another fraction", QPointF(9.75, 2.5), 1, 1, 1},
        {"pixel ratio 2", QPointF(4.25, 6), 2, 1, 1},
        {"pixel ratio 1.5", QPointF(3.1, 5.9), 1.5, 1, 1},
        {"a scaled painter", QPointF(2, 3), 1, 1.75, 1},
        {"a scaled painter again: never from the cache", QPointF(2, 3), 1, 1.75, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QImage direct = blank(c.ratio);
        {
            QPainter painter(&direct);
            painter.scale(c.scale, c.scale);
            painter.translate(c.at);
            paintPiece(painter);
        }
        QImage cached = blank(c.ratio);
        int paints = 0;
        {
            QPainter painter(&cached);
            painter.scale(c.scale, c.scale);
            paintCached(painter, QRectF(c.at, QSizeF(14, 14)), QStringLiteral("test piece"), [&](QPainter &onto) {
                ++paints;
                paintPiece(onto);
            });
        }
        EXPECT_EQ(paints, c.paints);
        // Blending once in the pixmap and once on the image rounds a step apart at most.
        EXPECT_LE(largestDifference(direct, cached), c.scale == 1 ? 2 : 0);
        EXPECT_NE(cached, blank(c.ratio)) << "something was drawn";
    }
}
