// Pixel probes of the glass painters on offscreen images.
#include "app/ui/plots/glass_painters.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

using namespace quorvel;

namespace {

// Paints into a transparent image of the given size, the area's origin at `origin`.
QImage render(QSize image, QPointF origin, const std::function<void(QPainter &)> &paint, double ratio = 1)
{
    // `image` is in logical units, while the buffer holds physical pixels: 240 x 200 at ratio 2
    // allocates 480 x 400. The ratio has to be set before the painter opens on the image, so that
    // painting code keeps using logical coordinates.
    QImage out(image * ratio, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(ratio);
    // A new QImage holds uninitialised data, so without this the alpha probes would read garbage.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.translate(origin);
    paint(painter);
    return out;
}

// Takes physical pixel indices counted from the image corner: neither the device pixel ratio nor
// the `origin` passed to render() is applied, so callers add both themselves.
int alphaAt(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

} // namespace

TEST(GlassPainters, NothingOnAnEmptyArea)
{
    const GlassFillPainter fill{
        SurfaceShape::rounded(10), Qt::LeftToRight, 0xFFFF0000, 0xFFFFFFFF, false, {}, 0xFFFFFFFF};
    const GlassRimPainter rim{
        SurfaceShape::rounded(10), Qt::LeftToRight, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000};
    const OuterShadowPainter shadow{SurfaceShape::rounded(10), Qt::LeftToRight, {{0xFF000000, {0, 4}, 8, 2}}};
    // Zero and negative extents are tried on each axis in turn. The colours above are mostly
    // opaque, so a stray stroke or fill would show in the comparison.
    for (const QSizeF size : {QSizeF(0, 40), QSizeF(40, 0), QSizeF(-5, 40), QSizeF(40, -1)}) {
        const QImage image = render({80, 80}, {20, 20}, [&](QPainter &p) {
            fill.paint(p, size);
            rim.paint(p, size);
            shadow.paint(p, size);
        });
        QImage blank(image.size(), image.format());
        blank.fill(Qt::transparent);
        EXPECT_EQ(image, blank) << size.width() << "x" << size.height();
    }
}

TEST(GlassPainters, ShadowsFallOnlyOutsideTheShape)
{
    const struct
    {
        const char *name;
        SurfaceShape shape;
        ShadowList shadows;
        double ratio;
    } cases[] = {
        {"popover light", SurfaceShape::rounded(14), {{0x1A000000, {0, 10}, 15, -3}, {0x1A000000, {0, 4}, 6, -4}}, 1},
        {"dark bar", SurfaceShape::pill(), {{0x8C000000, {0, 10}, 28, 0}}, 1},
        {"solid, no blur, ratio 2", SurfaceShape::rounded(6), {{0xFF000000, {0, 6}, 0, 4}}, 2},
        {"circle", SurfaceShape::circle(), {{0xFF000000, {3, 3}, 4, 2}}, 1},
    };
    for (const auto &c : cases) {
        const OuterShadowPainter painter{c.shape, Qt::LeftToRight, c.shadows};
        const QSizeF size(100, 60);
        const QImage image = render(
            {240, 200}, {70, 70}, [&](QPainter &p) { painter.paint(p, size); }, c.ratio);
        // Built at (70, 70) because the painter's translation does not apply to this path; it must
        // match the origin given to render().
        const QPainterPath inside = c.shape.path(QRectF(QPointF(70, 70), size), -1);
        int lit = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Tests the pixel's centre in logical units: at ratio 2, physical column 141 maps
                // to 70.75.
                const QPointF logical = QPointF(x + 0.5, y + 0.5) / c.ratio;
                // ASSERT leaves the whole test at the first lit pixel inside, rather than
                // reporting thousands of them.
                if (inside.contains(logical))
                    ASSERT_EQ(alphaAt(image, x, y), 0) << c.name << " at " << logical.x() << "," << logical.y();
                else if (alphaAt(image, x, y) > 0)
                    ++lit;
            }
        }
        // A painter that drew nothing would pass every inside check, so some lit pixels are
        // required. The probe after it sits at the area's horizontal centre, 70 + 50 = 120, and 3
        // below its bottom edge, 70 + 60 + 3 = 133.
        EXPECT_GT(lit, 100) << c.name;
        // Below the shape, where every offset points, the shadow shows.
        EXPECT_GT(alphaAt(image, int(120 * c.ratio), int(133 * c.ratio)), 0) << c.name;
    }
}

TEST(GlassPainters, EmptyShadowListPaintsNothing)
{
    const OuterShadowPainter painter{SurfaceShape::rounded(18), Qt::LeftToRight, {}};
    QImage backdrop(120, 120, QImage::Format_ARGB32_Premultiplied);
    backdrop.fill(QColor(40, 80, 120));
    // The copy shares its data until painting detaches it, so `backdrop` stays unchanged as the
    // reference.
    QImage painted = backdrop;
    QPainter p(&painted);
    p.translate(10, 10);
    painter.paint(p, {100, 100});
    p.end();
    EXPECT_EQ(painted, backdrop);
    EXPECT_EQ(painter.reach(), 0);
}

TEST(GlassPainters, RimOnTheShapeInsetByHalfLightsOneRow)
{
    // A square rim: the stroke of width 1 on the outline inset by 0.5 covers exactly the
    // outermost pixel row and column.
    const GlassRimPainter rim{SurfaceShape::rounded(0), Qt::LeftToRight, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, {}};
    const QImage image = render({60, 60}, {5, 5}, [&](QPainter &p) { rim.paint(p, {50, 50}); });
    // The area covers pixels 5 to 54, so rows 4 and 55 lie just outside and row 6 just inside.
    // Starting at 10 and stopping before 50 keeps clear of the side strokes.
    for (int x = 10; x < 50; ++x) {
        EXPECT_EQ(alphaAt(image, x, 5), 255) << x;
        EXPECT_EQ(alphaAt(image, x, 4), 0) << x;
        EXPECT_EQ(alphaAt(image, x, 6), 0) << x;
        EXPECT_EQ(alphaAt(image, x, 54), 255) << x;
        EXPECT_EQ(alphaAt(image, x, 55), 0) << x;
    }
    // Top red, bottom blue; on the sides the pure middle colour spans 50 − 2 × 23 = 4 rows.
    // The top row lies half a pixel into the gradient: 0.5 / 50 of the way to the middle at 0.46.
    EXPECT_NEAR(qRed(image.pixel(30, 5)), 255 * (1 - 0.01 / 0.46), 1);
    EXPECT_NEAR(qBlue(image.pixel(30, 54)), 255 * (1 - 0.01 / 0.46), 1);
    int pureMiddle = 0;
    for (int y = 5; y < 55; ++y)
        pureMiddle += image.pixel(5, y) == 0xFF00FF00;
    EXPECT_EQ(pureMiddle, 4);
    // The stop is a fraction of the height: 0.46 x 50 is 23 rows, 0.06 x 600 is 36.
    EXPECT_DOUBLE_EQ(GlassRimPainter::middleStop(50), 0.46);
    EXPECT_DOUBLE_EQ(GlassRimPainter::middleStop(600), 0.06);
}

TEST(GlassPainters, SheenFadesOverItsExtent)
{
    const struct
    {
        double height;
        std::optional<double> extent;
        bool reversed;
        // Expected end of the fade as a fraction of the height. Without an extent, 0.2 of 600 is
        // 120 rows, while a height of 100 gives the full 1.0; an explicit 1.7 is likewise capped
        // at 1.0.
        double stop;
    } cases[] = {{600, {}, false, 0.2}, {100, {}, false, 1.0}, {40, 0.75, true, 0.75}, {40, 1.7, false, 1.0}};
    for (const auto &c : cases) {
        // The base colour is fully transparent, so the alpha read below comes from the sheen
        // alone.
        const GlassFillPainter fill{
            SurfaceShape::rounded(0), Qt::LeftToRight, 0x00000000, 0xFFFFFFFF, c.reversed, c.extent, {}};
        EXPECT_DOUBLE_EQ(fill.sheenStop(c.height), c.stop) << c.height;
        const QImage image = render({20, int(c.height)}, {0, 0}, [&](QPainter &p) { fill.paint(p, {20, c.height}); });
        // A reversed sheen is strongest at the bottom row, so probes walk upwards. With height 40
        // and stop 0.75 the fade takes 30 rows: start is row 39, half strength row 24, and the
        // clear probe row 7.
        const int start = c.reversed ? int(c.height) - 1 : 0;
        const int step = c.reversed ? -1 : 1;
        const double fadeRows = c.stop * c.height;
        EXPECT_GE(alphaAt(image, 10, start), 250) << c.height;
        // Half-way through the fade the sheen is at half strength.
        EXPECT_NEAR(alphaAt(image, 10, start + step * int(fadeRows / 2)), 128, 6) << c.height;
        // Skipped when the fade fills the height, since the probe would fall outside the image.
        if (fadeRows + 2 < c.height) {
            EXPECT_EQ(alphaAt(image, 10, start + step * int(fadeRows + 2)), 0) << c.height;
        }
    }
}

TEST(GlassPainters, InnerEdgeGlowsOnlyInsideAndOnlyWhenGiven)
{
    // Transparent base and no sheen leave the edge glow as the only source of alpha. The area
    // starts at pixel 30 on both axes, so 29 is just outside and 31 is the second column in; row
    // 60 is clear of the rounded corners.
    GlassFillPainter fill{SurfaceShape::rounded(18), Qt::LeftToRight, 0x00000000, {}, false, {}, 0xFFFFFFFF, 3, 2};
    const QImage glowing = render({160, 120}, {30, 30}, [&](QPainter &p) { fill.paint(p, {100, 60}); });
    EXPECT_EQ(alphaAt(glowing, 29, 60), 0);
    EXPECT_EQ(alphaAt(glowing, 80, 29), 0);
    EXPECT_GT(alphaAt(glowing, 31, 60), 100);
    EXPECT_EQ(alphaAt(glowing, 80, 60), 0); // the middle, far from the edge

    // Only the edge colour changes between the two renders, so the difference at (31, 60) is due
    // to it.
    fill.edgeColour.reset();
    const QImage plain = render({160, 120}, {30, 30}, [&](QPainter &p) { fill.paint(p, {100, 60}); });
    EXPECT_EQ(alphaAt(plain, 31, 60), 0);
}
