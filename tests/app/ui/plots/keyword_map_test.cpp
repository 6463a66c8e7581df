// The keyword map's layout: axis ranges and ticks, the viewport, grouping into bubbles,
// the pushing apart of bubbles, labels and tooltips, from the formulas; then property
// checks on seeded random maps of every size and form.
#include "app/ui/core/app_fonts.h"
#include "app/ui/plots/keyword_map_painter.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvel;

namespace {

// Registers the fonts before the first test runs, since label widths, and with them the places of
// labels, depend on the font.
struct Fonts : testing::Environment
{
    void SetUp() override { registerAppFonts(); }
};
// The variable exists so that the registration runs during static initialisation, before the tests
// start. GoogleTest takes ownership of the object.
const auto *fontsEnvironment = testing::AddGlobalTestEnvironment(new Fonts);

// The verdict priority follows the layer: 4 for main, 2 for aside and 1 for backdrop. Tests that
// rely on the drawing order or on who represents a bubble build on this ranking.
MapPoint point(double x, double y, MapLayer layer = MapLayer::main, QString label = QStringLiteral("keyword"))
{
    MapPoint p;
    p.x = x;
    p.y = y;
    p.layer = layer;
    p.label = std::move(label);
    p.colour = QColor(0x3D, 0xD5, 0x98);
    p.verdictPriority = layer == MapLayer::main ? 4 : layer == MapLayer::aside ? 2 : 1;
    p.tooltipTitle = p.label;
    p.summary = QStringLiteral("summary");
    p.linkKey = p.label;
    return p;
}

// The defaults of 30 and 45 place the volume bar and the reach in mid-range. The texts are fixed,
// so that labels and tooltips can be compared word for word.
KeywordMapPlot plotOf(QList<MapPoint> points, double volumeBar = 30, double reach = 45)
{
    KeywordMapPlot plot;
    plot.points = std::move(points);
    plot.volumeBar = volumeBar;
    plot.reach = reach;
    plot.zoneLabelText = QStringLiteral("Target zone");
    plot.volumeBarLabelText = QStringLiteral("Volume bar");
    plot.reachLabelText = QStringLiteral("Your reach");
    plot.groupTitle = [](int n) { return QStringLiteral("%1 keywords").arg(n); };
    return plot;
}

// A seeded map with every kind of point: standalone, selected, starred, zero-volume and
// several at one position.
KeywordMapPlot randomPlot(quint32 seed, int count, bool compact)
{
    // The seed settles the whole map. Conditional draws shift the ones after them, so a change in
    // the middle of the loop alters the rest of the points.
    QRandomGenerator random(seed);
    QList<MapPoint> points;
    for (int i = 0; i < count; ++i) {
        const int kind = random.bounded(10);
        // Four in ten points are main, two aside and four backdrop.
        const MapLayer layer = kind < 4 ? MapLayer::main : kind < 6 ? MapLayer::aside : MapLayer::backdrop;
        // Labels repeat from the 98th point on, so larger maps hold different points with the same
        // text.
        MapPoint p =
            point(random.bounded(100.0), random.bounded(100.0), layer, QStringLiteral("phrase %1").arg(i % 97));
        p.weight = 1 + random.bounded(5);
        if (random.bounded(8) == 0)
            p.rankWeight = (1 + random.bounded(10)) / 10.0;
        // About one point in twelve has no volume, which brings the zero strip into play on full
        // maps.
        if (random.bounded(12) == 0)
            p.y = 0;
        // The draw stands before the test of i, so the first point uses up a number too. Copying
        // the neighbour's position gives bubbles with several members, or two bubbles at one
        // centre when one of the points is standalone.
        if (random.bounded(15) == 0 && i > 0)
            p.x = points[i - 1].x, p.y = points[i - 1].y;
        p.standalone = random.bounded(40) == 0;
        p.selected = random.bounded(200) == 0;
        p.starred = random.bounded(30) == 0;
        p.shortLabel = p.rankWeight > 0 ? QStringLiteral("#3") : QString();
        // The same 30 and 45 are handed to plotOf below; the numbers must change together or the
        // zone flag no longer fits the drawn lines.
        p.inTargetZone = p.y >= 30 && p.x <= 45;
        points.append(p);
    }
    KeywordMapPlot plot = plotOf(points, 30, 45);
    plot.otherReaches = {60};
    plot.compact = compact;
    return plot;
}

// Compares rectangles and centres exactly. The sizes come first so that the loops can index both
// layouts. The cluster and leader of a label are not compared here; the test of the label search
// checks them itself.
bool sameLayout(const MapLayout &a, const MapLayout &b)
{
    if (a.clusters.size() != b.clusters.size() || a.pointLabels.size() != b.pointLabels.size() ||
        a.occupied != b.occupied || a.backdrop != b.backdrop)
        return false;
    for (int i = 0; i < a.clusters.size(); ++i)
        if (a.clusters[i].members != b.clusters[i].members || a.clusters[i].centre != b.clusters[i].centre)
            return false;
    for (int i = 0; i < a.pointLabels.size(); ++i)
        if (a.pointLabels[i].rect != b.pointLabels[i].rect || a.pointLabels[i].text != b.pointLabels[i].text)
            return false;
    return true;
}

} // namespace

TEST(KeywordMapGeometry, AxisRangesTicksAndPixels)
{
    struct RangeCase
    {
        double a, b, lo, hi;
    };
    // The range 20 to 80 gains 10 at both ends. 52 to 58 would then span only 26, so it is widened
    // about 55 to 40. 98 to 100 also becomes 40 wide, but is shifted to end at 100.
    for (const RangeCase c :
         {RangeCase{52, 58, 35, 75}, RangeCase{98, 100, 60, 100}, RangeCase{0, 0, 0, 40}, RangeCase{0, 100, 0, 100},
          RangeCase{20, 80, 10, 90}, RangeCase{std::nan(""), 5, 0, 40}}) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(mapAxisRange(c.a, c.b), (MapRange{c.lo, c.hi}));
    }
    struct TickCase
    {
        MapRange range;
        QList<double> ticks;
    };
    // The ends of the range are ticks even when they lie off the step: 35 and 75 frame the tens
    // from 40 to 70.
    for (const TickCase &c :
         {TickCase{{35, 75}, {35, 40, 50, 60, 70, 75}}, TickCase{{0, 100}, {0, 25, 50, 75, 100}},
          TickCase{{45, 65}, {45, 50, 55, 60, 65}}, TickCase{{10, 16}, {10, 11, 12, 13, 14, 15, 16}}}) {
        SCOPED_TRACE(c.range.lo);
        EXPECT_EQ(mapAxisTicks(c.range), c.ticks);
    }

    // No points, a reach of 0 and a volume bar of 0: both axes 0 … 40.
    const MapLayout empty = layoutKeywordMap(plotOf({}, 0, 0), {600, 400}, nullptr);
    EXPECT_EQ(empty.geometry.xRange, (MapRange{0, 40}));
    EXPECT_EQ(empty.geometry.yRange, (MapRange{0, 40}));

    // Frame, bubble sizes and pixels of a full 600 × 400 map with 30 points in front.
    const MapGeometry g = makeMapGeometry({600, 400}, false, {0, 100}, {0, 100}, true, 30, 40);
    EXPECT_DOUBLE_EQ(g.baseRadius, 6); // sqrt(544 × 352 / 30) × 0.11 = 8.8, cut to 6
    EXPECT_DOUBLE_EQ(g.backdropDotRadius, 3);
    // A weight of 5 gives the largest factor, 1.6, and a weight of 9 gives no more than that.
    EXPECT_DOUBLE_EQ(g.bubbleRadius(5), 6 * 1.6);
    EXPECT_DOUBLE_EQ(g.bubbleRadius(9), 6 * 1.6);
    // The padding leaves room for the largest bubble, 6 × 1.6 = 9.6, plus 5, so 14.6 px separate
    // the frame from the ends of the axis.
    EXPECT_DOUBLE_EQ(g.edgePad(), 9.6 + 5);
    // Of the height of 400, the lower margin takes 38 and the zero strip 16, so the plot ends at
    // 346.
    EXPECT_DOUBLE_EQ(g.plotBottom(), 400 - 38 - 16);
    EXPECT_DOUBLE_EQ(g.xToPixel(0), 44 + 14.6);
    EXPECT_DOUBLE_EQ(g.xToPixel(100), 588 - 14.6);
    EXPECT_DOUBLE_EQ(g.xToPixel(140), 588 - 14.6) << "values are clamped to the range";
    EXPECT_NEAR(g.yToPixel(100), 10 + 14.6, 1e-9);
    // The strip's middle lies 8 px under the plot, half of its height of 16.
    EXPECT_DOUBLE_EQ(g.pointCentre(50, 0).y(), 346 + 8) << "no volume stands on the zero strip";
    const MapGeometry compact = makeMapGeometry({320, 180}, true, {0, 100}, {0, 100}, false, 1, 1);
    EXPECT_DOUBLE_EQ(compact.baseRadius, 5);
    // On a compact map the weight does not enlarge the bubble: weight 5 still gives the base
    // radius.
    EXPECT_DOUBLE_EQ(compact.bubbleRadius(5), 5);
    EXPECT_DOUBLE_EQ(compact.backdropDotRadius, 1.5);
    EXPECT_DOUBLE_EQ(compact.plotRight(), 314);
    // A map without inner room is not drawable.
    EXPECT_FALSE(makeMapGeometry({60, 400}, false, {0, 100}, {0, 100}, false, 1, 1).isPlotDrawable());
}

TEST(MapViewport, ZoomAndPanWithinTheirBounds)
{
    MapViewport viewport;
    QSignalSpy notices(&viewport, &SharedValueBase::changed);
    // One action with the state it must leave behind. The action returns whether the viewport
    // changed, and the same flag tells whether a notice is due.
    struct Step
    {
        const char *what;
        std::function<bool(MapViewport &)> run;
        MapViewportState after;
        bool notified;
    };
    // The steps share one viewport and build on each other, so their order matters. Zooming from 2
    // to 4 at the right edge shrinks the window from 0.5 to 0.25 and keeps its right end fixed:
    // 0.25 + 1 × (0.5 - 0.25) = 0.5. The next factor would give 12 and is cut to 8.
    const Step steps[] = {
        {"zoom 2 at the centre", [](MapViewport &v) { return zoomViewportBy(v, 2, 0.5, 0.5); }, {2, 0.25, 0.25}, true},
        {"zoom 2 at the right bottom", [](MapViewport &v) { return zoomViewportBy(v, 2, 1, 0); }, {4, 0.5, 0.25}, true},
        {"zoom 8 and past it",
         [](MapViewport &v) { return zoomViewportBy(v, 3); },
         {8, 0.5 + 0.5 * (0.25 - 0.125), 0.25 + 0.5 * (0.25 - 0.125)},
         true},
        {"zoom 8 × 1.2 stays", [](MapViewport &v) { return zoomViewportBy(v, 1.2); }, {8, 0.5625, 0.3125}, false},
        {"back to 1", [](MapViewport &v) { return zoomViewportBy(v, 1 / 8.0); }, {1, 0, 0}, true},
        {"zoom 1 × 1/1.2 stays", [](MapViewport &v) { return zoomViewportBy(v, 1 / 1.2); }, {1, 0, 0}, false},
        {"no pan at zoom 1", [](MapViewport &v) { return panMapViewport(v, 0.3, 0.3); }, {1, 0, 0}, false},
        {"zoom 2 at the low corner", [](MapViewport &v) { return zoomViewportBy(v, 2, 0, 0); }, {2, 0, 0}, true},
        {"a pan by 2 stops at 1 - 1/zoom", [](MapViewport &v) { return panMapViewport(v, 2, -1); }, {2, 0.5, 0}, true},
        {"a factor that is not a number",
         [](MapViewport &v) { return zoomViewportBy(v, std::nan("")); },
         {2, 0.5, 0},
         false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        // The spy collects notices over all steps, so the count before the step is subtracted
        // afterwards.
        const qsizetype before = notices.size();
        EXPECT_EQ(s.run(viewport), s.notified);
        EXPECT_DOUBLE_EQ(viewport.value().zoom, s.after.zoom);
        EXPECT_DOUBLE_EQ(viewport.value().xOffset, s.after.xOffset);
        EXPECT_DOUBLE_EQ(viewport.value().yOffset, s.after.yOffset);
        // A change sends exactly one notice, although it may alter the zoom and both offsets, and
        // a step without effect sends none.
        EXPECT_EQ(notices.size() - before, s.notified ? 1 : 0);
    }
    // A stored value out of bounds is clamped when read.
    EXPECT_EQ((MapViewportState{12, -1, 3}.clamped()), (MapViewportState{8, 0, 0.875}));
    // A zoom that is not a number counts as 1. The window then covers the whole axis, so 0 is the
    // one offset that fits and the stored 0.5 goes too.
    EXPECT_EQ((MapViewportState{std::nan(""), 0.5, 0.5}.clamped()), (MapViewportState{1, 0, 0}));

    // The layout shows the viewport's window of each axis.
    MapViewport zoomed(MapViewportState{2, 0.5, 0.25});
    // Points at 10 and 90 give a full range of 0 to 100, so the offsets of the viewport can be
    // read straight off the expected ranges.
    const MapLayout layout = layoutKeywordMap(plotOf({point(10, 10), point(90, 90)}), {600, 400}, &zoomed.value());
    EXPECT_EQ(layout.geometry.xRange, (MapRange{50, 100})); // the right half of 0 … 100
    EXPECT_EQ(layout.geometry.yRange, (MapRange{25, 75}));
}

TEST(KeywordMapLayout, GroupingRadiiAndOrder)
{
    // The checks below name points by their index here. The first three round to (40, 60). Points
    // 5 and 6 have a coordinate that is not finite, and point 7 has a volume far below the axis.
    QList<MapPoint> points{point(40.2, 60.1, MapLayer::aside, QStringLiteral("photo")),
                           point(40.4, 59.8, MapLayer::main, QStringLiteral("photo editor")),
                           point(39.6, 60.3, MapLayer::aside, QStringLiteral("editor")),
                           point(70, 20, MapLayer::backdrop, QStringLiteral("far away")),
                           point(20, 0, MapLayer::main, QStringLiteral("no volume")),
                           point(std::nan(""), 50, MapLayer::main, QStringLiteral("broken")),
                           point(55, std::numeric_limits<double>::infinity()),
                           point(20, -1e300, MapLayer::main, QStringLiteral("no volume, far below"))};
    points[4].verdictPriority = 4;
    // With the lowest priority of all, point 3 must come first in the drawing order.
    points[3].verdictPriority = 0;
    const KeywordMapPlot plot = plotOf(points);
    const MapLayout layout = layoutKeywordMap(plot, {600, 400}, nullptr);
    ASSERT_TRUE(layout.geometry.hasZeroStrip) << "a point with volume 0 adds the strip";
    // The four are the group of three, the far point, and points 4 and 7, which share the strip
    // and the x position yet remain two bubbles.
    ASSERT_EQ(layout.clusters.size(), 4) << "three points at one rounded position form one bubble; "
                                            "points that are not numbers are left out";
    // Drawing order: lower verdict priority first.
    EXPECT_EQ(layout.clusters[0].members, QList<int>{3});
    const MapCluster &group = *std::find_if(layout.clusters.begin(), layout.clusters.end(),
                                            [](const MapCluster &c) { return c.members.size() == 3; });
    EXPECT_EQ(group.members.first(), 1) << "the best verdict represents the bubble";
    // The layer comes from the representative, so one main point lifts two aside ones.
    EXPECT_EQ(group.layer, MapLayer::main);
    EXPECT_DOUBLE_EQ(group.radius, 7) << "a group is at least 7";
    const MapCluster &strip = *std::find_if(layout.clusters.begin(), layout.clusters.end(),
                                            [](const MapCluster &c) { return c.members == QList<int>{4}; });
    EXPECT_TRUE(strip.onZeroStrip);
    ASSERT_TRUE(clusterOfPoint(layout, 7)) << "a volume far below 0 stands on the strip too";
    // The volume of -1e300 must not reach the pixel arithmetic as it is; the point stands at the
    // same height as one with volume 0.
    EXPECT_TRUE(layout.clusters[*clusterOfPoint(layout, 7)].onZeroStrip);
    EXPECT_DOUBLE_EQ(layout.pointCentres.value(7).y(), layout.geometry.zeroStripY());
    // The point was given as main, but a place on the strip turns its bubble into a backdrop one.
    EXPECT_EQ(strip.layer, MapLayer::backdrop);
    EXPECT_DOUBLE_EQ(strip.centre.y(), layout.geometry.zeroStripY());
    EXPECT_FALSE(layout.pointCentres.contains(5));
    EXPECT_FALSE(clusterOfPoint(layout, 6));
    const auto label = std::find_if(layout.pointLabels.begin(), layout.pointLabels.end(),
                                    [&](const MapLabel &l) { return layout.clusters[l.cluster].members.size() == 3; });
    ASSERT_NE(label, layout.pointLabels.end());
    // The text is the representative's label, and the number counts the other members.
    EXPECT_EQ(label->text, QStringLiteral("photo editor +2"));

    // Compact: the ranges close in on the target zone and the strip goes.
    KeywordMapPlot compact = plot;
    compact.compact = true;
    compact.points[1].inTargetZone = true;
    const MapLayout small = layoutKeywordMap(compact, {320, 180}, nullptr);
    EXPECT_FALSE(small.geometry.hasZeroStrip);
    EXPECT_EQ(small.geometry.xRange, (MapRange{35.4, 55.4})); // min x − 5, then at least 20 wide
    // The bottom lies 7 under the volume bar at 30, and the top lies 6 above the zone point's
    // 59.8.
    EXPECT_EQ(small.geometry.yRange, (MapRange{23, 65.8}));

    // A bubble of many members is at least 8.5; an aside bubble 0.82 of its size.
    QList<MapPoint> many(12, point(50, 50));
    // These two round to (80, 80) and form a group of their own, which checks that the factor for
    // aside bubbles applies to the minimum radius of a group as well.
    many.append(point(80, 80, MapLayer::aside));
    many.append(point(80.2, 80.2, MapLayer::aside));
    const MapLayout crowd = layoutKeywordMap(plotOf(many), {600, 400}, nullptr);
    ASSERT_EQ(crowd.clusters.size(), 2);
    // The aside group has the lower priority and so stands first: 0.82 × 7 = 5.74.
    EXPECT_DOUBLE_EQ(crowd.clusters[0].radius, 0.82 * 7);
    EXPECT_DOUBLE_EQ(crowd.clusters[1].radius, 8.5);
}

TEST(KeywordMapLayout, BubblesPushedApartWithinTheirLimits)
{
    // Two bubbles at one centre (one standalone, so they stay two), just over the volume bar.
    struct Case
    {
        const char *what;
        bool compact;
        double y;
    };
    // The bubbles start one unit from the bar at 30, on either side of it, so that pushing them
    // apart brings the limit at the bar into play.
    for (const Case c : {Case{"full, above the bar", false, 31}, Case{"compact, above the bar", true, 31},
                         Case{"full, below the bar", false, 29}}) {
        SCOPED_TRACE(c.what);
        QList<MapPoint> points{point(30, c.y), point(30, c.y)};
        // Standalone keeps the second point out of the first one's bubble; without it there would
        // be one bubble and nothing to push.
        points[1].standalone = true;
        points[0].inTargetZone = points[1].inTargetZone = true;
        KeywordMapPlot plot = plotOf(points, 30, 45);
        plot.compact = c.compact;
        const MapLayout layout = layoutKeywordMap(plot, {600, 400}, nullptr);
        ASSERT_EQ(layout.clusters.size(), 2);
        const MapGeometry &g = layout.geometry;
        const double yb = g.yToPixel(30);
        const double limit = c.compact ? 12 : 16;
        for (const MapCluster &cluster : layout.clusters) {
            // The small slack is for rounding, since a centre that went too far is scaled back to
            // the limit in floating point.
            EXPECT_LE(QLineF(cluster.home, cluster.centre).length(), limit + 1e-9);
            // Pixels grow downwards, so a larger y means under the bar.
            if (cluster.home.y() > yb) {
                EXPECT_GE(cluster.centre.y(), yb + 0.5);
            } else {
                EXPECT_LE(cluster.centre.y(), yb);
            }
        }
        // Both started at the same centre, so any clear distance shows that the push took place.
        EXPECT_GT(QLineF(layout.clusters[0].centre, layout.clusters[1].centre).length(), 1);
    }
    // At the same centre the first push is in the golden-angle direction of positions 0, 1.
    QList<MapCluster> pair(2);
    // Built by hand without a layout, so home and centre are exactly equal and the direction comes
    // from the two positions alone.
    for (int k = 0; k < 2; ++k)
        pair[k].members = {k}, pair[k].home = pair[k].centre = {300, 150}, pair[k].radius = 6;
    const MapGeometry g = makeMapGeometry({600, 400}, false, {0, 100}, {0, 100}, false, 2, 2);
    const QList<MapPoint> two{point(50, 50), point(50, 50)};
    relaxMapClusters(g, two, pair, 0);
    const QPointF direction = pair[1].centre - pair[0].centre;
    // Later pushes run along the same line, so the final direction is still that of the first: (7
    // × 0 + 1) × 2.399963. The remainder brings the angle into the range that atan2 returns.
    EXPECT_NEAR(std::atan2(direction.y(), direction.x()), std::remainder(2.399963, 2 * M_PI), 1e-6);
    // A single movable bubble is not moved.
    QList<MapCluster> one(1);
    one[0].members = {0};
    // This home lies outside the plot, which starts at 44. The bubble still stays, because nothing
    // is clamped when there is no pair to push.
    one[0].home = one[0].centre = {5, 5};
    one[0].radius = 6;
    relaxMapClusters(g, two.mid(0, 1), one, 0);
    EXPECT_EQ(one[0].centre, QPointF(5, 5));
}

TEST(KeywordMapPainter, GroupTooltipsAndHoverLabels)
{
    struct Case
    {
        int members;
        bool compact;
        int rows;
        QString more;
        QString label;
    };
    // A full map lists up to 8 points and a compact one up to 4, followed by a row counting the
    // rest: 12 - 8 gives +4 and 12 - 4 gives +8. Exactly 8 points fit without that row.
    for (const Case &c : {Case{12, false, 9, "+4", "keyword +11"}, Case{12, true, 5, "+8", "keyword +11"},
                          Case{8, false, 8, "", "keyword +7"}, Case{10000, false, 9, "+9992", "keyword +9999"}}) {
        SCOPED_TRACE(c.members);
        // All points share one position, so they form a single bubble however many there are.
        KeywordMapPlot plot = plotOf(QList<MapPoint>(c.members, point(30, 50)));
        plot.compact = c.compact;
        const MapLayout layout = layoutKeywordMap(plot, {600, 400}, nullptr);
        ASSERT_EQ(layout.clusters.size(), 1);
        // The painter holds pointers to the layout and the plot, so both must outlive it. The 0
        // makes the first bubble the hovered one.
        const KeywordMapPainter painter{&layout, &plot, 0, Palette::darkPlain()};
        const std::optional<ChartTooltip> tooltip = painter.tooltip();
        ASSERT_TRUE(tooltip);
        EXPECT_EQ(tooltip->title, QStringLiteral("%1 keywords").arg(c.members));
        EXPECT_EQ(tooltip->marker, TooltipMarker::dot);
        ASSERT_EQ(tooltip->rows.size(), c.rows);
        // Muted marks the row that counts the rest, so the last row is muted exactly when points
        // were left out.
        EXPECT_EQ(tooltip->rows.last().muted, !c.more.isEmpty());
        if (!c.more.isEmpty()) {
            EXPECT_EQ(tooltip->rows.last().name, c.more);
        }
        // The label of the bubble: the layout's, or the one the painter adds while hovered.
        const std::optional<MapLabel> extra = painter.hoverLabel();
        // The painter's label is read only when the layout placed none; otherwise the optional may
        // be empty.
        const QString label = layout.pointLabels.isEmpty() ? extra->text : layout.pointLabels.first().text;
        EXPECT_EQ(label, c.label);
    }
    // One point: its own title and rows, no marker.
    MapPoint single = point(30, 50);
    TooltipRow volume;
    volume.name = QStringLiteral("Volume");
    volume.value = QStringLiteral("50");
    single.tooltipRows = {volume};
    const KeywordMapPlot plot = plotOf({single});
    const MapLayout layout = layoutKeywordMap(plot, {600, 400}, nullptr);
    const KeywordMapPainter painter{&layout, &plot, 0, Palette::darkPlain()};
    EXPECT_EQ(painter.tooltip()->marker, TooltipMarker::none);
    EXPECT_EQ(painter.tooltip()->rows.size(), 1);
    EXPECT_FALSE(painter.hoverLabel()) << "its label is already placed";
}

TEST(KeywordMapPainter, TrailsKeepReadingsInsideTheRanges)
{
    struct Case
    {
        const char *what;
        bool zeroStrip;
        int corners;
    };
    for (const Case c : {Case{"three readings inside and one outside", false, 4},
                         Case{"a zero-volume reading on the strip", true, 5}}) {
        SCOPED_TRACE(c.what);
        // In the second case the other point has no volume, which adds the strip. That alone
        // decides whether a reading without volume has a place to stand.
        QList<MapPoint> points{point(30, 50), point(60, c.zeroStrip ? 0 : 40, MapLayer::backdrop)};
        points[0].selected = true;
        KeywordMapPlot plot = plotOf(points);
        // The reading at x 250 lies outside the range and is dropped in both cases. The last one
        // has volume 0 and needs the strip. Three readings plus the bubble make 4 corners, and
        // with the strip there are 5.
        plot.history[0] = {{20, 40}, {25, 45}, {28, 48}, {250, 40}, {30, 0}};
        const MapLayout layout = layoutKeywordMap(plot, {600, 400}, nullptr);
        // Nothing is hovered, so the trail comes from the selection alone.
        const KeywordMapPainter painter{&layout, &plot, std::nullopt, Palette::darkPlain()};
        EXPECT_EQ(painter.trailedPoints(), QList<int>{0});
        const QList<QPointF> trail = painter.trailOf(0);
        ASSERT_EQ(trail.size(), c.corners);
        EXPECT_EQ(trail.last(), layout.pointCentres.value(0)) << "the trail ends at its bubble";
        // The trail starts with the first reading in the list, at the pixels of its plain values.
        EXPECT_EQ(trail.first(), QPointF(layout.geometry.xToPixel(20), layout.geometry.yToPixel(40)));
    }
}

TEST(KeywordMapLayout, PropertiesOfSeededRandomMaps)
{
    struct Case
    {
        quint32 seed;
        int points;
        QSizeF size;
        bool compact;
    };
    const Case cases[] = {{1, 50, {300, 200}, false},   {2, 50, {300, 200}, true},    {3, 200, {700, 316}, false},
                          {4, 400, {320, 180}, true},   {5, 800, {1200, 700}, false}, {6, 2000, {1400, 900}, false},
                          {7, 2000, {1400, 900}, true}, {8, 120, {500, 300}, false}};
    // These totals run over all the maps and are checked at the end, since a single small map may
    // have few labels or moved bubbles.
    qsizetype labels = 0;
    int moved = 0, shared = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << ", " << c.points << " points");
        const KeywordMapPlot plot = randomPlot(c.seed, c.points, c.compact);
        const MapLayout layout = layoutKeywordMap(plot, c.size, nullptr);
        // Laying out the same plot twice catches results that depend on the order of a hash or on
        // state left from an earlier run.
        EXPECT_TRUE(sameLayout(layout, layoutKeywordMap(plot, c.size, nullptr))) << "two runs give one layout";
        const MapGeometry &g = layout.geometry;
        const QRectF frame(QPointF(g.plotLeft(), g.plotTop()), QPointF(g.plotRight(), g.plotBottom()));

        // The texts of the zone and of the two lines, as far as they were placed. Keyword labels
        // must keep clear of them.
        QList<QRectF> references;
        for (const auto &r : {layout.zoneLabel, layout.volumeBarLabel, layout.reachLabel})
            if (r)
                references.append(r->rect);
        if (c.compact) {
            EXPECT_LE(layout.pointLabels.size(), 7);
        }
        for (int i = 0; i < layout.pointLabels.size(); ++i) {
            const MapLabel &label = layout.pointLabels[i];
            EXPECT_TRUE(frame.contains(label.rect)) << label.text.toStdString();
            // Comparing with the earlier labels alone tests each pair of labels once.
            for (int j = 0; j < i; ++j) {
                EXPECT_FALSE(mapRectsOverlap(label.rect, layout.pointLabels[j].rect)) << label.text.toStdString();
            }
            for (const QRectF &r : references) {
                EXPECT_FALSE(mapRectsOverlap(label.rect, r));
            }
            for (int k = 0; k < layout.clusters.size(); ++k) {
                // A label may touch its own bubble, and it may cover backdrop bubbles.
                if (k != label.cluster && layout.clusters[k].layer != MapLayer::backdrop) {
                    EXPECT_FALSE(mapRectsOverlap(label.rect, layout.bubbleSquare(plot.points, layout.clusters[k])))
                        << label.text.toStdString() << " covers bubble " << k;
                }
            }
        }
        labels += layout.pointLabels.size();

        const double limit = c.compact ? 12 : 16;
        const bool barShown = g.yRange.contains(plot.volumeBar);
        const double yb = g.yToPixel(plot.volumeBar);
        for (const MapCluster &cluster : layout.clusters) {
            // Bubbles still at home are left out, because the limits below bind only those that
            // were pushed: a bubble that never moved may reach over the frame.
            if (cluster.centre == cluster.home)
                continue;
            ++moved;
            const double r = layout.drawRadius(plot.points, cluster);
            EXPECT_GE(cluster.centre.x(), g.plotLeft() + r - 1e-9);
            EXPECT_LE(cluster.centre.x(), g.plotRight() - r + 1e-9);
            EXPECT_GE(cluster.centre.y(), g.plotTop() + r - 1e-9);
            EXPECT_LE(cluster.centre.y(), g.plotBottom() - r + 1e-9);
            if (barShown) {
                // Compares the sides before and after the push. A centre exactly on the bar counts
                // as above, as its home does.
                EXPECT_EQ(cluster.home.y() > yb, cluster.centre.y() > yb) << "a bubble crossed the volume bar";
            }
            // Clamping to the frame comes after the limit on the distance and can carry a bubble
            // beyond it. So the distance is checked only for homes far enough inside, 26 px from
            // the edge for a radius of 10 and a limit of 16.
            const bool homeWellInside =
                frame.adjusted(limit + r, limit + r, -limit - r, -limit - r).contains(cluster.home);
            if (homeWellInside) {
                EXPECT_LE(QLineF(cluster.home, cluster.centre).length(), limit + 1e-9);
            }
        }

        // The hit test at a bubble's centre finds it unless another shares the centre.
        for (int k = 0; k < layout.clusters.size(); ++k) {
            const QPointF centre = layout.clusters[k].centre;
            const std::optional<int> hit = nearestChartPoint(layout, centre);
            ASSERT_TRUE(hit);
            // With equal centres either bubble is a correct hit, so another index passes only if
            // its centre is exactly the same.
            if (*hit != k) {
                EXPECT_EQ(layout.clusters[*hit].centre, centre);
                ++shared;
            }
        }
    }
    // The maps are crowded enough to test something: many labels, moved bubbles, shared centres.
    EXPECT_GT(labels, 100);
    EXPECT_GT(moved, 200);
    // Without a shared centre in some map the branch for ties above would never have been tested.
    EXPECT_GT(shared, 0);
}

// The grids of taken rectangles, and skipping the labels that fit nowhere even at no
// width, give the layout of the plain scan of every rectangle.
TEST(KeywordMapLayout, IndexedLabelSearchEqualsThePlainScan)
{
    struct Case
    {
        quint32 seed;
        int points;
        QSizeF size;
        bool compact;
    };
    // The first eight repeat the maps of the property test. The others add extremes: 6000 points
    // crowding one map, a large map with few points, and one of 120 × 90 with little room for
    // labels.
    const Case cases[] = {{1, 50, {300, 200}, false},     {2, 50, {300, 200}, true},    {3, 200, {700, 316}, false},
                          {4, 400, {320, 180}, true},     {5, 800, {1200, 700}, false}, {6, 2000, {1400, 900}, false},
                          {7, 2000, {1400, 900}, true},   {8, 120, {500, 300}, false},  {9, 6000, {1200, 700}, false},
                          {10, 300, {2600, 1600}, false}, {11, 30, {120, 90}, false}};
    qsizetype labels = 0, leaders = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << ", " << c.points << " points");
        const KeywordMapPlot plot = randomPlot(c.seed, c.points, c.compact);
        // The two runs differ in the search mode alone, so a difference in the layouts comes from
        // the index or from the skipping of labels.
        const MapLayout indexed = layoutKeywordMap(plot, c.size, nullptr, MapLabelSearch::indexed);
        const MapLayout plain = layoutKeywordMap(plot, c.size, nullptr, MapLabelSearch::plainScan);
        EXPECT_TRUE(sameLayout(indexed, plain));
        ASSERT_EQ(indexed.pointLabels.size(), plain.pointLabels.size());
        for (int i = 0; i < indexed.pointLabels.size(); ++i) {
            // Neither the cluster nor the leader is part of sameLayout, so a label with the right
            // text and place but tied to the wrong bubble would be noticed only here.
            EXPECT_EQ(indexed.pointLabels[i].cluster, plain.pointLabels[i].cluster);
            EXPECT_EQ(indexed.pointLabels[i].leaderAnchor, plain.pointLabels[i].leaderAnchor);
            // A leader ties a label to a bubble it does not stand next to, so the count shows that
            // the search also went past the nearest places.
            leaders += indexed.pointLabels[i].leaderAnchor.has_value();
        }
        labels += indexed.pointLabels.size();
    }
    // Enough labels, near and far, to compare.
    EXPECT_GT(labels, 150);
    EXPECT_GT(leaders, 0);
}

TEST(KeywordMapPainter, ZoneShadeFadesTowardsTheHigherReach)
{
    // A map with its texts left empty, so the probes between the grid lines see only the shade.
    struct Case
    {
        const char *what;
        bool compact;
        QList<double> otherReaches;
        double zone;
    };
    // The last value is the strength of the shade where it is full, as a share of the way from the
    // surface colour to the target colour.
    for (const Case &c : {Case{"full, two reaches", false, {70}, 0.08}, Case{"compact, two reaches", true, {70}, 0.11},
                          Case{"full, one reach", false, {}, 0.08}}) {
        SCOPED_TRACE(c.what);
        // The far point stretches the x range past the higher reach at 70, so there is room to
        // probe beyond it.
        MapPoint far = point(95, 10, MapLayer::backdrop);
        MapPoint inZone = point(20, 80);
        inZone.inTargetZone = true;
        KeywordMapPlot plot = plotOf({far, inZone}, 30, 40);
        plot.zoneLabelText = plot.volumeBarLabelText = plot.reachLabelText = QString();
        plot.points[0].label = plot.points[1].label = QString();
        plot.otherReaches = c.otherReaches;
        plot.compact = c.compact;
        const MapLayout layout = layoutKeywordMap(plot, {600, 400}, nullptr);
        const MapGeometry &g = layout.geometry;
        const Palette palette = Palette::darkPlain();
        QImage image(600, 400, QImage::Format_ARGB32_Premultiplied);
        image.fill(palette.colour(PaletteRole::surface));
        {
            // The painter lives in a block of its own, so painting has ended before the pixels are
            // read.
            QPainter canvas(&image);
            KeywordMapPainter{&layout, &plot, std::nullopt, palette}.paint(canvas);
        }
        const QColor surface = palette.colour(PaletteRole::surface), target = palette.colour(PaletteRole::target);
        // Gives the strength of the shade at a pixel: 0 for the bare surface and 1 for the full
        // target colour, measured on the green channel. Channels have whole steps, hence the
        // tolerance of 0.012 in the checks.
        const auto shadeAt = [&](double x, double y) {
            const QColor pixel = image.pixelColor(int(x), int(y));
            return double(pixel.green() - surface.green()) / (target.green() - surface.green());
        };
        // A row between the grid lines, under the top's rounded corner, over the volume bar.
        const QList<double> yTicks = mapAxisTicks(g.yRange);
        // Halfway between the two highest ticks, where no horizontal grid line runs.
        const double y = (g.yToPixel(yTicks[yTicks.size() - 2]) + g.yToPixel(yTicks.last())) / 2 + 0.5;
        // The shade exists only above the volume bar, so a row below it would make the probes
        // meaningless.
        ASSERT_LT(y, g.yToPixel(30));
        const double a = g.xToPixel(40);
        EXPECT_NEAR(shadeAt(g.plotLeft() + 12, y), c.zone, 0.012) << "the lower reach's area";
        if (c.otherReaches.isEmpty()) {
            EXPECT_NEAR(shadeAt(a + 8, y), 0, 0.012) << "nothing past the only reach";
            continue;
        }
        const double b = g.xToPixel(70);
        // Between the reaches the shade falls in a straight line from the full strength to a fifth
        // of it. At 0.08 it ends at 0.016 and passes 0.048 halfway. This probe sits 3 px after the
        // start.
        EXPECT_NEAR(shadeAt(a + 3, y), c.zone * (1 - 0.8 * 3 / (b - a)), 0.012);
        // The same line seen from its far end: 3 px before the higher reach the shade is still
        // slightly above a fifth.
        EXPECT_NEAR(shadeAt(b - 3, y), c.zone * (0.2 + 0.8 * 3 / (b - a)), 0.012);
        EXPECT_NEAR(shadeAt(b + 6, y), 0, 0.012) << "past the higher reach";
        EXPECT_NEAR(shadeAt(g.plotLeft() + 12, g.yToPixel(30) + 6), 0, 0.012) << "under the volume bar";
    }
}

TEST(KeywordMapPainter, AVolumeAxisFromZeroLabelsZeroOnceBesideTheStrip)
{
    registerAppFonts();
    // A keyword without volume (the strip) and low volumes: the axis starts at 0.
    for (const bool withoutVolume : {true, false}) {
        SCOPED_TRACE(withoutVolume ? "with the strip" : "without the strip");
        // Volumes this low bring the lower end of the axis to 0 even when no point lacks volume,
        // so both rounds have a line at 0.
        QList<MapPoint> points{point(40, 3), point(60, 12)};
        if (withoutVolume)
            points << point(50, 0);
        KeywordMapPlot plot = plotOf(points, 5, 45);
        const MapLayout layout = layoutKeywordMap(plot, {600, 400}, nullptr);
        const MapGeometry &g = layout.geometry;
        ASSERT_EQ(g.yRange.lo, 0);
        ASSERT_EQ(g.hasZeroStrip, withoutVolume);
        const Palette palette = Palette::darkPlain();
        QImage image(600, 400, QImage::Format_ARGB32_Premultiplied);
        image.fill(palette.colour(PaletteRole::surface));
        {
            QPainter canvas(&image);
            KeywordMapPainter{&layout, &plot, std::nullopt, palette}.paint(canvas);
        }
        // Ink of the axis's figures, left of the grid, in a band of rows.
        const QRgb surface = palette.colour(PaletteRole::surface).rgb();
        // Tells whether a pixel in the columns from 18 to 39, left of the plot's edge at 44,
        // differs from the surface. Rounding the top up and the bottom down keeps the scan to
        // whole rows inside the band.
        const auto inkIn = [&](double top, double bottom) {
            for (int y = int(std::ceil(top)); y <= int(bottom); ++y)
                for (int x = 18; x < 40; ++x)
                    if (image.pixel(x, y) != surface)
                        return true;
            return false;
        };
        const double zero = g.yToPixel(0);
        // The bands probed below end at the axis line and begin 3 px above the strip's middle.
        // With more than 6 px between the lines they cannot overlap, so ink in one is not taken
        // for ink in the other.
        ASSERT_LT(zero, g.zeroStripY() - 6) << "the lines stand apart";
        // The bottom line's own "0" would stand centred on it, over the strip's.
        EXPECT_EQ(inkIn(zero - 3, zero), !withoutVolume) << zero << " " << g.zeroStripY();
        // Without the strip there is no second line, so its figure is looked for in the first
        // round alone.
        if (withoutVolume)
            EXPECT_TRUE(inkIn(g.zeroStripY() - 3, g.zeroStripY() + 3)) << "the strip's 0";
    }
}
