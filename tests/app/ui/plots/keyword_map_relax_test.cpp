// The pushing apart of bubbles against the plainest loop over its rules: every pair of
// movable bubbles found one by one and tested in every round, nothing skipped. The
// layout must land every centre on exactly the same double.
#include "app/ui/plots/keyword_map_layout.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvel;

namespace {

// The reference for relaxMapClusters. It returns a centre for each cluster in the order given, and
// clusters that may not move keep theirs. The order of arithmetic matters, because the results are
// compared as exact doubles.
QList<QPointF> plainRelax(const MapGeometry &g, const QList<MapPoint> &points, const QList<MapCluster> &clusters,
                          double volumeBar)
{
    QList<QPointF> result;
    for (const MapCluster &c : clusters)
        result.append(c.centre);
    if (!g.isPlotDrawable())
        return result;
    QList<int> movable;
    // Backdrop and zero-strip bubbles neither move nor push others. From here on i, j and k count
    // places in this list, not clusters.
    for (int k = 0; k < clusters.size(); ++k)
        if (clusters[k].layer != MapLayer::backdrop && !clusters[k].onZeroStrip)
            movable.append(k);
    // A lone movable bubble returns before the clamping below, so it stays put even outside the
    // plot.
    if (movable.size() < 2)
        return result;
    const double most = g.compact ? 12 : 16;
    QList<QPointF> c, home;
    QList<double> r;
    for (const int k : movable) {
        c.append(clusters[k].centre);
        home.append(clusters[k].home);
        // The first member decides whether the bubble has a ring, and a ring takes more room: 4.5
        // px, or 3.5 on a compact map, in place of 1.
        const bool ringed = points[clusters[k].members.first()].rankWeight > 0;
        r.append(clusters[k].radius + (ringed ? (g.compact ? 3.5 : 4.5) : 1));
    }
    // Candidates are collected once from the starting centres. The reach allows for both bubbles
    // drifting by the limit, so pairs beyond it are left out of all rounds.
    QList<std::pair<int, int>> pairs;
    for (int i = 0; i < c.size(); ++i)
        for (int j = i + 1; j < c.size(); ++j) {
            const double reach = r[i] + r[j] + 2 * most;
            const QPointF d = c[j] - c[i];
            if (d.x() * d.x() + d.y() * d.y() < reach * reach)
                pairs.append({i, j});
        }
    const bool barShown = g.yRange.contains(volumeBar);
    const double yb = g.yToPixel(volumeBar);
    for (int iteration = 0; iteration < 60; ++iteration) {
        bool moved = false;
        // A push takes effect at once and later pairs of the same round see the moved centres, so
        // another order of pairs would give other results.
        for (const auto &[i, j] : pairs) {
            const double dx = c[j].x() - c[i].x(), dy = c[j].y() - c[i].y();
            const double target = r[i] + r[j] - 0.5;
            // Compared squared, as the layout does.
            if (dx * dx + dy * dy >= target * target)
                continue;
            double d = std::sqrt(dx * dx + dy * dy);
            QPointF direction;
            if (d < 0.01) {
                // Centres that coincide have no direction, and dividing by their distance would
                // fail. The angle comes from the two places instead, so it repeats from run to
                // run: places 0 and 1 give 2.399963.
                const double angle = (7 * i + j) * 2.399963;
                direction = QPointF(std::cos(angle), std::sin(angle));
                d = 1;
            } else {
                direction = QPointF(dx, dy) / d;
            }
            // Each bubble takes 0.3 of the overlap. With a target of 13 and a distance of 8 both
            // move 1.5, which leaves them 11 apart for the next round.
            const double step = (target - d) / 2 * 0.6;
            c[i] -= direction * step;
            c[j] += direction * step;
            moved = true;
        }
        // A round without a push ends the loop before the limits are applied, so bubbles that
        // never touched are not clamped either.
        if (!moved)
            break;
        // The limits follow one another and the last one wins: distance from home, then the frame,
        // then the volume bar.
        for (int k = 0; k < c.size(); ++k) {
            const QPointF offset = c[k] - home[k];
            const double distance = std::hypot(offset.x(), offset.y());
            if (distance > most)
                c[k] = home[k] + offset * (most / distance);
            // The inner maximum keeps the upper bound from falling below the lower one, which
            // std::clamp requires. In a plot narrower than the bubble both are equal.
            c[k].setX(std::clamp(c[k].x(), g.plotLeft() + r[k], std::max(g.plotLeft() + r[k], g.plotRight() - r[k])));
            c[k].setY(std::clamp(c[k].y(), g.plotTop() + r[k], std::max(g.plotTop() + r[k], g.plotBottom() - r[k])));
            // Pixels grow downwards, so a home with a larger y lies under the bar and stays at
            // least 0.5 px below it. A home exactly on the bar counts as above.
            if (barShown)
                c[k].setY(home[k].y() > yb ? std::max(c[k].y(), yb + 0.5) : std::min(c[k].y(), yb));
        }
    }
    for (int m = 0; m < movable.size(); ++m)
        result[movable[m]] = c[m];
    return result;
}

enum class Spread { random, line, fewSpots };

struct Case
{
    const char *what;
    quint32 seed;
    int bubbles;
    QSizeF size;
    bool compact;
    Spread spread;
};

struct Fixture
{
    MapGeometry geometry;
    QList<MapPoint> points;
    QList<MapCluster> clusters;
    double volumeBar = 30;
};

// One bubble per point; a tenth lie in the backdrop or on the zero strip and stay put;
// some carry a rank ring. Centres are whole or half pixels, so many meet exactly.
Fixture fixtureOf(const Case &c)
{
    // All draws come from one generator in a fixed order, so adding or removing a draw changes
    // every bubble made after it.
    QRandomGenerator random(c.seed);
    Fixture f;
    f.geometry = makeMapGeometry(c.size, c.compact, {0, 100}, {0, 100}, false, c.bubbles, c.bubbles);
    const MapGeometry &g = f.geometry;
    const double yb = g.yToPixel(f.volumeBar);
    QList<QPointF> spots;
    for (int s = 0; s < 12; ++s)
        spots.append({g.plotLeft() + random.bounded(int(g.plotRight() - g.plotLeft())),
                      g.plotTop() + random.bounded(int(g.plotBottom() - g.plotTop()))});
    for (int k = 0; k < c.bubbles; ++k) {
        MapPoint p;
        p.rankWeight = random.bounded(4) == 0 ? 0.5 : 0;
        f.points.append(p);
        MapCluster cluster;
        cluster.members = {k};
        // Radii go in half steps from 3 to 3 + 11 / 2 = 8.5.
        cluster.radius = 3 + random.bounded(12) / 2.0;
        const int kind = random.bounded(10);
        // Kind 0 gives a backdrop bubble and kind 1 an aside one on the zero strip, and both stay
        // put. Kinds 2 and 3 are aside and 4 to 9 main, all free to move.
        cluster.layer = kind == 0 ? MapLayer::backdrop : kind < 4 ? MapLayer::aside : MapLayer::main;
        cluster.onZeroStrip = kind == 1;
        switch (c.spread) {
        case Spread::random:
            cluster.home = {g.plotLeft() + random.bounded(int(2 * (g.plotRight() - g.plotLeft()))) / 2.0,
                            g.plotTop() + random.bounded(int(2 * (g.plotBottom() - g.plotTop()))) / 2.0};
            break;
        case Spread::line: // along the volume bar's line, both sides of it and on it
            // The offsets cycle through -0.25, 0 and 0.25 px, so neighbours 2.5 px apart overlap
            // heavily and the bar's limit acts on both sides.
            cluster.home = {g.plotLeft() + 2.5 * k, yb + (k % 3 - 1) * 0.25};
            break;
        case Spread::fewSpots:
            cluster.home = spots[random.bounded(int(spots.size()))];
            break;
        }
        cluster.centre = cluster.home;
        f.clusters.append(cluster);
    }
    return f;
}

} // namespace

TEST(KeywordMapRelaxation, EqualsThePlainLoopOverEveryPair)
{
    const Case cases[] = {
        {"dense", 1, 1500, {1200, 700}, false, Spread::random},
        {"dense, compact", 2, 700, {420, 260}, true, Spread::random},
        {"sparse", 3, 120, {1200, 700}, false, Spread::random},
        {"collinear on the volume bar", 4, 400, {1200, 700}, false, Spread::line},
        {"duplicates at a few spots", 5, 300, {900, 500}, false, Spread::fewSpots},
        {"duplicates, compact", 6, 200, {420, 260}, true, Spread::fewSpots},
        {"two", 7, 2, {300, 200}, false, Spread::fewSpots},
    };
    // The four-wide loops where the processor has AVX2, and the plain ones.
    for (const bool useAvx2 : {true, false}) {
        SCOPED_TRACE(useAvx2 ? "AVX2" : "plain");
        int movedBubbles = 0;
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            const Fixture f = fixtureOf(c);
            const QList<QPointF> expected = plainRelax(f.geometry, f.points, f.clusters, f.volumeBar);
            // The function works in place, so it gets a copy and the fixture keeps the starting
            // centres for the count below.
            QList<MapCluster> relaxed = f.clusters;
            relaxMapClusters(f.geometry, f.points, relaxed, f.volumeBar, useAvx2);
            ASSERT_EQ(relaxed.size(), expected.size());
            int differing = 0;
            for (int k = 0; k < relaxed.size(); ++k) {
                // Compared without a tolerance, since the faster loops must do the same arithmetic
                // in the same order.
                differing += relaxed[k].centre.x() != expected[k].x() || relaxed[k].centre.y() != expected[k].y();
                movedBubbles += expected[k] != f.clusters[k].home;
            }
            EXPECT_EQ(differing, 0);
        }
        // The fixtures push many bubbles, so the comparison covers the pushing itself.
        EXPECT_GT(movedBubbles, 1000);
    }
}
