// Plot labels, the map label cache, the chart tooltip, dashes and the repaint rules.
#include "app/ui/core/app_fonts.h"
#include "app/ui/plots/chart_tooltip.h"
#include "app/ui/plots/dashed_line.h"
#include "app/ui/plots/glass_painters.h"
#include "app/ui/plots/plot_label.h"
#include "app/ui/plots/pointer_arrow_painter.h"
#include "app/ui/plots/score_painters.h"
#include "app/ui/plots/sparkline_painter.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {
// GoogleTest calls SetUp once, when the run starts and before the first test, so the widths and
// heights measured below come from the app's registered fonts. A test that measured text without
// it could get the metrics of a fallback font.
struct Fonts : testing::Environment
{
    void SetUp() override { registerAppFonts(); }
};
// The variable exists so that the call runs during static initialisation, before the tests start.
// GoogleTest takes ownership of the environment and deletes it, so nothing here may.
const auto *fontsEnvironment = testing::AddGlobalTestEnvironment(new Fonts);
} // namespace

TEST(PlotLabel, OneLineCutWithAnEllipsis)
{
    const PlotLabel whole = layoutPlotLabel(QStringLiteral("keyword volume"), Qt::black);
    EXPECT_EQ(whole.text(), QStringLiteral("keyword volume"));
    // The limit is half the measured width of the full text, so a cut is forced whatever the
    // font's metrics are.
    const PlotLabel cut = layoutPlotLabel(QStringLiteral("keyword volume"), Qt::black, 10, 500, whole.width() / 2);
    EXPECT_TRUE(cut.text().endsWith(QStringLiteral("…")));
    EXPECT_LE(cut.width(), whole.width() / 2);
    // chopped(1) drops the ellipsis, which is a single QChar. What remains must be a prefix, so
    // text is lost from the end and not from the middle.
    EXPECT_TRUE(QStringLiteral("keyword volume").startsWith(cut.text().chopped(1)));
    // A line break stays one line: the height of one line, the break a space.
    const PlotLabel broken = layoutPlotLabel(QStringLiteral("two\nlines"), Qt::black);
    EXPECT_EQ(broken.text(), QStringLiteral("two lines"));
    EXPECT_DOUBLE_EQ(broken.height(), whole.height());
    // Digits of the plot font line up: "111" is as wide as "888".
    EXPECT_NEAR(layoutPlotLabel(QStringLiteral("111"), Qt::black).width(),
                layoutPlotLabel(QStringLiteral("888"), Qt::black).width(), 0.05);
}

TEST(PlotLabel, MapLabelCacheEmptiesPastFourThousand)
{
    const QSizeF size = measureMapLabel(QStringLiteral("alpha"), 600, 12, QStringLiteral("42"));
    // Measuring takes no colour and laying out does, yet both must give the same size, or room
    // reserved from the measurement would not fit the painted label.
    EXPECT_EQ(size, layoutMapLabel(QStringLiteral("alpha"), Qt::red, QStringLiteral("42"), 600, {}, 12).size());
    EXPECT_GT(measureMapLabel(QStringLiteral("alpha"), 600, 12, QStringLiteral("42")).width(),
              measureMapLabel(QStringLiteral("alpha"), 600, 12).width());
    // The condition reads the cache's own size, so entries left by the calls above count too. Each
    // text is new and adds one entry; the loop's only exit is the size passing 4000, which happens
    // at 4001.
    for (int i = 0; mapLabelCacheSize() <= 4000; ++i)
        measureMapLabel(QStringLiteral("label %1").arg(i), 500, 10);
    EXPECT_EQ(mapLabelCacheSize(), 4001);
    // The limit is checked when a further entry arrives: the 4001 entries are dropped first and
    // the new one is stored after, which leaves 1.
    measureMapLabel(QStringLiteral("one more"), 500, 10);
    EXPECT_EQ(mapLabelCacheSize(), 1);
}

TEST(ChartTooltip, PlacementBesideTheAnchor)
{
    ChartTooltip tooltip{
        QStringLiteral("12 March"),
        {{Qt::red, QStringLiteral("rank"), QStringLiteral("3"), std::nullopt, QString(), std::nullopt, false}}};
    const QSizeF plot(600, 300);
    // The anchor spans x 94 to 106 around y 150. The box starts 10 past its right side, at 116,
    // and is centred on the y.
    const QRectF right = chartTooltipBox(tooltip, plot, 94, 150, 106);
    EXPECT_EQ(right.left(), 116);
    EXPECT_EQ(right.center().y(), 150);
    // Near the right edge it flips to the left of the anchor.
    const QRectF flipped = chartTooltipBox(tooltip, plot, 574, 150, 586);
    // Starting at 586 + 10 = 596 would leave 4 of the 600 pixels, so the box ends 10 before the
    // anchor's left side instead: 574 - 10 = 564.
    EXPECT_DOUBLE_EQ(flipped.right(), 564);
    // Wider than the plot: at x = 0; taller: at y = 0.
    EXPECT_EQ(chartTooltipBox(tooltip, {40, 300}, 20, 150, 30).left(), 0);
    // One row already needs more than 26 + 17 = 43 pixels, so a plot 30 high cannot hold the box
    // and its top is pinned to 0.
    EXPECT_EQ(chartTooltipBox(tooltip, {600, 30}, 20, 15, 30).top(), 0);
    // Sizes: no rows is the title's height plus 26; each row adds 17.
    const double titleHeight = layoutPlotLabel(tooltip.title, Qt::black, 11, 600).height();
    EXPECT_DOUBLE_EQ(right.height(), titleHeight + 26 + 17);
    // The rectangle in right was computed while the row was still there, so only the boxes
    // computed from here on shrink.
    tooltip.rows.clear();
    EXPECT_DOUBLE_EQ(chartTooltipBox(tooltip, plot, 94, 150, 106).height(), titleHeight + 26);
}

TEST(ChartTooltip, PaintsAnOpaqueBoxWithItsMarker)
{
    // QColor built from a plain RGB number is opaque, which is why the marker's pixel is later
    // compared with 0xFF in the alpha byte.
    ChartTooltip tooltip{QStringLiteral("Day"),
                         {{QColor(0x3857F6), QStringLiteral("volume"), QStringLiteral("41"), std::nullopt,
                           QStringLiteral("+3"), std::nullopt, false}},
                         TooltipMarker::square,
                         Palette::lightPlain()};
    QImage image(300, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QRectF box = paintChartTooltip(tooltip, painter, image.size(), 10, 60, 20);
    painter.end();
    EXPECT_EQ(qAlpha(image.pixel(box.center().toPoint())), 255);
    // The 10 above the title and the 6 below it are part of the fixed 26. Adding 8.5, half of a
    // row's 17, puts the probe at the marker's middle height.
    const double rowTop = box.top() + 10 + layoutPlotLabel(QStringLiteral("Day"), Qt::black, 11, 600).height() + 6;
    EXPECT_EQ(image.pixel(int(box.left() + 14), int(rowTop + 8.5)), 0xFF3857F6u);
    EXPECT_EQ(qAlpha(image.pixel(int(box.right()) + 2, int(box.center().y()))), 0);
}

TEST(DashedLine, FourEveryEightOnAHundredPixels)
{
    // Ten clear pixels follow the line's end at 100. The loop below stores a run only on meeting a
    // clear pixel, so without them the last dash would be lost.
    QImage image(110, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QPainterPath line(QPointF(0, 1.5));
    line.lineTo(100, 1.5);
    // A pen 1 wide at y 1.5 covers pixel row 1 exactly. The flat cap keeps each dash at 4; a
    // square or round cap would lengthen it at both ends.
    strokeDashed(painter, line, 4, 8, QPen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap));
    painter.end();
    QList<int> pieces;
    int run = 0;
    for (int x = 0; x < image.width(); ++x) {
        if (qAlpha(image.pixel(x, 1)) > 128) {
            ++run;
        } else if (run > 0) {
            pieces.append(run);
            run = 0;
        }
    }
    // With parentheses this is thirteen fours, not the list 13, 4. Dashes start at 0, 8 and so on
    // up to 96, and the last one, 96 to 100, is still whole.
    EXPECT_EQ(pieces, QList<int>(13, 4));
}

TEST(RepaintRules, EachPainterAgainstItsPrevious)
{
    const SeriesValues values{1, 2, 3};
    const SparklinePainter spark{values, 0xFF000000};
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_FALSE((SparklinePainter{values, 0xFF000000}.shouldRepaint(spark))); // the same list
    // Equal numbers in a separately built list count as a change, so a caller must hand on the
    // same list to avoid a repaint.
    EXPECT_TRUE((SparklinePainter{SeriesValues{1, 2, 3}, 0xFF000000}.shouldRepaint(spark))); // rebuilt
    EXPECT_TRUE((SparklinePainter{values, 0xFF000001}.shouldRepaint(spark)));

    const ShadowList shadows = popoverShadows(true);
    const OuterShadowPainter shadow{SurfaceShape::rounded(10), Qt::LeftToRight, shadows};
    EXPECT_FALSE((OuterShadowPainter{SurfaceShape::rounded(10), Qt::LeftToRight, shadows}.shouldRepaint(shadow)));
    // Shadows follow the same rule: copying the elements into a new list asks for a repaint. The
    // shape is compared by value, since each rounded(10) here is built afresh and still matches.
    EXPECT_TRUE(
        (OuterShadowPainter{SurfaceShape::rounded(10), Qt::LeftToRight, ShadowList(shadows.begin(), shadows.end())}
             .shouldRepaint(shadow)));
    EXPECT_TRUE((OuterShadowPainter{SurfaceShape::rounded(11), Qt::LeftToRight, shadows}.shouldRepaint(shadow)));
    EXPECT_TRUE((OuterShadowPainter{SurfaceShape::rounded(10), Qt::RightToLeft, shadows}.shouldRepaint(shadow)));

    GlassFillPainter fill;
    fill.shape = SurfaceShape::pill();
    fill.fillColour = 0xFF111111;
    fill.sheenColour = 0x80FFFFFF;
    GlassFillPainter changed = fill;
    EXPECT_FALSE(changed.shouldRepaint(fill));
    // The copy matched a moment ago, so the edge blur alone causes the repaint.
    changed.edgeBlur = 2;
    EXPECT_TRUE(changed.shouldRepaint(fill));
    const GlassRimPainter rim{SurfaceShape::pill(), Qt::LeftToRight, 1, 2, 3, {}};
    EXPECT_TRUE((GlassRimPainter{SurfaceShape::pill(), Qt::LeftToRight, 1, 2, 3, 4}.shouldRepaint(rim)));
    EXPECT_FALSE((GlassRimPainter{SurfaceShape::pill(), Qt::LeftToRight, 1, 2, 3, {}}.shouldRepaint(rim)));

    const RingGaugePainter ring{0.5, 1, 2};
    EXPECT_FALSE((RingGaugePainter{0.5, 1, 2}.shouldRepaint(ring)));
    EXPECT_TRUE((RingGaugePainter{0.6, 1, 2}.shouldRepaint(ring)));
    const ScoreGlyphPainter glyph{QvMetricKind::volume, 0.5, 1, 2};
    // Only the metric kind differs here; score and colours being equal is not enough to skip the
    // repaint.
    EXPECT_TRUE((ScoreGlyphPainter{QvMetricKind::difficulty, 0.5, 1, 2}.shouldRepaint(glyph)));
    EXPECT_FALSE(PointerArrowPainter().shouldRepaint(PointerArrowPainter()));
}
