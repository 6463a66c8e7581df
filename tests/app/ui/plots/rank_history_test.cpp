// The rank history's geometry, its line hit test and its drawing, probed pixel by pixel.
#include "app/ui/core/app_fonts.h"
#include "app/ui/plots/rank_history_painter.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvel;

namespace {

struct Fonts : testing::Environment
{
    void SetUp() override { registerAppFonts(); }
};
const auto *fontsEnvironment = testing::AddGlobalTestEnvironment(new Fonts);

QStringList dayNumbers(int count)
{
    QStringList labels;
    for (int i = 0; i < count; ++i)
        labels.append(QString::number(i + 1));
    return labels;
}

RankHistorySeries steady(const QString &label, QColor colour, std::optional<int> rank, int days)
{
    return {label, colour, QList<std::optional<int>>(days, rank), QList<bool>(days, true)};
}

QImage render(const RankHistoryPainter &painter)
{
    QImage image(painter.geometry.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(painter.palette.colour(PaletteRole::surface));
    QPainter canvas(&image);
    painter.paint(canvas);
    return image;
}

// Colour distance, channel by channel, of a pixel from an expected colour.
int distance(QRgb pixel, QColor expected)
{
    return std::abs(qRed(pixel) - expected.red()) + std::abs(qGreen(pixel) - expected.green()) +
        std::abs(qBlue(pixel) - expected.blue());
}

// How many pixels of a box differ from the surface: text or lines drawn there.
int inkIn(const QImage &image, const QRect &box, QColor surface)
{
    int ink = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (image.rect().contains(x, y) && distance(image.pixel(x, y), surface) > 30)
                ++ink;
    return ink;
}

} // namespace

TEST(RankHistoryGeometry, PositionsGridAndLabelledDays)
{
    struct Case
    {
        double width, height;
        int days, maxRank;
        QList<int> grid;
        QList<int> labelled;
    };
    const QList<int> thirtyDays{29, 26, 23, 20, 17, 14, 11, 8, 5, 2};
    const Case cases[] = {
        {400, 280, 30, 100, {1, 10, 25, 50, 100}, thirtyDays},
        {400, 280, 30, 50, {1, 10, 25, 50}, thirtyDays},
        {400, 280, 12, 10, {1, 10}, {11, 9, 7, 5, 3, 1}}, // ceil(34 / (346 / 11)) = 2
        {800, 280, 12, 10, {1, 10}, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {400, 280, 2, 30, {1, 10, 25, 30}, {1, 0}},
        {400, 280, 1, 0, {1}, {0}}, // a worst rank below 1 counts as 1
        {400, 280, 0, 200, {1, 10, 25, 50, 100, 200}, {}},
        {70, 280, 5, 50, {1, 10, 25, 50}, {}}, // no room between days: no labels
        {60, 280, 5, 50, {1, 10, 25, 50}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " wide, " << c.days << " days, max " << c.maxRank);
        const RankHistoryGeometry geometry({c.width, c.height}, c.days, c.maxRank);
        EXPECT_EQ(geometry.gridRanks(), c.grid);
        EXPECT_EQ(geometry.labelledDays(), c.labelled);
        if (!c.labelled.isEmpty()) {
            EXPECT_EQ(c.labelled.first(), c.days - 1) << "the newest day always has a label";
        }
    }

    // Rank 1 on top at 10, the worst shown rank at H − 52, beyond it on its line, below 1 on rank 1's.
    const RankHistoryGeometry fifty({400, 280}, 30, 50);
    EXPECT_DOUBLE_EQ(fifty.rankY(1), 10);
    EXPECT_DOUBLE_EQ(fifty.rankY(50), 228);
    EXPECT_DOUBLE_EQ(fifty.rankY(80), 228);
    EXPECT_DOUBLE_EQ(fifty.rankY(0), 10);
    EXPECT_DOUBLE_EQ(fifty.rankY(-3), 10);
    EXPECT_DOUBLE_EQ(fifty.rankY(25), 10 + 24 * 218.0 / 49);
    EXPECT_DOUBLE_EQ(fifty.unrankedY(), 247);
    EXPECT_DOUBLE_EQ(RankHistoryGeometry({400, 280}, 3, 1).rankY(7), 10);
    EXPECT_DOUBLE_EQ(fifty.dayX(0), 48);
    EXPECT_DOUBLE_EQ(fifty.dayX(29), 378);
    // One day sits in the middle of the plot area and every x hovers it.
    const RankHistoryGeometry one({400, 280}, 1, 50);
    EXPECT_DOUBLE_EQ(one.dayX(0), 213);
    EXPECT_EQ(one.dayAt(-500), 0);
    EXPECT_EQ(one.dayAt(5000), 0);
}

TEST(RankHistoryGeometry, DayUnderThePointer)
{
    struct Case
    {
        double width, x;
        int days;
        std::optional<int> day;
    };
    // 400 wide, 30 days: days 330 / 29 = 11.379 apart from x 48.
    const Case cases[] = {
        {400, 48, 30, 0},
        {400, 53.6, 30, 0},
        {400, 53.8, 30, 1},
        {400, 378, 30, 29},
        {400, -40, 30, 0},
        {400, 900, 30, 29},
        {400, 100, 0, std::nullopt},
        {70, 100, 5, std::nullopt},
        {40, 10, 5, std::nullopt},
        {400, std::nan(""), 30, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " wide, x " << c.x << ", " << c.days << " days");
        EXPECT_EQ(RankHistoryGeometry({c.width, 280}, c.days, 50).dayAt(c.x), c.day);
    }
}

TEST(RankHistoryGeometry, LineUnderThePointer)
{
    // Three days in a 400 × 280 plot, worst rank 50: days at x 48, 213, 378.
    const RankHistoryGeometry geometry({400, 280}, 3, 50);
    const double rank10 = geometry.rankY(10);
    const QList<RankHistorySeries> series{
        {QStringLiteral("a"), Qt::red, {1, 10, 80}, {true, true, true}},
        {QStringLiteral("b"), Qt::blue, {5, 10, std::nullopt}, {true, true, true}},
        {QStringLiteral("c"), Qt::green, {3, 30, 2}, {true, false}}, // no reading on day 1 nor, past its list, day 2
        {QStringLiteral("d"), Qt::cyan, {4}, {true, true, true}}, // ranks end after day 0: no reading after
    };
    struct Case
    {
        const char *what;
        QPointF position;
        std::optional<int> hit;
    };
    const Case cases[] = {
        {"equal ranks: the later series", {213, rank10}, 1},
        {"nearest line within reach", {48, geometry.rankY(1) + 3}, 0},
        {"just within 16 still hits", {48, geometry.rankY(5) + 15.9}, 1},
        {"just past 16 misses", {48, geometry.rankY(5) + 16.1}, std::nullopt},
        {"a rank past the worst shown is hit on the bottom line", {378, 228}, 0},
        {"no rank: hit on the unranked lane", {378, 247}, 1},
        {"a day without a reading never hits", {213, geometry.rankY(30)}, std::nullopt},
        {"far from every line", {213, 150}, std::nullopt},
        {"a day past the rank list is no reading, not the unranked lane", {213, 247}, std::nullopt},
        {"within the rank list it is", {48, geometry.rankY(4)}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(geometry.seriesAt(series, c.position), c.hit);
    }
    // A plot with no room between days hits nothing.
    EXPECT_EQ(RankHistoryGeometry({70, 280}, 3, 50).seriesAt(series, {48, 10}), std::nullopt);
}

TEST(RankHistoryPainter, RankOneAboveTheWorstAndTheHighlightOnTop)
{
    const int days = 10;
    const QColor red(230, 40, 40), blue(40, 90, 240), green(40, 200, 90);
    RankHistoryPainter painter{RankHistoryGeometry({400, 280}, days, 10),
                               dayNumbers(days),
                               dayNumbers(days),
                               {steady(QStringLiteral("best"), red, 1, days),
                                steady(QStringLiteral("worst"), blue, 10, days),
                                // Crosses from rank 1 down to rank 10 and is drawn over both.
                                {QStringLiteral("crossing"), green, {1, 1, 1, 10, 10, 10}, QList<bool>(6, true)}},
                               QStringLiteral("—"),
                               std::nullopt,
                               std::nullopt,
                               Palette::darkPlain()};
    const RankHistoryGeometry &g = painter.geometry;
    const int midX = int((g.dayX(7) + g.dayX(8)) / 2);

    const QImage plain = render(painter);
    EXPECT_LT(distance(plain.pixel(midX, int(g.rankY(1))), red), 40);
    EXPECT_LT(distance(plain.pixel(midX, int(g.rankY(10))), blue), 40);
    EXPECT_LT(g.rankY(1), g.rankY(10));
    // Drawn in list order: the crossing line covers the other two where it runs with them.
    EXPECT_LT(distance(plain.pixel(int(g.dayX(1)) + 5, int(g.rankY(1))), green), 40);
    EXPECT_LT(distance(plain.pixel(int(g.dayX(4)) + 5, int(g.rankY(10))), green), 40);

    // Highlighting the first series draws it last and thicker; the others fade to 0.2.
    painter.highlightedSeries = 0;
    EXPECT_EQ(painter.drawingOrder(), (QList<int>{1, 2, 0}));
    const QImage highlighted = render(painter);
    EXPECT_LT(distance(highlighted.pixel(int(g.dayX(1)) + 5, int(g.rankY(1))), red), 40);
    const QColor surface = painter.palette.colour(PaletteRole::surface);
    RankHistoryPainter bare = painter;
    bare.series.clear();
    // Rank 10's grid line lies under the faded line: that is what shows through.
    const QRgb backdrop = render(bare).pixel(midX, int(g.rankY(10)));
    const QRgb faded = highlighted.pixel(midX, int(g.rankY(10)));
    const auto expectFaded = [&](int own, int back) { return back + 0.2 * (own - back); };
    EXPECT_NEAR(qRed(faded), expectFaded(blue.red(), qRed(backdrop)), 4);
    EXPECT_NEAR(qBlue(faded), expectFaded(blue.blue(), qBlue(backdrop)), 4);
    // 3 wide instead of 2: the highlighted line reaches a row further from its centre.
    const auto rowsInked = [&](const QImage &image, double y) {
        return inkIn(image, QRect(midX, int(y) - 4, 1, 9), surface);
    };
    EXPECT_GT(rowsInked(highlighted, g.rankY(1)), rowsInked(plain, g.rankY(1)));
}

TEST(RankHistoryPainter, GapsUnrankedLaneAndTheNewestDayLabel)
{
    const int days = 30;
    const QColor orange(250, 150, 30);
    RankHistorySeries gapped = steady(QStringLiteral("gapped"), orange, 30, days); // off the grid lines
    gapped.present[3] = false;
    gapped.ranks[20] = std::nullopt; // read, but not ranked: on the unranked lane
    RankHistoryPainter painter{RankHistoryGeometry({400, 280}, days, 50),
                               dayNumbers(days),
                               dayNumbers(days),
                               {gapped},
                               QStringLiteral("—"),
                               std::nullopt,
                               std::nullopt,
                               Palette::lightPlain()};
    const RankHistoryGeometry &g = painter.geometry;
    const QColor surface = painter.palette.colour(PaletteRole::surface);
    const QImage image = render(painter);
    const int y = int(g.rankY(30));
    const auto inkBetween = [&](int from, int to) {
        return inkIn(image, QRect(int(g.dayX(from)) + 4, y - 1, int(g.dayX(to) - g.dayX(from)) - 8, 3), surface);
    };
    EXPECT_GT(inkBetween(1, 2), 0);
    EXPECT_EQ(inkBetween(2, 3), 0) << "the line breaks before the missing day";
    EXPECT_EQ(inkBetween(3, 4), 0) << "and resumes after it";
    EXPECT_EQ(inkIn(image, QRect(int(g.dayX(3)) - 3, y - 3, 7, 7), surface), 0) << "no dot on the missing day";
    EXPECT_LT(distance(image.pixel(int(g.dayX(20)), int(g.unrankedY())), orange), 40);

    // Labels under the plot at days 29, 26, …, 2 only: ink at the newest day, none at day 28.
    const auto labelInk = [&](const QImage &drawn, int day) {
        return inkIn(drawn, QRect(int(g.dayX(day)) - 3, 264, 7, 16), surface);
    };
    EXPECT_GT(labelInk(image, 29), 0);
    EXPECT_GT(labelInk(image, 2), 0);
    EXPECT_EQ(labelInk(image, 28), 0);
    painter.dayLabels[29] = QString();
    EXPECT_EQ(labelInk(render(painter), 29), 0) << "the ink seen was the label's";
}

TEST(RankHistoryPainter, HoveredDayTooltipRowsAndMarker)
{
    RankHistoryPainter painter{
        RankHistoryGeometry({400, 280}, 3, 50),
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
        {QStringLiteral("1 March"), QStringLiteral("2 March"), QStringLiteral("3 March")},
        {{QStringLiteral("unranked"), Qt::red, {std::nullopt, std::nullopt, std::nullopt}, {true, true, true}},
         {QStringLiteral("seventh"), Qt::blue, {7, 7, 7}, {true, true, true}},
         {QStringLiteral("absent"), Qt::green, {2, 2}, {true, false}},
         {QStringLiteral("second"), Qt::yellow, {2, 2, 2}, {true, true, true}}},
        QStringLiteral("not ranked"),
        QPointF(220, 120),
        std::nullopt,
        Palette::darkPlain()};
    ASSERT_EQ(painter.hoveredDay(), 1);
    const std::optional<ChartTooltip> tooltip = painter.tooltipFor(1);
    ASSERT_TRUE(tooltip);
    EXPECT_EQ(tooltip->title, QStringLiteral("2 March"));
    QStringList names, values;
    for (const TooltipRow &row : tooltip->rows) {
        names.append(row.name);
        values.append(row.value);
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("second"), QStringLiteral("seventh"), QStringLiteral("unranked")}));
    EXPECT_EQ(values, (QStringList{QStringLiteral("#2"), QStringLiteral("#7"), QStringLiteral("not ranked")}));
    EXPECT_FALSE(painter.tooltipFor(5)) << "a day past every list has no reading";

    // The day marker runs from 10 to H − 25 at the hovered day; without a pointer it is gone.
    const QColor surface = painter.palette.colour(PaletteRole::surface);
    const int x = int(painter.geometry.dayX(1));
    const QImage hovered = render(painter);
    painter.pointer.reset();
    const QImage still = render(painter);
    const QRect markerRun(x, 233, 1, 10); // between the worst rank line and the unranked lane
    EXPECT_GT(inkIn(hovered, markerRun, surface), 0);
    EXPECT_EQ(inkIn(still, markerRun, surface), 0);
    // The tooltip box lies right of the marker.
    const QRectF box = chartTooltipBox(*tooltip, {400, 280}, x, 120, x);
    EXPECT_GT(inkIn(hovered, box.toRect().adjusted(2, 2, -2, -2), surface), inkIn(still, box.toRect(), surface));
}

TEST(RankHistoryPainter, OneDayAndAPlotTooNarrowForItsDays)
{
    struct Case
    {
        const char *what;
        double width;
        int days;
        bool labelled; // the newest day's label is drawn
        bool marked; // the pointer marks a day
    };
    const Case cases[] = {
        {"one day sits mid-plot and every x hovers it", 300, 1, true, true},
        {"thirty days in a wide plot", 300, 30, true, true},
        {"no room between days: no labels, no hover", 70, 30, false, false},
    };
    const QColor red(230, 40, 40);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RankHistoryPainter painter{RankHistoryGeometry({c.width, 200}, c.days, 10),
                                   dayNumbers(c.days),
                                   dayNumbers(c.days),
                                   {steady(QStringLiteral("only"), red, 4, c.days)},
                                   QString(),
                                   QPointF(5, 20),
                                   std::nullopt,
                                   Palette::darkPlain()};
        const RankHistoryGeometry &g = painter.geometry;
        const QColor surface = painter.palette.colour(PaletteRole::surface);
        const QImage image = render(painter);
        const int newest = c.days - 1;
        const QRect label(int(g.dayX(newest)) - 6, 184, 13, 16);
        EXPECT_EQ(inkIn(image, label, surface) > 0, c.labelled);
        EXPECT_EQ(painter.hoveredDay().has_value(), c.marked);
        if (c.days == 1) {
            EXPECT_DOUBLE_EQ(g.dayX(0), (c.width + 26) / 2);
            EXPECT_LT(distance(image.pixel(int(g.dayX(0)), int(g.rankY(4))), red), 40);
        }
    }
}
