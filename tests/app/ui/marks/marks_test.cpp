// Score gauges, badges and loading placeholders, drawn offscreen.
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/placeholders.h"
#include "app/ui/marks/score_gauge.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvel;

TEST(ScoreGauge, TextFractionAndGlyphPerScore)
{
    registerAppFonts();
    // A score and an upper end that are equal read as a single score, while different ends read as
    // a range.
    const struct
    {
        const char *name;
        std::optional<double> score, upper;
        QString text;
        // The middle of the ends over 100, held to 0 to 1: 40 and 60 give 0.5, and 130 gives 1
        // although its text still says 130.
        double fraction;
        // The expected counts match three times the fraction rounded up: 0.30 gives 0.9 and one
        // bar, 0.5 gives 1.5 and two, 0.72 gives 2.16 and three.
        int litBars;
        // Set where there is no usable score. The glyph then takes a grey in place of the colour
        // passed in, and NaN counts as no score.
        bool muted;
    } cases[] = {
        {"no score", std::nullopt, std::nullopt, QStringLiteral("–"), 0, 0, true},
        {"not a number", std::nan(""), std::nullopt, QStringLiteral("–"), 0, 0, true},
        {"one score", 72, std::nullopt, QStringLiteral("72"), 0.72, 3, false},
        {"equal ends", 30, 30, QStringLiteral("30"), 0.30, 1, false},
        {"a range", 40, 60, QStringLiteral("40–60"), 0.5, 2, false},
        {"above 100", 130, std::nullopt, QStringLiteral("130"), 1, 3, false},
    };
    // Declared before the gauges, so the stack-built one further down is destroyed first and
    // leaves its parent; the heap-built ones are deleted by the window.
    QWidget window;
    ThemeScope::install(&window, buildAppTheme(true, false));
    for (const auto &c : cases) {
        for (const QvMetricKind kind : {QvMetricKind::volume, QvMetricKind::difficulty}) {
            auto *gauge = new ScoreGauge(kind, c.score, c.upper, 0xFF3DD598, 13, &window);
            EXPECT_EQ(gauge->text(), c.text) << c.name;
            EXPECT_DOUBLE_EQ(gauge->fraction(), c.fraction) << c.name;
            EXPECT_EQ(gauge->glyph().filledColour, c.muted ? 0xFF757575u : 0xFF3DD598u) << c.name;
            EXPECT_EQ(gauge->glyph().emptyColour, 0x17FFFFFFu);
            if (kind == QvMetricKind::difficulty) {
                EXPECT_EQ(gauge->glyph().filledBars(), c.litBars) << c.name;
            }
            // A range is a size and a half smaller.
            EXPECT_EQ(gauge->textSize(), c.upper && c.score && *c.upper != *c.score ? 11.5 : 13) << c.name;
        }
    }
    // The glyph is a square of 1 + font size, the text 5 after it.
    ScoreGauge gauge(QvMetricKind::volume, 55, std::nullopt, 0xFFFFFFFF, 13, &window);
    // No layout sizes the gauge, so it takes its own size hint before its glyph's place is read.
    gauge.resize(gauge.sizeHint());
    EXPECT_EQ(gauge.glyphRect().size(), QSizeF(14, 14));
    EXPECT_GT(gauge.sizeHint().width(), 14 + 5);
}

// A range of 40 to 60 has its middle at 0.5, which lights two of the three bars. The middle of
// each bar is probed, away from its blended edges.
TEST(ScoreGauge, DrawsTheRangeGlyphHalfLit)
{
    registerAppFonts();
    QWidget window;
    ThemeScope::install(&window, buildAppTheme(false, false));
    auto *gauge = new ScoreGauge(QvMetricKind::difficulty, 40, 60, 0xFFEA580C, 40, &window);
    gauge->resize(gauge->sizeHint());
    const QImage image = gauge->grab().toImage();
    const QRectF box = gauge->glyphRect();
    for (int j = 0; j < 3; ++j) {
        // barRect() places a bar within a glyph of the given size, so the glyph's own corner is
        // added to reach the widget's coordinates.
        const QPointF centre = ScoreGlyphPainter::barRect(j, box.size()).center() + box.topLeft();
        const QRgb pixel = image.pixel(centre.toPoint());
        if (j < 2) {
            EXPECT_EQ(pixel, 0xFFEA580Cu) << j;
        } else {
            EXPECT_NE(pixel, 0xFFEA580Cu) << j;
        }
    }
}

// The rows that fit are (height − 45 − 8) / 42 rounded down, held to 1 to 60. For 200 that is 147
// / 42, so 3; for 137 it is exactly 2. Without a height there are 10.
TEST(TableSkeleton, RowsForTheAvailableHeight)
{
    const struct
    {
        std::optional<int> height;
        int rows;
    } cases[] = {{std::nullopt, 10}, {200, 3},     {60, 1},          {0, 1},
                 {-20, 1},           {100000, 60}, {45 + 8 + 42, 1}, {45 + 8 + 84, 2}};
    for (const auto &c : cases)
        EXPECT_EQ(TableSkeleton::rowCount(c.height), c.rows) << c.height.value_or(-1);
    EXPECT_EQ(TableSkeleton::startBarWidth(0), 180);
    EXPECT_EQ(TableSkeleton::startBarWidth(9), 132);
}

TEST(TableSkeleton, DrawsItsBarsInThePlainFill)
{
    QWidget window;
    ThemeScope::install(&window, buildAppTheme(false, false));
    auto *skeleton = new TableSkeleton(&window);
    skeleton->resize(600, 200);
    QImage image(600, 200, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it needs a ground before anything is compared with
    // white.
    image.fill(Qt::white);
    // DrawChildren without DrawWindowBackground leaves the skeleton's background out, so the white
    // stays wherever it draws nothing itself.
    skeleton->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Header bar at the start, the divider, the first row's start bar 180 wide.
    EXPECT_NE(image.pixel(50, 22), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(100, 22), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(300, 44), 0xFFE5E5E5u);
    // Header 44, divider 1, padding 4 and half of a 42 high row: the first row's middle is at y
    // 70.
    const int rowMiddle = 44 + 1 + 4 + 21;
    // The bar starts at 18 and is 180 wide, so 197 is its last column and 200 lies just past it.
    EXPECT_NE(image.pixel(18 + 179, rowMiddle), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(18 + 182, rowMiddle), 0xFFFFFFFFu);
    // Three rows fit in 200: nothing where a fourth would be.
    EXPECT_EQ(image.pixel(50, 44 + 5 + 3 * 42 + 21), 0xFFFFFFFFu);
}

TEST(TagBadge, DefaultColourAndSize)
{
    registerAppFonts();
    QWidget window;
    ThemeScope::install(&window, buildAppTheme(true, false));
    // The line break in the label must not make the badge taller: its height stays 20.
    auto *badge = new TagBadge(QStringLiteral("new\nlabel"), std::nullopt, &window);
    EXPECT_EQ(badge->colour().rgba(), 0xFFA1A1A1u);
    EXPECT_EQ(badge->sizeHint().height(), 20);
    auto *coloured = new TagBadge(QStringLiteral("target"), 0xFF4F9BFF, &window);
    EXPECT_EQ(coloured->colour().rgba(), 0xFF4F9BFFu);
    coloured->resize(coloured->sizeHint());
    QImage image(coloured->size(), QImage::Format_ARGB32_Premultiplied);
    // Over a transparent ground the alpha read back is the badge's own: 255 × 0.14 is 35.7, so 36
    // give or take 1.
    image.fill(Qt::transparent);
    coloured->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The fill is the colour at 14 % over nothing.
    EXPECT_NEAR(qAlpha(image.pixel(2, 10)), std::lround(255 * 0.14), 1);
}
