// The rank history chart in a shown window: the pointer over its lines, taps, the legend's
// highlight and the split between plot and legend, driven with QTest.
#include "app/core/util/clock.h"
#include "app/ui/core/animation.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/empty_states.h"
#include "app/ui/plots/rank_history_chart.h"
#include "app/ui/plots/rank_history_legend.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Drives a RankHistoryChart in a shown window and checks both the state it reports and the pixels
// it paints. ChartWindow supplies the themed window with the chart filling it, and threeLines
// supplies three flat lines at ranks 3, 20 and 45, far enough apart that no probe is within reach
// of two. A test sets the inputs, shows the window and waits for exposure before it reads any
// geometry, because positions depend on the laid-out size. Pointer moves go through the window,
// clicks straight to the plot or a chip. Results come back through tap callbacks, getters or
// grabbed images.
struct ManualTime
{
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(QDateTime::fromMSecsSinceEpoch(9'000'000));
    // Initialised after clock, as members are in declaration order: setAppClock installs the
    // manual clock and hands back the one it replaced, kept here for the destructor.
    std::shared_ptr<Clock> previous = setAppClock(clock);
    ~ManualTime() { setAppClock(previous); }
};

RankHistorySeries series(const QString &label, QRgb colour, QList<std::optional<int>> ranks)
{
    // The second list marks which days have a reading. It is made as long as the ranks, all true,
    // so an empty rank in these tests would mean "read, but not ranked", never a missing day.
    return {label, QColor::fromRgba(colour), ranks, QList<bool>(ranks.size(), true)};
}

RankHistoryChartInputs threeLines(int days)
{
    RankHistoryChartInputs inputs;
    for (int i = 0; i < days; ++i) {
        inputs.plot.dayLabels.append(QString::number(i + 1));
        inputs.plot.dayTitles.append(QStringLiteral("%1 March").arg(i + 1));
    }
    // With 50 as the worst shown rank the lowest line, rank 45, still ends above the bottom of the
    // rank area. That leaves the strip beneath it free for the marker probe in the hover test.
    inputs.plot.maxRank = 50;
    inputs.plot.unrankedText = QStringLiteral("—");
    inputs.plot.series = {series(QStringLiteral("photo editor"), 0xFF4F9BFF, QList<std::optional<int>>(days, 3)),
                          series(QStringLiteral("collage maker"), 0xFF3DD598, QList<std::optional<int>>(days, 20)),
                          series(QStringLiteral("filters"), 0xFFFFB547, QList<std::optional<int>>(days, 45))};
    return inputs;
}

struct ChartWindow
{
    // Declared before the window so that it is destroyed after it: the window and its chart live
    // wholly under the manual clock.
    ManualTime time;
    QWidget window;
    // Starts without a parent. The layout in the constructor makes it a child of the window, which
    // then deletes it.
    RankHistoryChart *chart = new RankHistoryChart;
    QList<int> seriesTaps;
    QList<int> legendTaps;

    explicit ChartWindow(QSize size = {420, 320})
    {
        registerAppFonts();
        ThemeScope::install(&window, buildAppTheme(true, false));
        auto *layout = new QVBoxLayout(&window);
        // With no margins the chart covers the window exactly, so positions in the chart's
        // coordinates, such as the legend area's geometry, also serve as window coordinates.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(chart);
        window.resize(size);
    }
    // Kept out of the constructor so that a test can set its inputs first and the first layout
    // already has its series. Callers still have to wait for exposure before they use sizes.
    void show()
    {
        window.show();
        window.activateWindow();
    }
    // A point of the plot, in the window's coordinates.
    QPoint atPlot(QPointF plotPoint) const { return chart->plot()->mapTo(&window, plotPoint.toPoint()); }
};

} // namespace

TEST(RankHistoryChart, LegendHeightLimitAndSplit)
{
    struct Case
    {
        int height, limit;
    };
    // The expected limits fit the height less 108, but at least one 24 high chip, and never more
    // than the height less 8. So 280 gives 172 and 140 gives 32; 120 would give 12 and is raised
    // to 24; 20 leaves 12 and 4 leaves 0 rather than a negative height.
    for (const Case c : {Case{280, 172}, Case{120, 24}, Case{132, 24}, Case{140, 32}, Case{20, 12}, Case{4, 0}}) {
        SCOPED_TRACE(c.height);
        EXPECT_EQ(RankHistoryChart::legendHeightLimit(c.height), c.limit);
    }

    // Three chips fit in one row: the legend is one chip high, 8 below the plot, 40 in.
    ChartWindow w({420, 320});
    w.chart->setInputs(threeLines(10));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    const QRect legend = w.chart->legendArea()->geometry();
    EXPECT_EQ(legend.left(), 40);
    EXPECT_EQ(legend.height(), 24);
    EXPECT_EQ(w.chart->plot()->height() + 8, legend.top());
    // QRect's bottom is top + height − 1, so 319 is the last row of a 320 high window: the legend
    // starts at 296 and the plot above is 288 high.
    EXPECT_EQ(legend.bottom(), 319);

    // Twenty chips in a narrow chart wrap past the limit: the legend stops at it and scrolls.
    RankHistoryChartInputs many = threeLines(10);
    for (int i = 0; i < 20; ++i)
        many.plot.series.append(
            series(QStringLiteral("keyword %1").arg(i), 0xFF8080FF, QList<std::optional<int>>(10, i + 1)));
    w.window.resize(260, 200);
    w.chart->setInputs(many);
    QTest::qWait(0);
    EXPECT_EQ(w.chart->legendArea()->height(), RankHistoryChart::legendHeightLimit(200));
    // 220 is the 260 wide window less the legend's 40 inset. The chips need more height at that
    // width than the area has, which is what makes it scroll.
    EXPECT_GT(w.chart->legend()->heightForWidth(220), w.chart->legendArea()->height());
}

// The legend lies on whatever holds the chart: between its chips the panel shows, never the
// window's ground.
TEST(RankHistoryChart, LegendGapsShowTheDarkPanelBeneath)
{
    ManualTime time;
    registerAppFonts();
    QWidget window;
    ThemeScope::install(&window, buildAppTheme(true, false));
    // A card of the dark look, in its own colour, holding the chart.
    class Panel : public QWidget
    {
    protected:
        void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), paletteSurface(this)); }
    };
    auto *panel = new Panel;
    auto *chart = new RankHistoryChart;
    auto *inside = new QVBoxLayout(panel);
    inside->setContentsMargins(12, 12, 12, 12);
    inside->addWidget(chart);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(panel);
    window.resize(460, 360);
    chart->setInputs(threeLines(10));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QColor surface = paletteSurface(panel);
    ASSERT_NE(surface.rgb(), paletteBackground(panel).rgb()); // else the probe could not tell them apart

    // The shot starts at the panel's top left corner, so points mapped to the panel index its
    // pixels directly.
    const QImage shot = panel->grab().toImage();
    const QList<SeriesLegendChip *> &chips = chart->legend()->chips();
    ASSERT_EQ(chips.size(), 3);
    for (int i = 0; i + 1 < chips.size(); ++i) {
        SCOPED_TRACE(i);
        const QRect left = chips[i]->geometry();
        const QRect right = chips[i + 1]->geometry();
        // Leaves at least two free columns, so the midpoint taken next lies outside both chips.
        // With edges at 99 and 102 it is 100.
        ASSERT_LT(left.right() + 2, right.left()); // a gap between the two
        const QPoint gap((left.right() + right.left()) / 2, left.center().y());
        const QPoint at = chart->legend()->mapTo(panel, gap);
        EXPECT_EQ(QColor(shot.pixel(at)).name().toStdString(), surface.name().toStdString());
    }
    // Right of the last chip, too.
    const QRect last = chips.last()->geometry();
    const QPoint after = chart->legend()->mapTo(panel, QPoint(last.right() + 20, last.center().y()));
    EXPECT_EQ(QColor(shot.pixel(after)).name().toStdString(), surface.name().toStdString());
}

TEST(RankHistoryChart, PointerFindsTheLineItIsOverAndTapsIt)
{
    ChartWindow w;
    RankHistoryChartInputs inputs = threeLines(10);
    inputs.onSeriesTap = [&w](int index) { w.seriesTaps.append(index); };
    w.chart->setInputs(inputs);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    RankHistoryPlot *plot = w.chart->plot();
    // Taken once the window is exposed, when the plot has its final size. The size stays the same
    // for the whole test, so these positions remain valid after the later setInputs.
    const RankHistoryGeometry g = plot->geometry();

    struct Case
    {
        const char *what;
        QPointF at;
        std::optional<int> hit;
    };
    // In a 288 high plot rank 20 lies near y 98 and rank 45 near 213. The midpoint is some 57 from
    // either, well past the reach of 16, while the offsets of 10 and 12 stay inside it.
    const Case cases[] = {
        {"on the rank 3 line", {g.dayX(4), g.rankY(3)}, 0},
        {"just below the rank 20 line", {g.dayX(6) + 3, g.rankY(20) + 10}, 1},
        {"between the lines, out of reach", {g.dayX(6), (g.rankY(20) + g.rankY(45)) / 2}, std::nullopt},
        {"nearer rank 45 than rank 20", {g.dayX(9), g.rankY(45) - 12}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTest::mouseMove(&w.window, w.atPlot(c.at));
        // Holds for the miss as well: the plot tracks the pointer, and with it the hovered day,
        // even where no line is in reach.
        ASSERT_TRUE(plot->pointer());
        EXPECT_EQ(plot->painterFor(Palette::darkPlain()).hoveredDay(), g.dayAt(c.at.x()));
        EXPECT_EQ(plot->cursor().shape(), c.hit ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // Each case must see its own click only; a miss then has to leave the list empty.
        w.seriesTaps.clear();
        QTest::mouseClick(plot, Qt::LeftButton, {}, c.at.toPoint());
        EXPECT_EQ(w.seriesTaps, c.hit ? QList<int>{*c.hit} : QList<int>{});
    }

    // Without a tap callback the lines show the default cursor.
    inputs.onSeriesTap = {};
    w.chart->setInputs(inputs);
    // One pixel off the rank 3 line is still a hit, so the arrow can only come from the missing
    // callback. The last case above left the pointing hand, so the cursor really has to change.
    QTest::mouseMove(&w.window, w.atPlot({g.dayX(3), g.rankY(3) + 1}));
    EXPECT_EQ(plot->cursor().shape(), Qt::ArrowCursor);

    // Leaving the plot forgets the pointer.
    QTest::mouseMove(&w.window, w.chart->legendArea()->geometry().center() + QPoint(150, 0));
    EXPECT_FALSE(plot->pointer());
}

TEST(RankHistoryChart, HoverMovesTheDayMarkerAndTheTooltip)
{
    ChartWindow w;
    w.chart->setInputs(threeLines(10));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    RankHistoryPlot *plot = w.chart->plot();
    const RankHistoryGeometry g = plot->geometry();
    // Ink on the marker's run between the worst rank's line and the unranked lane, told
    // from the backdrop a few pixels beside it.
    const auto markerAt = [&](const QImage &image, int day) {
        int ink = 0;
        const int x = int(g.dayX(day));
        for (int y = int(g.rankY(50)) + 4; y < int(g.unrankedY()) - 3; ++y) {
            const QColor pixel = image.pixelColor(x, y);
            const QColor beside = image.pixelColor(x - 4, y);
            // The comparison binds looser than the sums, so each row adds 1 when its three channel
            // differences total more than 20, and 0 otherwise. The result counts marked rows, not
            // colour strength.
            ink += std::abs(pixel.red() - beside.red()) + std::abs(pixel.green() - beside.green()) +
                    std::abs(pixel.blue() - beside.blue()) >
                20;
        }
        return ink;
    };
    const auto grab = [&] {
        QTest::qWait(0);
        return plot->grab().toImage();
    };
    const QImage before = grab();
    EXPECT_EQ(markerAt(before, 2), 0);

    // Three pixels beside the day on purpose: the marker is then looked for at the day's own x,
    // which shows that it snaps to the day instead of following the pointer.
    QTest::mouseMove(&w.window, w.atPlot({g.dayX(2) + 3, 120}));
    const QImage onDay2 = grab();
    EXPECT_GT(markerAt(onDay2, 2), 0);
    EXPECT_EQ(markerAt(onDay2, 7), 0);
    const RankHistoryPainter painter = plot->painterFor(paletteOf(plot));
    const QRect box = chartTooltipBox(*painter.tooltipFor(2), QSizeF(plot->size()), g.dayX(2), 120, g.dayX(2)).toRect();
    EXPECT_GT(box.left(), int(g.dayX(2))) << "the tooltip sits right of the day";
    // The same box in the shot without a pointer is the reference, so grid and lines inside it
    // cannot pass for a tooltip.
    EXPECT_NE(onDay2.copy(box), before.copy(box));

    // Near the right edge the tooltip flips to the left of the day.
    QTest::mouseMove(&w.window, w.atPlot({g.dayX(9), 120}));
    const QImage onDay9 = grab();
    EXPECT_GT(markerAt(onDay9, 9), 0);
    EXPECT_EQ(markerAt(onDay9, 2), 0);
    // The painter was made while day 2 was hovered, but tooltipFor takes the day as an argument,
    // so it can still describe day 9. That day lies 22 from the right edge, too close for a box on
    // that side.
    EXPECT_LT(chartTooltipBox(*painter.tooltipFor(9), QSizeF(plot->size()), g.dayX(9), 120, g.dayX(9)).right(),
              g.dayX(9));

    // An empty series list forgets the pointer.
    RankHistoryChartInputs empty = threeLines(10);
    empty.plot.series.clear();
    // Goes to the plot directly, because the chart answers an empty series list by hiding the
    // plot, and here the plot's own reset is under test.
    plot->setInputs(empty.plot);
    EXPECT_FALSE(plot->pointer());
}

TEST(RankHistoryChart, LegendTapMayHandTheChartNewSeries)
{
    ChartWindow w;
    RankHistoryChartInputs inputs = threeLines(10);
    // As a screen does when a chip hides its series: new inputs from within the tap.
    inputs.onLegendTap = [&w, &inputs](int index) {
        w.legendTaps.append(index);
        RankHistoryChartInputs fewer = inputs;
        fewer.plot.series.removeAt(index);
        w.chart->setInputs(fewer);
    };
    w.chart->setInputs(inputs);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    QTest::mouseClick(w.chart->legend()->chips()[1], Qt::LeftButton);
    QTest::qWait(0);
    EXPECT_EQ(w.legendTaps, QList<int>{1});
    ASSERT_EQ(w.chart->legend()->chips().size(), 2);
    // Removing index 1 moves the third series up, so the second chip now names "filters".
    EXPECT_EQ(w.chart->legend()->chips()[1]->shownName(), QStringLiteral("filters"));
}

TEST(RankHistoryChart, LegendChipHighlightsItsSeriesAndLeavingClearsOnlyItsOwn)
{
    ChartWindow w;
    RankHistoryChartInputs inputs = threeLines(10);
    inputs.onLegendTap = [&w](int index) { w.legendTaps.append(index); };
    w.chart->setInputs(inputs);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    const QList<SeriesLegendChip *> &chips = w.chart->legend()->chips();
    ASSERT_EQ(chips.size(), 3);
    RankHistoryPlot *plot = w.chart->plot();
    const auto centreOf = [&](QWidget *chip) { return chip->mapTo(&w.window, chip->rect().center()); };

    QTest::mouseMove(&w.window, centreOf(chips[1]));
    EXPECT_EQ(plot->highlightedSeries(), 1);
    EXPECT_TRUE(chips[1]->isSelected());
    QTest::mouseMove(&w.window, centreOf(chips[2]));
    EXPECT_EQ(plot->highlightedSeries(), 2);
    EXPECT_FALSE(chips[1]->isSelected());
    // This point is within reach of the rank 20 line, so the empty highlight also shows that
    // pointing at a line does not highlight it.
    QTest::mouseMove(&w.window, w.atPlot({200, 100}));
    EXPECT_EQ(plot->highlightedSeries(), std::nullopt);

    // A chip that is left after another took the highlight leaves the other's in place.
    QTest::mouseMove(&w.window, centreOf(chips[0]));
    // The pointer still rests on chip 0 while the highlight moves to 2 in plot and legend alike.
    // Leaving chip 0 may clear the highlight only if it is still 0.
    plot->setHighlightedSeries(2);
    w.chart->legend()->setHighlightedSeries(2);
    QTest::mouseMove(&w.window, w.atPlot({200, 100}));
    EXPECT_EQ(plot->highlightedSeries(), 2);

    QTest::mouseClick(chips[0], Qt::LeftButton);
    EXPECT_EQ(w.legendTaps, QList<int>{0});

    // A new, shorter series list keeps the highlight only while its index exists.
    inputs.plot.series.removeLast();
    w.chart->setInputs(inputs);
    EXPECT_EQ(plot->highlightedSeries(), std::nullopt);
    EXPECT_EQ(w.chart->legend()->chips().size(), 2);
}

TEST(RankHistoryChart, EmptyStates)
{
    ChartWindow w;
    RankHistoryChartInputs inputs = threeLines(10);
    inputs.plot.series.clear();
    inputs.emptyTitle = QStringLiteral("No rank history yet");
    inputs.emptyText = QStringLiteral("Scan this keyword to start one");
    w.chart->setInputs(inputs);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    ASSERT_TRUE(w.chart->emptyNotice());
    EXPECT_TRUE(w.chart->emptyNotice()->isVisible());
    EXPECT_TRUE(w.chart->emptyNotice()->titleLabel()->text().contains(inputs.emptyTitle));
    EXPECT_FALSE(w.chart->plot()->isVisible());

    // With an overlay and days, the empty plot shows under it, centred in the rank area.
    auto *overlay = new QLabel(QStringLiteral("Nothing ranked"));
    overlay->setFixedSize(120, 30);
    inputs.emptyOverlay = overlay;
    w.chart->setInputs(inputs);
    QTest::qWait(0);
    EXPECT_TRUE(w.chart->plot()->isVisible());
    EXPECT_FALSE(w.chart->legendArea()->isVisible());
    EXPECT_TRUE(overlay->isVisible());
    const QSize size = w.chart->size();
    // The rank area of a plot that takes the chart's full height, as the legend is hidden. For a
    // 420 × 320 chart it runs from (40, 10) to (406, 268), with its centre at (223, 139); the
    // checks allow 1 for integer rounding.
    const QRect free(QPoint(40, 10), QPoint(size.width() - 14, size.height() - 52));
    EXPECT_LE(std::abs(overlay->geometry().center().x() - free.center().x()), 1);
    EXPECT_LE(std::abs(overlay->geometry().center().y() - free.center().y()), 1);
    // Either outcome will do: the notice may be gone or merely hidden.
    EXPECT_TRUE(!w.chart->emptyNotice() || !w.chart->emptyNotice()->isVisible());

    // An overlay without days falls back to the notice.
    inputs.plot.dayLabels.clear();
    w.chart->setInputs(inputs);
    QTest::qWait(0);
    ASSERT_TRUE(w.chart->emptyNotice());
    EXPECT_TRUE(w.chart->emptyNotice()->isVisible());
    // The same overlay was handed over again and is read here, so the chart has to hide it and
    // keep it alive.
    EXPECT_FALSE(overlay->isVisible());
}
