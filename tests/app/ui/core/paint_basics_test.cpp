// The fills that the painted rows and lines share, drawn into images and compared.
#include "app/ui/core/paint_basics.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// A translucent fill of the rectangle over a patterned ground, in a painter of that scale.
QImage filled(const QRect &rect, double scale, bool banded)
{
    QImage image(QSize(40, 700) * int(std::ceil(scale)), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 3) % 256, 90));
    QPainter painter(&image);
    painter.scale(scale, scale);
    const QColor colour(255, 255, 255, 23);
    if (banded)
        fillRectOnPaintingThread(painter, rect, colour);
    else
        painter.fillRect(rect, colour);
    return image;
}

} // namespace

// Tall, short, offset and scaled rectangles: every pixel blended once, as one fill does
// (a band drawn twice or left out shows as a row lighter or darker).
TEST(PaintBasics, ABandedFillBlendsEachPixelOnceAsOneFill)
{
    const struct
    {
        QRect rect;
        double scale;
    } cases[] = {
        {QRect(3, 0, 1, 690), 1}, {QRect(0, 5, 40, 600), 1},  {QRect(2, 7, 9, 63), 1},    {QRect(2, 7, 9, 65), 1},
        {QRect(1, 3, 5, 333), 2}, {QRect(1, 3, 5, 300), 1.5}, {QRect(0, 129, 7, 129), 1},
    };
    for (const auto &each : cases) {
        const QImage plain = filled(each.rect, each.scale, false);
        const QImage banded = filled(each.rect, each.scale, true);
        EXPECT_EQ(banded, plain) << each.rect.y() << "+" << each.rect.height() << " at " << each.scale;
        // The fill changed something: the comparison is of two fills, not of two grounds.
        EXPECT_NE(plain, filled(QRect(), each.scale, false));
    }
}
