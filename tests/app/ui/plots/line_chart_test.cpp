// The line chart of one number: its geometry, runs and trend, its drawing probed pixel by
// pixel, and the hovered day driven with QTest in a shown window.
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/plots/line_chart.h"
#include "app/ui/plots/plot_label.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvel;

namespace {

// The widget test at the end registers the fonts again, so registerAppFonts must bear repeated
// calls in one process.
struct Fonts : testing::Environment
{
    void SetUp() override { registerAppFonts(); }
};
// Registered before the run starts and owned by GoogleTest from then on.
const auto *fontsEnvironment = testing::AddGlobalTestEnvironment(new Fonts);

QString rankText(double value)
{
    // Halves round away from zero, so 3.5 reads "#4". The value must be finite, as lround gives no
    // defined result for NaN.
    return QStringLiteral("#%1").arg(std::lround(value));
}

// Builds a painter whose scale and point count come from the same values, so the two cannot
// disagree. It starts with no day titles and no hovered day; tests set those on the returned
// painter. The default size gives a plot 102 high.
LineChartPainter painterOf(const SeriesValues &values, bool inverted, QSizeF size = {300, 120})
{
    const ValueScale scale = ValueScale::of(values, inverted);
    return LineChartPainter{LineChartGeometry{size, int(values.size()), 24, true},
                            scale,
                            values,
                            QColor(40, 160, 250),
                            rankText,
                            {},
                            std::nullopt,
                            QStringLiteral("Rank"),
                            QStringLiteral("No reading"),
                            std::nullopt,
                            Palette::darkPlain()};
}

QImage render(const LineChartPainter &painter)
{
    QImage image(painter.geometry.size.toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Filling it with the surface colour also gives inkIn its
    // reference for what counts as undrawn.
    image.fill(painter.palette.colour(PaletteRole::surface));
    QPainter canvas(&image);
    painter.paint(canvas);
    return image;
}

// Counts pixels whose red, green and blue differences from the surface add up to more than 30, so
// 10 in each channel is not yet ink. The box's edges are inclusive: a 2 by 2 box checks four
// pixels. Pixels outside the image are skipped, so a box wholly outside also returns 0.
int inkIn(const QImage &image, const QRect &box, QColor surface)
{
    int ink = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            if (!image.rect().contains(x, y))
                continue;
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - surface.red()) + std::abs(qGreen(p) - surface.green()) +
                    std::abs(qBlue(p) - surface.blue()) >
                30)
                ++ink;
        }
    return ink;
}

// An empty optional, used in the series below for a day without a reading.
const std::optional<double> none;

} // namespace

TEST(LineChartGeometry, PointsAndThePointUnderAnX)
{
    // 300 × 120 with day labels and a 20 wide label column: plot 102 high, 229.6 wide.
    const LineChartGeometry five{{300, 120}, 5, 20, true};
    // The row of day labels takes 18 of the 120. Values keep 6 clear at both ends of what is left,
    // so 1 maps to y 6 and 0 to 102 - 6 = 96; without the labels 0 maps to 120 - 6 = 114.
    EXPECT_DOUBLE_EQ(five.plotHeight(), 102);
    EXPECT_DOUBLE_EQ(five.stepX(), 229.6 / 4);
    // The last point lies at 249.6, not at the edge. The 50.4 to its right are the room the trend
    // line runs into.
    EXPECT_DOUBLE_EQ(five.pointX(4), 20 + 229.6);
    EXPECT_DOUBLE_EQ(five.valueY(1), 6);
    EXPECT_DOUBLE_EQ(five.valueY(0), 96);
    EXPECT_DOUBLE_EQ(LineChartGeometry({300, 120}, 5, 20, false).valueY(0), 114);
    // A single point has no neighbour to measure a step from, so it sits in the middle of the
    // plot, at 134.8.
    EXPECT_DOUBLE_EQ(LineChartGeometry({300, 120}, 1, 20, false).pointX(0), 20 + 229.6 / 2);

    struct Case
    {
        LineChartGeometry geometry;
        double x;
        std::optional<int> point;
        std::optional<int> labelStep;
    };
    // Points are 57.4 apart and the nearest one wins, so the change from day 0 to day 1 falls half
    // a step in: 0.49 of a step gives 0 and 0.51 gives 1. Positions beyond either end go to the
    // first or last point. With 30 points the step is about 7.9, so labels on every 5th day stand
    // about 39.6 apart. A NaN position finds no point, while the label step, which does not depend
    // on x, stays 1.
    const Case cases[] = {
        {five, 20, 0, 1},
        {five, 20 + 57.4 * 0.49, 0, 1},
        {five, 20 + 57.4 * 0.51, 1, 1},
        {five, 5, 0, 1}, // left of the label column
        {five, 299, 4, 1}, // beyond the last point
        {{{300, 120}, 30, 20, true}, 299, 29, 5}, // 229.6 / 29 apart: every 5th labelled
        {{{300, 120}, 1, 20, true}, 3, 0, 1}, // one point: every x hovers it
        {{{300, 120}, 0, 0, true}, 100, std::nullopt, std::nullopt},
        {{{20, 120}, 5, 20, true}, 10, std::nullopt, std::nullopt}, // no wider than its labels
        {{{10, 120}, 5, 20, true}, 10, std::nullopt, std::nullopt},
        {five, std::nan(""), std::nullopt, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.geometry.size.width() << " wide, " << c.geometry.pointCount
                                        << " points, x " << c.x);
        EXPECT_EQ(c.geometry.pointAt(c.x), c.point);
        EXPECT_EQ(c.geometry.dayLabelStep(), c.labelStep);
    }
}

TEST(LineChartPainter, RunsScaleAndTrend)
{
    // Ranks 8, 5, 3 on an inverted scale rise: 3 at the top, 8 at the bottom.
    const LineChartPainter ranks = painterOf({8, 5, 3}, true);
    const double a = ranks.geometry.plotHeight();
    // Inversion puts the lowest rank highest: 3 lands on y 6 and 8 on 102 - 6 = 96. The end labels
    // are listed top first, "#3" before "#8".
    EXPECT_DOUBLE_EQ(ranks.pointOf(2)->y(), 6);
    EXPECT_DOUBLE_EQ(ranks.pointOf(0)->y(), a - 6);
    EXPECT_EQ(ranks.scale.scaleEndLabels(rankText), (QStringList{QStringLiteral("#3"), QStringLiteral("#8")}));
    // Equal values lie on the middle line.
    EXPECT_DOUBLE_EQ(painterOf({4, 4, 4}, false).pointOf(1)->y(), ranks.geometry.valueY(0.5));

    struct Case
    {
        const char *what;
        SeriesValues values;
        // Lengths of the unbroken stretches of present values, in order. A missing day ends a
        // stretch, and a value with gaps on both sides is a stretch of 1.
        QList<int> runLengths;
        std::optional<int> trendFrom; // index of the day the trend is drawn from
    };
    // The trend starts at the 4th present value from the end, or at the first when there are
    // fewer, but trendFrom counts days with the gaps included. In the gapped series the present
    // days are 0, 1, 3, 4, 5 and 6, so the 4th from the end is day 3.
    const Case cases[] = {
        {"a lone dot, then a run", {10, none, 12, 13}, {1, 2}, 0},
        {"five points: from the 4th from the end", {1, 9, 2, 3, 5}, {5}, 1},
        {"six points with a gap: still the 4th present from the end", {1, 9, none, 2, 3, 4, 6}, {2, 4}, 3},
        {"four points: from the first", {7, 2, 3, 5}, {4}, 0},
        {"two points: from the first", {3, none, 5}, {1, 1}, 0},
        {"one point: no trend", {none, 5, none}, {1}, std::nullopt},
        {"not finite counts as missing", {1, std::nan(""), INFINITY, 4}, {1, 1}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const LineChartPainter painter = painterOf(c.values, false);
        QList<int> lengths;
        for (const QList<QPointF> &run : painter.runs())
            lengths.append(int(run.size()));
        EXPECT_EQ(lengths, c.runLengths);
        const auto trend = painter.trend();
        // Stops the test if only one side has a trend, so past the check below both optionals can
        // be dereferenced.
        ASSERT_EQ(trend.has_value(), c.trendFrom.has_value());
        if (!trend)
            continue;
        const QPointF from = *painter.pointOf(*c.trendFrom);
        const QPointF last = trend->first;
        // Extends the line from the starting day through the last point to the right edge at 300,
        // then holds its end between 4 and 98. For {3, none, 5} the line climbs from y 96 to 6 and
        // would go on past the top, so it ends at 4.
        const double expected = last.y() + (last.y() - from.y()) / (last.x() - from.x()) * (300 - last.x());
        EXPECT_DOUBLE_EQ(trend->second.x(), 300);
        EXPECT_DOUBLE_EQ(trend->second.y(), std::clamp(expected, 4.0, a - 4));
        EXPECT_GE(trend->second.y(), 4);
        EXPECT_LE(trend->second.y(), a - 4);
    }
    // A steep climb at the end is held inside the band.
    EXPECT_DOUBLE_EQ(painterOf({1, 1, 1, 1, 50}, false).trend()->second.y(), 4);
    EXPECT_DOUBLE_EQ(painterOf({50, 50, 50, 50, 1}, false).trend()->second.y(), a - 4);
}

TEST(LineChartPainter, HoveredDayWithAndWithoutAValue)
{
    LineChartPainter painter = painterOf({8, none, 3, 4, 6}, true);
    // Three titles for five days: days 3 and 4 have a value but no title.
    painter.dayTitles = {QStringLiteral("1 May"), QStringLiteral("2 May"), QStringLiteral("3 May")};
    const QColor surface = painter.palette.colour(PaletteRole::surface);
    const double a = painter.geometry.plotHeight();

    painter.hoveredIndex = 1;
    const ChartTooltip missing = *painter.tooltip();
    EXPECT_EQ(missing.title, QStringLiteral("2 May"));
    ASSERT_EQ(missing.rows.size(), 1);
    EXPECT_EQ(missing.rows[0].value, QStringLiteral("No reading"));
    EXPECT_TRUE(missing.rows[0].muted);
    // A missing day has no point to take a height from, so the hover falls back to the middle of
    // the plot, 102 / 2 = 51.
    EXPECT_DOUBLE_EQ(painter.hoverY(1), a / 2);
    const int x = int(painter.geometry.pointX(1));
    // Beside the marker line and below the middle grid line, inside where a dot would be:
    // nothing drawn for a missing day.
    EXPECT_EQ(inkIn(render(painter), QRect(x + 2, int(a / 2) + 2, 2, 2), surface), 0);

    painter.hoveredIndex = 3;
    const ChartTooltip present = *painter.tooltip();
    EXPECT_EQ(present.title, QString()) << "no title past the titles' end";
    EXPECT_EQ(present.rows[0].value, QStringLiteral("#4"));
    EXPECT_FALSE(present.rows[0].muted);
    const QPointF dot = *painter.pointOf(3);
    // The probe has the same offset from the point as the one for the missing day, so the pair
    // shows that the dot depends on a value being there.
    EXPECT_GT(inkIn(render(painter), QRect(int(dot.x()) + 2, int(dot.y()) + 2, 2, 2), surface), 0);

    // Five values have indices 0 to 4, so 5 is the first one past the end; the tooltip comes back
    // empty instead of reading beyond the list.
    painter.hoveredIndex = 5;
    EXPECT_FALSE(painter.tooltip()) << "a day past the values is not hovered";
}

TEST(LineChart, PointerRepaintsOnlyWhenTheDayChanges)
{
    registerAppFonts();
    QWidget window;
    ThemeScope::install(&window, buildAppTheme(true, false));
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Created without a parent; adding it to the layout makes it a child of the window, which then
    // deletes it.
    auto *chart = new LineChart;
    layout->addWidget(chart);
    // The stretch takes the height the chart leaves, so the window has an area below the chart
    // that the pointer can move to later.
    layout->addStretch();
    LineChartInputs inputs;
    inputs.values = {12, 9, 9, none, 7, 5, 6, 4, 3, 3};
    inputs.inverted = true;
    inputs.height = 140;
    inputs.colour = QColor(40, 160, 250);
    inputs.formatValue = rankText;
    inputs.pointLabels = QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    chart->setInputs(inputs);
    window.resize(420, 200);

    int paints = 0;
    // Counts the chart's paint events from outside. Returning false lets each event go on to the
    // chart, which still paints. The counter is declared after the window and so destroyed before
    // it, and Qt drops a destroyed filter by itself.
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
    // Size, label width and geometry are read only after the window is exposed, when the layout
    // has placed the chart.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(chart->height(), 140);
    // The label column is as wide as the wider end label plus 8. The scale runs from 3 to 12, so
    // that label is "#12".
    EXPECT_EQ(chart->labelWidth(), layoutPlotLabel(QStringLiteral("#12"), Qt::black, 10, 400).width() + 8);

    // A copy taken for ten values. It is not refreshed when the inputs change further down, so
    // from there on its positions serve only as places inside the chart.
    const LineChartGeometry g = chart->geometry();
    // Mouse events are sent to the window, so chart positions are mapped to it first. The y of 50
    // lies well inside the chart's 140.
    const auto at = [&](double x) { return chart->mapTo(&window, QPoint(int(x), 50)); };
    QTest::mouseMove(&window, at(g.pointX(4)));
    QTest::qWait(20);
    EXPECT_EQ(chart->hoveredIndex(), 4);
    // Repaints are delivered later by the event loop. The wait before this line lets them arrive,
    // so that a late one is not counted against the moves that follow.
    const int afterFirst = paints;
    EXPECT_GT(afterFirst, 0);
    // Moves of 0.4 of a step to either side stay under the half step at which the neighbouring day
    // takes over.
    QTest::mouseMove(&window, at(g.pointX(4) - g.stepX() * 0.4));
    QTest::mouseMove(&window, at(g.pointX(4) + g.stepX() * 0.4));
    QTest::qWait(20);
    EXPECT_EQ(chart->hoveredIndex(), 4);
    EXPECT_EQ(paints, afterFirst) << "moving within one day's band repaints nothing";
    QTest::mouseMove(&window, at(g.pointX(8)));
    QTest::qWait(20);
    EXPECT_EQ(chart->hoveredIndex(), 8);
    EXPECT_GT(paints, afterFirst);

    // Fewer values drop a hovered day past their end; leaving the chart clears it.
    inputs.values = {3, 4, 5};
    chart->setInputs(inputs);
    // Day 8 does not exist among three values, and setInputs clears it at once, without waiting
    // for a pointer move.
    EXPECT_EQ(chart->hoveredIndex(), std::nullopt);
    QTest::mouseMove(&window, at(g.pointX(1)));
    EXPECT_TRUE(chart->hoveredIndex());
    // At y 190 the pointer is below the chart's 140 but still inside the 200 high window, so this
    // counts as leaving the chart.
    QTest::mouseMove(&window, QPoint(200, 190));
    EXPECT_EQ(chart->hoveredIndex(), std::nullopt);

    inputs.values = {};
    chart->setInputs(inputs);
    // Without values there are no end labels to make room for, so the column shrinks to 0, and no
    // position finds a day.
    EXPECT_EQ(chart->labelWidth(), 0);
    QTest::mouseMove(&window, at(100));
    EXPECT_EQ(chart->hoveredIndex(), std::nullopt);
}
