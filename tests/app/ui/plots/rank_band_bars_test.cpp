// The rank band bars: the axis scale, totals and columns from their formulas, the stacked
// bars probed pixel by pixel, and the day under the pointer driven with QTest in a shown
// window.
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/plots/plot_label.h"
#include "app/ui/plots/rank_band_bars.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvel;

namespace {

// Position decides which count, colour and label belong together, so this list and bandLabels keep
// the same order and length. The last colour is semi-transparent for the compositing check.
const QList<QColor> bandColours{QColor(0x3D, 0xD5, 0x98), QColor(0x4F, 0x9B, 0xFF), QColor(0xFF, 0xB5, 0x47),
                                QColor(0xE0, 0x60, 0x60), QColor(0x90, 0x60, 0xE0), QColor(128, 128, 128, 160)};
const QStringList bandLabels{"#1", "#2–3", "#4–10", "#11–50", "#51+", "Unranked"};

// Builds a painter whose totals and axis come from the columns through the same functions the
// tests check. There must be at least one column, since the largest total is read through
// max_element.
RankBandBarsPainter painterOf(QList<RankBandColumn> columns, double width = 300,
                              std::optional<int> hovered = std::nullopt)
{
    const QList<int> totals = rankBandTotals(columns, bandColours.size());
    const RankBandAxis axis = rankBandAxisFor(*std::max_element(totals.begin(), totals.end()));
    QStringList days, titles;
    // Texts count from 1 while columns count from 0: column 1 is labelled 2 and titled "2 March".
    for (int i = 0; i < columns.size(); ++i) {
        days.append(QString::number(i + 1));
        titles.append(QStringLiteral("%1 March").arg(i + 1));
    }
    return RankBandBarsPainter{RankBandBarsGeometry{QSizeF(width, 184), totals, axis, 14},
                               columns,
                               bandColours,
                               bandLabels,
                               days,
                               titles,
                               hovered,
                               Palette::darkPlain()};
}

QImage render(const RankBandBarsPainter &painter)
{
    QImage image(painter.geometry.size.toSize(), QImage::Format_ARGB32_Premultiplied);
    // The surface colour is the background the tests compare with, so an undrawn pixel counts as
    // near to it.
    image.fill(painter.palette.colour(PaletteRole::surface));
    QPainter canvas(&image);
    painter.paint(canvas);
    return image;
}

// Each channel may differ by up to the tolerance, inclusive; alpha is not compared. The default of
// 2 absorbs rounding, and checks that a pixel is clearly different pass a larger one.
bool near(const QColor &a, const QColor &b, int tolerance = 2)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
        std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

TEST(RankBandBarsGeometry, AxisScaleAndTotals)
{
    struct AxisCase
    {
        int largest, step, steps;
    };
    // In each case the axis has the fewest whole steps that end above the largest total: 7 in
    // steps of 2 needs 4, up to 8, and 100 in steps of 50 needs 3, up to 150, as 2 would end on
    // the value itself. Zero and negative totals still get one step of 1. The step turns coarser
    // between 45 and 47, from 10 to 20.
    for (const AxisCase c :
         {AxisCase{0, 1, 1}, AxisCase{1, 1, 2}, AxisCase{7, 2, 4}, AxisCase{9, 2, 5}, AxisCase{47, 20, 3},
          AxisCase{100, 50, 3}, AxisCase{1234, 500, 3}, AxisCase{-5, 1, 1}, AxisCase{45, 10, 5}}) {
        SCOPED_TRACE(c.largest);
        const RankBandAxis axis = rankBandAxisFor(c.largest);
        EXPECT_EQ(axis.step, c.step);
        EXPECT_EQ(axis.steps, c.steps);
    }
    EXPECT_LE(rankBandAxisFor(INT32_MAX).top(), INT32_MAX) << "a huge total keeps the axis top an int";

    struct TotalCase
    {
        const char *what;
        RankBandColumn column;
        qsizetype bands;
        int total;
    };
    // A missing day totals 0 just as a day of zeros does, so a total alone cannot tell the two
    // apart.
    const TotalCase totals[] = {
        {"every band", QList<int>{1, 2, 3, 4, 5, 6}, 6, 21},
        {"a shorter counts list sums what it has", QList<int>{4, 1}, 6, 5},
        {"negative counts are left out", QList<int>{4, -3, 2}, 6, 6},
        {"counts past the band colours are not read", QList<int>{1, 1, 1, 1, 1, 1, 9}, 6, 6},
        {"a day without data", std::nullopt, 6, 0},
    };
    for (const TotalCase &c : totals) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rankBandTotals({c.column}, c.bands), QList<int>{c.total});
    }
}

TEST(RankBandBarsGeometry, ColumnsBarsLabelsAndTheHoveredDay)
{
    // 300 wide with a 14-pixel gutter and 30 days: columns of 278 / 30, bars 6 wide,
    // labels every 4 days back from the newest.
    QList<RankBandColumn> columns(30, QList<int>{2, 3, 0, 5});
    // Day 10 is missing and day 12 has a single keyword, for the pointer cases below. The other
    // days total 10, which sets the axis.
    columns[10] = std::nullopt;
    columns[12] = QList<int>{0, 0, 0, 1};
    const RankBandBarsPainter p = painterOf(columns);
    const RankBandBarsGeometry &g = p.geometry;
    EXPECT_DOUBLE_EQ(g.columnWidth(), 278.0 / 30);
    EXPECT_EQ(g.barRect(0).width(), 6);
    EXPECT_EQ(g.dayLabelStep(), 4);
    // Labels are counted back from day 29, so the newest day keeps its label whatever the step;
    // day 0 gets none here.
    EXPECT_EQ(p.labelledDays(), (QList<int>{29, 25, 21, 17, 13, 9, 5, 1}));
    EXPECT_EQ(g.axis.top(), 15);
    // The axis covers 150 pixels, from y 158 up to y 8, for 15 keywords, so one keyword is 10
    // pixels high.
    EXPECT_EQ(g.valueY(15), 8);
    EXPECT_EQ(g.valueY(0), 158);

    // However wide the columns, a bar is at most 22 wide, centred in its column.
    const RankBandBarsPainter wide = painterOf(QList<RankBandColumn>(3, QList<int>{1}), 900);
    // The columns here are 878 / 3, about 293 pixels, so it is the limit of 22 that decides.
    EXPECT_EQ(wide.geometry.barRect(1).width(), 22);
    EXPECT_NEAR(wide.geometry.barRect(1).center().x(), wide.geometry.columnCentre(1), 0.5);

    const double x5 = g.columnCentre(5), x12 = g.columnCentre(12);
    // A total of 10 puts the top of day 5 at y 158 - 100 = 58. The cases at 53 and 51 then lie on
    // either side of the margin over a bar that still counts as a hit.
    const double top5 = g.valueY(10);
    struct Case
    {
        const char *what;
        QPointF at;
        std::optional<int> day;
    };
    // Day 12 is drawn 10 pixels high, with its top at y 148, but answers the pointer from y 134
    // down. The not-a-number case matters because converting NaN to an integer index is undefined
    // in C++.
    const Case cases[] = {
        {"on a bar", {x5, 120}, 5},
        {"5 pixels over its top", {x5, top5 - 5}, 5},
        {"7 pixels over its top", {x5, top5 - 7}, std::nullopt},
        {"in the column beside the bar", {g.plotLeft() + g.columnWidth() * 5 + 0.5, 150}, 5},
        {"on the day labels", {x5, 160}, std::nullopt},
        {"over a day without data", {g.columnCentre(10), 150}, std::nullopt},
        {"a short bar is 24 high to the pointer", {x12, 158 - 24}, 12},
        {"above that", {x12, 158 - 25}, std::nullopt},
        {"in the gutter", {g.plotLeft() - 1, 150}, std::nullopt},
        {"at the right edge", {300, 150}, std::nullopt},
        {"not a number", {std::nan(""), 150}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(g.columnAt(c.at), c.day);
    }

    // No room for columns: nothing is hovered and nothing drawn.
    const RankBandBarsPainter narrow = painterOf(columns, 20);
    // 300 pixels left 278 for columns, so 22 are kept free. A width of 20 would give a negative
    // rest, and the column width stops at 0 instead.
    EXPECT_EQ(narrow.geometry.columnWidth(), 0);
    EXPECT_EQ(narrow.geometry.columnAt({21, 150}), std::nullopt);
    // QImage equality is exact, so the blank must have the size, format and background that render
    // uses.
    QImage blank(20, 184, QImage::Format_ARGB32_Premultiplied);
    blank.fill(narrow.palette.colour(PaletteRole::surface));
    EXPECT_EQ(render(narrow), blank);

    // Without any data the axis is 0 … 1 in one step and nothing can be hovered.
    const RankBandBarsPainter empty = painterOf(QList<RankBandColumn>(5, std::nullopt));
    EXPECT_EQ(empty.geometry.axis.top(), 1);
    // y 157 is just above the base, where even the shortest bar would answer the pointer.
    EXPECT_EQ(empty.geometry.columnAt({empty.geometry.columnCentre(2), 157}), std::nullopt);
}

TEST(RankBandBarsPainter, StackedBandsWithoutGapsAndTheHoveredDay)
{
    // 7 of 8 keywords: #1, #2–3 and #11–50, no #4–10; then a day without data.
    QList<RankBandColumn> columns{QList<int>{1, 2, 0, 4}, QList<int>{3, 1, 1, 1, 1, 1}, std::nullopt,
                                  QList<int>{0, 0, 0, 0}};
    RankBandBarsPainter p = painterOf(columns, 300);
    // Segments hold only the bands that are drawn, so their positions are not band numbers: counts
    // 1, 2, 0, 4 give segments for bands 0, 1 and 3.
    const QList<RankBandSegment> segments = p.segmentsOf(0);
    ASSERT_EQ(segments.size(), 3) << "a band with count 0 adds no segment";
    EXPECT_EQ(segments[0].band, 0);
    EXPECT_EQ(segments[2].band, 3);
    // The stack grows upwards from the base, and y shrinks as it does, so each segment's bottom is
    // the top of the one before.
    EXPECT_EQ(segments[0].bottom, p.geometry.base());
    for (int i = 1; i < segments.size(); ++i)
        EXPECT_EQ(segments[i].bottom, segments[i - 1].top) << "segments meet exactly";
    // A missing day and a day of zeros both give no segments.
    EXPECT_TRUE(p.segmentsOf(2).isEmpty());
    EXPECT_TRUE(p.segmentsOf(3).isEmpty());

    const QColor surface = p.palette.colour(PaletteRole::surface);
    const QImage image = render(p);
    const QRectF bar = p.geometry.barRect(0);
    // The probe runs down the middle of the bar, clear of its rounded corners.
    const int x = int(bar.center().x());
    // The first 3 rows are skipped because the top edge may be blended with the surface.
    for (int y = int(bar.top()) + 3; y < int(bar.bottom()); ++y)
        EXPECT_FALSE(near(image.pixelColor(x, y), surface, 6)) << "a gap in the bar at y " << y;
    // The last row above the base belongs to the first band. The next check goes 4 pixels below
    // the top of the stack to stay inside the last band.
    EXPECT_TRUE(near(image.pixelColor(x, int(segments[0].bottom) - 1), p.opaqueBandColour(0)));
    EXPECT_TRUE(near(image.pixelColor(x, int(segments[2].top) + 4), p.opaqueBandColour(3)));
    // The top corners are rounded, the bottom ones square.
    EXPECT_FALSE(near(image.pixelColor(int(bar.left()), int(bar.top())), p.opaqueBandColour(3), 60));
    EXPECT_TRUE(near(image.pixelColor(int(bar.left()), int(bar.bottom()) - 1), p.opaqueBandColour(0)));
    // A semi-transparent band is drawn opaque: composited over the surface.
    const QColor composited = p.opaqueBandColour(5);
    EXPECT_EQ(composited.alpha(), 255);
    // Alpha 160 keeps 160 / 255 of the band's 128, about 80, and adds the remaining 95 / 255 of
    // the surface's red.
    EXPECT_NEAR(composited.red(), std::lround(128 * 160 / 255.0 + surface.red() * 95 / 255.0), 1);

    // Hovering day 1 fades day 0 to 55 % of the way from the surface and keeps day 1's colours.
    p.hoveredColumn = 1;
    const QImage hovered = render(p);
    // This is the pixel that matched the full colour before the hover, so the fading alone
    // accounts for the change.
    const QColor faded = hovered.pixelColor(x, int(segments[0].bottom) - 1);
    const QColor full = p.opaqueBandColour(0);
    // With a surface green of 20, for example, the band's 213 would fade to 20 + 193 × 0.55, about
    // 126.
    EXPECT_NEAR(faded.green(), surface.green() + (full.green() - surface.green()) * 0.55, 2);
    EXPECT_TRUE(near(hovered.pixelColor(int(p.geometry.barRect(1).center().x()), int(p.geometry.base()) - 1),
                     p.opaqueBandColour(0)));

    // The tooltip lists every band, muted where the count is 0 or missing.
    const std::optional<ChartTooltip> tooltip = p.tooltip();
    ASSERT_TRUE(tooltip);
    EXPECT_EQ(tooltip->title, QStringLiteral("2 March"));
    EXPECT_EQ(tooltip->marker, TooltipMarker::square);
    // ASSERT stops the test here, since the lines below index the rows directly.
    ASSERT_EQ(tooltip->rows.size(), 6);
    EXPECT_EQ(tooltip->rows[0].value, QStringLiteral("3"));
    EXPECT_EQ(tooltip->rows[5].name, QStringLiteral("Unranked"));
    p.hoveredColumn = 0;
    // Rows follow the band numbers, unlike segments: row 2 is band 2 with its count of 0. Day 0
    // has four counts, so row 5 lies past its end.
    EXPECT_EQ(p.tooltip()->rows[2].value, QStringLiteral("0"));
    EXPECT_TRUE(p.tooltip()->rows[2].muted);
    EXPECT_TRUE(p.tooltip()->rows[5].muted) << "a count past the column's end shows 0";
    EXPECT_FALSE(p.tooltip()->rows[3].muted);
    // Fewer labels than bands: rows only as far as both lists go.
    p.bandLabels = bandLabels.mid(0, 2);
    EXPECT_EQ(p.tooltip()->rows.size(), 2);

    // The label is the day of the month without its leading zero; a day that is not a number gives
    // an empty string.
    EXPECT_EQ(rankBandDayLabel(QStringLiteral("2026-03-07")), QStringLiteral("7"));
    EXPECT_EQ(rankBandDayLabel(QStringLiteral("2026-03-21")), QStringLiteral("21"));
    EXPECT_EQ(rankBandDayLabel(QStringLiteral("2026-03-x")), QString());
}

// Each step builds on the one before: the paint count and the list of taps carry over, so the
// order of moves and clicks matters.
TEST(RankBandBars, PointerRepaintsOnlyWhenTheDayChangesAndTapsABar)
{
    registerAppFonts();
    QWidget window;
    ThemeScope::install(&window, buildAppTheme(true, false));
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *chart = new RankBandBars;
    layout->addWidget(chart);
    // The stretch takes the height the chart does not use. In a window 240 high that leaves 56
    // pixels under the chart, where the pointer goes at the end.
    layout->addStretch();
    RankBandBarsInputs inputs;
    inputs.columns = QList<RankBandColumn>(12, QList<int>{1, 2, 3, 4, 5, 6});
    inputs.columns[4] = std::nullopt;
    inputs.bandColours = bandColours;
    inputs.bandLabels = bandLabels;
    QList<int> taps;
    inputs.onDayTap = [&taps](int day) { taps.append(day); };
    chart->setInputs(inputs);
    window.resize(420, 240);

    int paints = 0;
    // Counts paint events from outside the chart. Returning false passes each event on, so the
    // chart still paints and behaves as usual.
    struct PaintCounter : QObject
    {
        int *count;
        explicit PaintCounter(int *c) : count(c) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                ++*count;
            return false;
        }
    } counter(&paints);
    chart->installEventFilter(&counter);
    window.show();
    // The layout and the first paint need a shown window, so sizes are read and the mouse is moved
    // only after this.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(chart->height(), 184);
    // A day totals 1 + 2 + 3 + 4 + 5 + 6 = 21, and the axis label "25" above it sets the width of
    // the gutter.
    EXPECT_EQ(chart->labelGutter(), layoutPlotLabel(QStringLiteral("25"), Qt::black).width());

    // geometry() gives the plot's geometry here, not the widget's rectangle. It is copied once the
    // window is shown, because the columns depend on the final width.
    const RankBandBarsGeometry g = chart->geometry();
    // Plot positions are relative to the chart, while the mouse moves below are sent to the
    // window.
    const auto at = [&](double x, double y) { return chart->mapTo(&window, QPoint(int(x), int(y))); };
    QTest::mouseMove(&window, at(g.columnCentre(2), 140));
    // A repaint is queued rather than done at once, so the event loop has to run before paints is
    // read.
    QTest::qWait(20);
    EXPECT_EQ(chart->hoveredColumn(), 2);
    EXPECT_EQ(chart->cursor().shape(), Qt::PointingHandCursor);
    // Showing the window and the first hover both paint, in a number that can vary, so later
    // counts are compared with this one.
    const int afterFirst = paints;
    EXPECT_GT(afterFirst, 0);
    QTest::mouseMove(&window, at(g.columnCentre(2) - 2, 100));
    QTest::mouseMove(&window, at(g.columnCentre(2) + 2, 60));
    QTest::qWait(20);
    EXPECT_EQ(paints, afterFirst) << "moving within one bar repaints nothing";
    // The click goes to the chart itself, so its position needs no mapping.
    QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(int(g.columnCentre(2)), 100));
    EXPECT_EQ(taps, QList<int>{2});

    // Over the empty day nothing is hovered, it repaints once, and a tap does nothing.
    QTest::mouseMove(&window, at(g.columnCentre(4), 140));
    QTest::qWait(20);
    EXPECT_EQ(chart->hoveredColumn(), std::nullopt);
    EXPECT_EQ(chart->cursor().shape(), Qt::ArrowCursor);
    EXPECT_GT(paints, afterFirst);
    QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(int(g.columnCentre(4)), 140));
    // The list still holds just the first tap, so the click on the empty day did not call
    // onDayTap.
    EXPECT_EQ(taps, QList<int>{2});

    // Leaving the chart forgets the pointer.
    QTest::mouseMove(&window, at(g.columnCentre(7), 140));
    // The hovered day is read without waiting: it follows the move itself, not the repaint.
    EXPECT_EQ(chart->hoveredColumn(), 7);
    // y 230 is below the chart's 184 pixels but still inside the window, so the pointer leaves the
    // chart without leaving the window.
    QTest::mouseMove(&window, QPoint(200, 230));
    EXPECT_FALSE(chart->pointer());
}

TEST(RankBandBarsPainter, EveryDayLabelStaysWholeInsideTheChart)
{
    registerAppFonts();
    // Long labels under bars that stand close to both ends.
    for (const double width : {200.0, 320.0, 520.0}) {
        SCOPED_TRACE(width);
        RankBandBarsPainter p = painterOf(QList<RankBandColumn>(14, QList<int>{1, 1, 1, 1, 1, 1}), width);
        // The short day numbers from painterOf are replaced by longer texts, "17 дек" to "30 дек".
        // At a width of 200 a column is about 13 pixels wide, much less than such a label.
        for (int i = 0; i < p.dayLabels.size(); ++i)
            p.dayLabels[i] = QStringLiteral("%1 дек").arg(17 + i);
        const QImage image = render(p);
        const QColor surface = p.palette.colour(PaletteRole::surface);
        // The labels' row: ink in it, none in the outermost columns where a cut label ends.
        const int top = int(p.geometry.base()) + 6, bottom = image.height() - 1;
        // Without this, a chart that drew no labels at all would pass both edge checks.
        bool anyInk = false;
        for (int y = top; y <= bottom; ++y) {
            for (int x = 0; x < image.width(); ++x)
                anyInk = anyInk || !near(image.pixelColor(x, y), surface, 12);
            // A label cut off by the image would leave ink in the outermost column, so a clean
            // column on each side means the end labels fit.
            EXPECT_TRUE(near(image.pixelColor(0, y), surface, 12)) << "left edge at y " << y;
            EXPECT_TRUE(near(image.pixelColor(image.width() - 1, y), surface, 12)) << "right edge at y " << y;
        }
        EXPECT_TRUE(anyInk);
    }
}
