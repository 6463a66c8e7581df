// The fills that the painted rows and lines share, drawn into images and compared.
#include "app/ui/core/paint_basics.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <string>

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

namespace {

// A box with a translucent outline (of that width, none at 0) and ground (opaque or not) over
// a patterned ground, drawn in one call or in bands, in a painter of that scale.
QImage roundedBox(const QSize &size, const QRectF &box, double radius, double scale, bool banded, double penWidth = 1,
                  int groundAlpha = 230, const QRect &clip = QRect())
{
    QImage image(size * int(std::ceil(scale)), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 5) % 256, (y * 3) % 256, 120));
    QPainter painter(&image);
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    if (penWidth > 0)
        painter.setPen(QPen(QColor(255, 255, 255, 40), penWidth));
    else
        painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(20, 24, 30, groundAlpha));
    if (!clip.isNull())
        painter.setClipRect(clip);
    if (banded)
        drawRoundedRectOnPaintingThread(painter, box, radius);
    else
        painter.drawRoundedRect(box, radius, radius);
    return image;
}

} // namespace

// A tall box, one on half pixels as the settings page's frame lies, short and scaled ones,
// thick, missing and hairline outlines, opaque grounds: each pixel as one rounded box draws
// it (a band's seam, a corner cut or an inside filled past the outline shows as a row or a
// pixel that differs).
TEST(PaintBasics, ABandedRoundedBoxIsDrawnAsOneRoundedBox)
{
    const struct
    {
        QSize size;
        QRectF box;
        double radius;
        double scale;
        double penWidth = 1;
        int groundAlpha = 230;
        QRect clip = QRect(); // the part left to draw on, as a paint event's damage
    } cases[] = {
        {{300, 700}, QRectF(0.5, 0.5, 299, 699), 14, 1},
        {{300, 700}, QRectF(3, 7, 250, 600), 14, 1},
        {{120, 400}, QRectF(0.5, 0.5, 119, 399), 14, 2},
        {{120, 400}, QRectF(0.5, 0.5, 119, 399), 14, 1.5},
        {{200, 30}, QRectF(0.5, 0.5, 199, 29), 14, 1},
        {{200, 90}, QRectF(10.5, 4.5, 150, 80), 30, 1},
        {{300, 700}, QRectF(0.5, 0.5, 299, 699), 14, 1, 1, 255},
        {{300, 700}, QRectF(4.25, 3.75, 280.5, 690.5), 14, 1, 5},
        {{300, 700}, QRectF(2, 2, 290, 690), 14, 1, 0, 255},
        {{300, 700}, QRectF(0, 0, 300, 700), 16, 1, 0},
        {{300, 700}, QRectF(3, 7, 250, 600), 16, 2, 0},
        {{300, 700}, QRectF(3, 7, 250, 600), 16, 1.5, 0},
        {{300, 700}, QRectF(2.5, 3, 250, 600), 16, 1, 0},
        {{300, 700}, QRectF(2, 3, 250.5, 600), 16, 1, 0},
        {{300, 700}, QRectF(0.5, 0.5, 299, 699), 4, 2, 0.5},
        {{300, 700}, QRectF(8.5, 8.5, 280, 680), 90, 1},
        {{300, 700}, QRectF(0.5, 0.5, 299, 699), 14, 1, 1, 255, QRect(20, 5, 200, 300)},
        {{300, 700}, QRectF(0.5, 0.5, 299, 699), 14, 1, 1, 230, QRect(0, 650, 300, 50)},
        {{300, 700}, QRectF(0.5, 0.5, 299, 699), 14, 2, 1, 255, QRect(0, 100, 30, 400)},
        {{300, 700}, QRectF(0, 0, 300, 700), 16, 1, 0, 230, QRect(100, 10, 150, 9)},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(std::to_string(each.box.height()) + " high at " + std::to_string(each.scale) + ", outline " +
                     std::to_string(each.penWidth) + ", ground alpha " + std::to_string(each.groundAlpha) +
                     ", clip to " + std::to_string(each.clip.y()) + "+" + std::to_string(each.clip.height()));
        const QImage whole =
            roundedBox(each.size, each.box, each.radius, each.scale, false, each.penWidth, each.groundAlpha, each.clip);
        const QImage banded =
            roundedBox(each.size, each.box, each.radius, each.scale, true, each.penWidth, each.groundAlpha, each.clip);
        ASSERT_EQ(banded.size(), whole.size());
        int differing = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                if (whole.pixel(x, y) != banded.pixel(x, y) && differing++ < 5)
                    ADD_FAILURE() << "differs at " << x << "," << y << ": " << std::hex << whole.pixel(x, y) << " vs "
                                  << banded.pixel(x, y);
        EXPECT_EQ(differing, 0);
        EXPECT_NE(whole,
                  roundedBox(each.size, QRectF(), each.radius, each.scale, false, each.penWidth, each.groundAlpha))
            << "the box drew nothing";
    }
}

namespace {

// A translucent fill of the shape over a patterned ground, in a painter of that scale.
QImage filledShape(const QPainterPath &shape, double scale, bool banded)
{
    QImage image(QSize(160, 120) * int(std::ceil(scale)), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 3) % 256, (y * 7) % 256, 60));
    QPainter painter(&image);
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour(255, 240, 200, 70);
    if (banded)
        fillPathOnPaintingThread(painter, shape, colour);
    else
        painter.fillPath(shape, colour);
    return image;
}

QPainterPath roundedShape(const QRectF &box, double radius)
{
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    return shape;
}

} // namespace

// Short and tall shapes, on whole and half pixels, a pill and a circle, scaled: each pixel as
// one fill draws it (a band's seam shows as a row that differs).
TEST(PaintBasics, ABandedShapeIsFilledAsOneFill)
{
    QPainterPath circle;
    circle.addEllipse(QRectF(10.5, 3.25, 90, 90));
    const struct
    {
        QPainterPath shape;
        double scale;
    } cases[] = {
        {roundedShape(QRectF(4, 2, 140, 36), 10), 1},   {roundedShape(QRectF(4.5, 2.5, 140, 20), 10), 1},
        {roundedShape(QRectF(0, 0, 160, 110), 16), 1},  {roundedShape(QRectF(3, 5, 120, 30), 15), 2},
        {roundedShape(QRectF(3, 5, 120, 70), 12), 1.5}, {circle, 1},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(std::to_string(each.shape.boundingRect().height()) + " high at " + std::to_string(each.scale));
        const QImage whole = filledShape(each.shape, each.scale, false);
        EXPECT_EQ(filledShape(each.shape, each.scale, true), whole);
        EXPECT_NE(whole, filledShape(QPainterPath(), each.scale, false)) << "the shape filled nothing";
    }
}
