// Scales, sparklines, gauges and the pointer arrow, probed pixel by pixel.
#include "app/ui/plots/pointer_arrow_painter.h"
#include "app/ui/plots/score_painters.h"
#include "app/ui/plots/sparkline_painter.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace quorvel;

namespace {

// Starts from full transparency, so an alpha of 0 in the result means that nothing was painted
// there.
QImage paintOn(QSize size, const std::function<void(QPainter &)> &paint)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter);
    return image;
}

// Coordinates are truncated, not rounded: (41.7, 13.7) reads pixel (41, 13). The point has to lie
// inside the image.
int alphaAt(const QImage &image, QPointF at)
{
    return qAlpha(image.pixel(int(at.x()), int(at.y())));
}

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

} // namespace

// The flag given to ValueScale::of turns the scale over: with true the smallest value gets
// fraction 1 and the first label, with false the largest does.
TEST(ValueScale, FractionsAndEndLabels)
{
    const auto format = [](double v) { return QString::number(v); };
    const ValueScale ranks = ValueScale::of({8, 5, 3}, true);
    EXPECT_EQ(ranks.scaleFraction(3), 1); // the best rank on top
    EXPECT_EQ(ranks.scaleFraction(8), 0);
    EXPECT_EQ(ranks.scaleEndLabels(format), (QStringList{"3", "8"}));
    // The missing reading and the NaN are left out of the range, which stays 3 to 8.
    const ValueScale volume = ValueScale::of({8, std::nullopt, 5, notANumber, 3}, false);
    EXPECT_EQ(volume.min, 3);
    EXPECT_EQ(volume.max, 8);
    // (5 − 3) / (8 − 3) = 0.4.
    EXPECT_DOUBLE_EQ(volume.scaleFraction(5), 0.4);
    EXPECT_EQ(volume.scaleEndLabels(format), (QStringList{"8", "3"}));
    // With min equal to max the fraction would be 0 / 0; the scale answers the middle, 0.5, and
    // gives one label instead of the same one twice.
    const ValueScale flat = ValueScale::of({4, 4}, true);
    EXPECT_EQ(flat.scaleFraction(4), 0.5);
    EXPECT_EQ(flat.scaleEndLabels(format), (QStringList{"4"}));
    // Infinity does not count as a reading either, so this series has no range and no labels.
    const ValueScale none = ValueScale::of({std::nullopt, infinity}, false);
    EXPECT_FALSE(none.hasValues);
    EXPECT_TRUE(none.scaleEndLabels(format).isEmpty());
}

TEST(Sparkline, RunsDotsAndTheLastReading)
{
    // 10, missing, 12, 13 on 64 × 22: a lone dot at day 0 and a line from day 2 to day 3.
    const SparklinePainter spark{{10, std::nullopt, 12, 13}, 0xFF3857F6};
    const QImage image = paintOn({64, 22}, [&](QPainter &p) { spark.paint(p, {64, 22}); });
    // The expected positions come from the painter's own pointX and valueY, so the probes follow
    // its layout; the two fixed points below pin that layout down.
    const QPointF day0(spark.pointX(0, 64), spark.valueY(10, 22));
    const QPointF day2(spark.pointX(2, 64), spark.valueY(12, 22));
    const QPointF day3(spark.pointX(3, 64), spark.valueY(13, 22));
    // The ends keep 3 pixels from each side: x runs from 3 to 64 − 3 = 61 and y from 3 to 22 − 3 =
    // 19.
    EXPECT_EQ(day0, QPointF(3, 3)); // smallest value on top
    EXPECT_EQ(day3, QPointF(61, 19));
    EXPECT_GT(alphaAt(image, day0), 200);
    EXPECT_GT(alphaAt(image, (day2 + day3) / 2), 150);
    // Nothing between day 0 and day 2: the missing day breaks the line.
    EXPECT_EQ(alphaAt(image, (day0 + day2) / 2), 0);
    EXPECT_GT(alphaAt(image, day3), 200);
}

TEST(Sparkline, SingleReadingAndNothingToDraw)
{
    // A lone reading is drawn where the last day stands, at the right end, and not at the left
    // where the first day would be.
    const SparklinePainter one{{42}, 0xFF000000};
    const QImage single = paintOn({56, 14}, [&](QPainter &p) { one.paint(p, {56, 14}); });
    EXPECT_GT(alphaAt(single, {53, 7}), 200); // W − 3, mid-height
    EXPECT_EQ(alphaAt(single, {20, 7}), 0);
    // An empty series and one holding only unusable readings both have to leave the image exactly
    // as an unpainted one.
    for (const SeriesValues &values : {SeriesValues{}, SeriesValues{std::nullopt, notANumber, -infinity}}) {
        const SparklinePainter nothing{values, 0xFF000000};
        const QImage image = paintOn({56, 14}, [&](QPainter &p) { nothing.paint(p, {56, 14}); });
        EXPECT_EQ(image, paintOn({56, 14}, [](QPainter &) {}));
    }
    // A width of 0 draws nothing, even though the series has two good readings.
    const SparklinePainter zero{{1, 2}, 0xFF000000};
    EXPECT_EQ(paintOn({20, 20}, [&](QPainter &p) { zero.paint(p, {0, 20}); }), paintOn({20, 20}, [](QPainter &) {}));
}

TEST(ScoreGlyph, DifficultyBarsPerValue)
{
    // The counts agree with three times the value rounded up and held within 0 to 3: 0.34 gives
    // 1.02 and so 2 bars, 0.67 gives 2.01 and so 3. Any value above 0 lights at least one bar; a
    // negative value or NaN lights none.
    const struct
    {
        double value;
        int lit;
    } cases[] = {{0, 0}, {-0.5, 0}, {notANumber, 0}, {0.01, 1}, {0.34, 2}, {0.5, 2}, {0.67, 3}, {1.3, 3}};
    for (const auto &c : cases) {
        const ScoreGlyphPainter glyph{QvMetricKind::difficulty, c.value, 0xFFFF0000, 0xFF0000FF};
        EXPECT_EQ(glyph.filledBars(), c.lit) << c.value;
        const QImage image = paintOn({130, 130}, [&](QPainter &p) { glyph.paint(p, {130, 130}); });
        for (int j = 0; j < 3; ++j) {
            // The centre of a bar is well away from its smoothed edges, so the colour can be
            // compared exactly.
            const QRgb centre = image.pixel(ScoreGlyphPainter::barRect(j, {130, 130}).center().toPoint());
            EXPECT_EQ(centre, j < c.lit ? 0xFFFF0000u : 0xFF0000FFu) << c.value << " bar " << j;
        }
    }
    // A glyph 13 wide: bars 3.12 wide with gaps of 1.82, heights 0.42, 0.71 and 1.0.
    const QRectF middle = ScoreGlyphPainter::barRect(1, {13, 13});
    // The width is 0.24 and the gap 0.14 of the glyph's width, and the bars fill it: 3 × 3.12 + 2
    // × 1.82 = 13.
    EXPECT_NEAR(middle.width(), 3.12, 1e-9);
    EXPECT_NEAR(middle.left(), 3.12 + 1.82, 1e-9);
    EXPECT_NEAR(middle.height(), 0.71 * 13, 1e-9);
    EXPECT_NEAR(ScoreGlyphPainter::barRect(2, {13, 13}).right(), 13, 1e-9);
}

TEST(ScoreGlyph, VolumeArcOpenAtTheBottom)
{
    // Probes on the arc's centre line at clockwise angles from the positive x axis.
    const double side = 200, stroke = 0.16 * side, radius = (side - stroke) / 2;
    // The y axis of an image points down, so a growing angle runs clockwise. The radius is 84
    // here, the middle of the 32 wide stroke.
    const auto at = [&](double degrees) {
        const double a = degrees * M_PI / 180;
        return QPointF(side / 2 + radius * std::cos(a), side / 2 + radius * std::sin(a));
    };
    // The whole arc spans 252 degrees, so 0.5 fills 126. Values above 1 stop at 252, and NaN fills
    // nothing.
    const struct
    {
        double value;
        double filledUpTo; // degrees past 144
    } cases[] = {{0, 0}, {0.5, 126}, {1.3, 252}, {notANumber, 0}};
    for (const auto &c : cases) {
        const ScoreGlyphPainter glyph{QvMetricKind::volume, c.value, 0xFFFF0000, 0xFF0000FF};
        const QImage image = paintOn({200, 200}, [&](QPainter &p) { glyph.paint(p, {side, side}); });
        // The arc runs from 144 to 396 degrees, which is 36 on the next turn, so 90 is the middle
        // of the gap.
        EXPECT_EQ(alphaAt(image, at(90)), 0) << c.value; // the open bottom
        // For 0.5 the probes up to 110 must be filled and those from 150 on empty; the one at 130
        // lies within 12 degrees of the end and is not judged.
        for (double past = 10; past < 252; past += 20) {
            const QRgb pixel = image.pixel(at(144 + past).toPoint());
            // Round caps reach half the stroke (about 11 degrees here) past each end.
            const bool filled = past < c.filledUpTo - 12;
            const bool empty = past > c.filledUpTo + 12;
            if (filled) {
                EXPECT_EQ(pixel, 0xFFFF0000u) << c.value << " at " << past;
            }
            if (empty) {
                EXPECT_EQ(pixel, 0xFF0000FFu) << c.value << " at " << past;
            }
        }
    }
}

TEST(RingGauge, FillsClockwiseFromTheTopAndNeverPastAFullTurn)
{
    const double side = 108;
    // Subtracting 90 turns an angle from the top into one from the positive x axis. The radius
    // (108 − 9) / 2 = 49.5 is the middle of a 9 wide ring.
    const auto at = [&](double clockwiseFromTop) {
        const double a = (clockwiseFromTop - 90) * M_PI / 180;
        const double r = (side - 9) / 2;
        return QPoint(int(side / 2 + r * std::cos(a)), int(side / 2 + r * std::sin(a)));
    };
    const struct
    {
        double value;
        double filledTo;
    } cases[] = {{0, 0}, {0.25, 90}, {0.75, 270}, {1.3, 360}, {-infinity, 0}};
    for (const auto &c : cases) {
        const RingGaugePainter ring{c.value, 0xFF00FF00, 0xFF808080};
        const QImage image = paintOn({108, 108}, [&](QPainter &p) { ring.paint(p, {side, side}); });
        // Probes stand at 15, 45, 75 and so on, at least 15 degrees from each quarter, so none
        // falls on the edge of a fill. 0.25 fills the first three.
        for (double angle = 15; angle < 360; angle += 30) {
            const QRgb expected = angle < c.filledTo ? 0xFF00FF00 : 0xFF808080;
            EXPECT_EQ(image.pixel(at(angle)), expected) << c.value << " at " << angle;
        }
        // The middle of the ring stays unpainted, track included.
        EXPECT_EQ(alphaAt(image, {54, 54}), 0);
    }
}

TEST(PointerArrow, BlackInsideWithAWhiteEdge)
{
    const QImage image = paintOn({18, 24}, [](QPainter &p) { PointerArrowPainter().paint(p); });
    EXPECT_EQ(image.pixel(5, 12), 0xFF000000u);
    // The 1.4 wide edge on x = 2 covers 0.7 of the pixel column left of it, in white.
    EXPECT_EQ(qUnpremultiply(image.pixel(1, 10)) | 0xFF000000u, 0xFFFFFFFFu);
    // 0.7 × 255 = 178.5; the tolerance of 3 leaves room for rounding in the edge smoothing.
    EXPECT_NEAR(alphaAt(image, {1, 10}), 0.7 * 255, 3);
    EXPECT_EQ(alphaAt(image, {15, 4}), 0);
    EXPECT_EQ(alphaAt(image, {1, 22}), 0);
    // Asks the path itself, independent of stroke and smoothing.
    EXPECT_TRUE(PointerArrowPainter::outline().contains(QPointF(9, 18)));
}
