/*
 * Lays out a keyword map: it groups nearby points into clusters, pushes crowded bubbles apart and
 * finds places for labels. layoutKeywordMap runs the steps in order, since ranges decide which
 * points are visible, the visible counts decide bubble sizes, and labels need the final centres.
 * The rectangles in MapLayout's occupied and backdrop lists are the shared state of the label
 * steps: each label placed joins occupied and so blocks later ones. The lookups at the end work on
 * a finished layout and use cluster indexes, which follow the drawing order.
 */
#include "app/ui/plots/keyword_map_layout.h"

#include "app/ui/plots/keyword_map_meeting.h"
#include "app/ui/plots/keyword_map_pairs.h"
#include "app/ui/plots/keyword_map_rect_index.h"
#include "app/ui/plots/keyword_map_vector_state.h"
#include "app/ui/plots/plot_label.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace quorvel {

namespace {

// A point with y at or below 0 is not tested against the y range; it shows whenever there is a
// zero strip and its x is in range.
bool isVisible(const MapGeometry &g, const MapPoint &p)
{
    if (!p.isFinite() || !g.xRange.contains(p.x))
        return false;
    return p.y > 0 ? g.yRange.contains(p.y) : g.hasZeroStrip;
}

int clampedWeight(const MapPoint &p)
{
    return std::clamp(p.weight, 1, 5);
}

double rankWeightOf(const MapPoint &p)
{
    // A NaN or infinite rank weight counts as no rank, so the bubble gets no ring.
    return std::isfinite(p.rankWeight) ? p.rankWeight : 0;
}

// What the drawing order reads of a representative, read once before sorting many.
struct DrawOrderKey
{
    bool selected;
    int verdictPriority;
    int weight;
    int point;
};

DrawOrderKey drawOrderKey(const QList<MapPoint> &points, int point)
{
    const MapPoint &p = points[point];
    return {p.selected, p.verdictPriority, clampedWeight(p), point};
}

// The drawing order of representatives: selected last, then better verdicts, then
// (not compact) lighter weights, then later points.
bool drawnBefore(const DrawOrderKey &p, const DrawOrderKey &q, bool compact)
{
    if (p.selected != q.selected)
        return !p.selected;
    if (p.verdictPriority != q.verdictPriority)
        return p.verdictPriority < q.verdictPriority;
    // Heavier bubbles are larger, so drawing them first leaves the lighter ones visible on top.
    // Compact bubbles share one base radius, and weight is ignored there.
    if (!compact && p.weight != q.weight)
        return p.weight > q.weight;
    // The point index breaks the last tie, so two different points never compare equal and the
    // order does not depend on the sorting algorithm.
    return p.point < q.point;
}

bool drawnBefore(const QList<MapPoint> &points, bool compact, int a, int b)
{
    return drawnBefore(drawOrderKey(points, a), drawOrderKey(points, b), compact);
}

MapRange windowOf(const MapRange &range, double offset, double zoom)
{
    // The offset is a fraction of the whole range, not of the window: 0 to 100 with offset 0.25
    // and zoom 2 gives 25 to 75.
    const double lo = range.lo + offset * range.span();
    return {lo, lo + range.span() / zoom};
}

// The first candidate that overlaps none of the taken rectangles, else the first one.
std::optional<QRectF> firstFreeRect(const QList<QRectF> &candidates, const QList<QRectF> &taken)
{
    for (const QRectF &candidate : candidates)
        if (std::none_of(taken.begin(), taken.end(), [&](const QRectF &t) { return mapRectsOverlap(candidate, t); }))
            return candidate;
    if (candidates.isEmpty())
        return std::nullopt;
    // With every candidate blocked, the first is used anyway. A caller must therefore leave out
    // beforehand the candidates it cannot accept at all.
    return candidates.first();
}

bool insideFrame(const MapGeometry &g, const QRectF &r)
{
    return r.left() >= g.plotLeft() && r.right() <= g.plotRight() && r.top() >= g.plotTop() &&
        r.bottom() <= g.plotBottom();
}

// A cluster of three is named after its first member, followed by " +2".
QString clusterLabelText(const QList<MapPoint> &points, const MapCluster &cluster)
{
    const MapPoint &representative = points[cluster.members.first()];
    if (cluster.members.size() < 2)
        return representative.label;
    return representative.label + QStringLiteral(" +") + QString::number(cluster.members.size() - 1);
}

// The zone label goes first, then the volume bar's, then the reach's. Each one is added to the
// occupied list with 2 pixels around it, so the later ones and the point labels try to keep off
// it.
void placeReferenceLabels(const KeywordMapPlot &plot, MapLayout &layout)
{
    const MapGeometry &g = layout.geometry;
    const bool compact = g.compact;
    const double yLine = g.yLinePixel(plot.volumeBar);
    if (!compact) {
        const QSizeF size = measureMapLabel(plot.zoneLabelText, 600, 12.5);
        QList<QRectF> candidates;
        for (const QPointF corner : {QPointF(54, 16), QPointF(54, yLine - 6 - size.height())}) {
            const QRectF r(corner, size);
            // The zone label has to end 6 pixels left of the lowest reach line and stay above the
            // volume line. If neither corner fits, it is left out.
            if (r.right() <= g.xLinePixel(layout.reference.lo) - 6 && r.top() >= 10 && r.bottom() <= yLine)
                candidates.append(r);
        }
        if (const std::optional<QRectF> chosen = firstFreeRect(candidates, layout.occupied)) {
            layout.zoneLabel = MapReferenceLabel{*chosen, plot.zoneLabelText};
            layout.occupied.append(chosen->adjusted(-2, -2, 2, 2));
        }
    }
    const double labelSize = compact ? 10.5 : 11;
    // firstFreeRect may fall back to an overlapping place, which is accepted over bubbles but not
    // over the zone label or outside the frame. Those two cases are filtered out here, before it
    // chooses.
    const auto counts = [&](const QRectF &r) {
        return insideFrame(g, r) && !(layout.zoneLabel && mapRectsOverlap(r, layout.zoneLabel->rect));
    };
    // A bar outside the visible window, or one that is NaN, gets no label. The places tried are
    // above and below the line at the left end, then the same two just left of the lowest reach
    // line.
    if (g.yRange.contains(plot.volumeBar)) {
        const QSizeF size = measureMapLabel(plot.volumeBarLabelText, 500, labelSize);
        const double y0 = g.yToPixel(plot.volumeBar);
        const double xa = g.plotLeft() + (compact ? 6 : 10);
        const double xb = g.xLinePixel(layout.reference.lo) - 8 - size.width();
        QList<QRectF> candidates;
        for (const QPointF corner : {QPointF(xa, y0 - 4 - size.height()), QPointF(xa, y0 + 4),
                                     QPointF(xb, y0 - 4 - size.height()), QPointF(xb, y0 + 4)})
            if (counts(QRectF(corner, size)))
                candidates.append(QRectF(corner, size));
        if (const std::optional<QRectF> chosen = firstFreeRect(candidates, layout.occupied)) {
            layout.volumeBarLabel = MapReferenceLabel{*chosen, plot.volumeBarLabelText};
            layout.occupied.append(chosen->adjusted(-2, -2, 2, 2));
        }
    }
    if (g.xRange.contains(layout.reference.hi)) {
        const QSizeF size = measureMapLabel(plot.reachLabelText, 500, labelSize);
        const double x0 = g.xToPixel(layout.reference.hi);
        const double top = g.plotTop() + (compact ? 2 : 6);
        QList<QRectF> candidates;
        // To the right of the line first, then to its left, which serves a line close to the right
        // edge.
        for (const QPointF corner : {QPointF(x0 + 6, top), QPointF(x0 - 6 - size.width(), top)})
            if (counts(QRectF(corner, size)))
                candidates.append(QRectF(corner, size));
        if (const std::optional<QRectF> chosen = firstFreeRect(candidates, layout.occupied)) {
            layout.reachLabel = MapReferenceLabel{*chosen, plot.reachLabelText};
            layout.occupied.append(chosen->adjusted(-2, -2, 2, 2));
        }
    }
}

int layerRank(MapLayer layer)
{
    return static_cast<int>(layer);
}

// The rectangles a label keeps off: the plain lists, and grids of them when indexed.
struct LabelObstacles
{
    // These are references to the layout's own lists, so a label appended while others are being
    // placed is seen at once. The grids are copies and need each new rectangle inserted as well.
    const QList<QRectF> &occupied;
    const QList<QRectF> &backdrop;
    const MapRectIndex *occupiedIndex = nullptr;
    const MapRectIndex *backdropIndex = nullptr;
    double labelHeight = 0; // of every point label, for the test at no width when indexed

    template <typename Hit>
    bool anyOccupied(const QRectF &area, Hit hit) const
    {
        // The plain list ignores the area and hands every rectangle to the test, so the test has
        // to be complete in itself and not count on the area having narrowed the choice.
        return occupiedIndex ? occupiedIndex->any(area, hit) : std::any_of(occupied.begin(), occupied.end(), hit);
    }
    template <typename Hit>
    bool anyBackdrop(const QRectF &area, Hit hit) const
    {
        return backdropIndex ? backdropIndex->any(area, hit) : std::any_of(backdrop.begin(), backdrop.end(), hit);
    }
};

// Declared here because placePointLabels and placeClusterLabel call it before its body, which
// needs visitLabelPlaces.
std::optional<MapLabel> placeLabel(const MapGeometry &g, const QList<MapPoint> &points, int clusterIndex,
                                   const MapCluster &cluster, const LabelObstacles &obstacles, bool farPlacesAllowed);

void placePointLabels(const KeywordMapPlot &plot, MapLayout &layout, MapLabelSearch search)
{
    const MapGeometry &g = layout.geometry;
    const QList<MapPoint> &points = plot.points;
    const double area = g.innerWidth() * g.innerHeight();
    // A compact inner area of 280 by 120 is 33600, and 33600 / 7000 rounds to 5 labels. On the
    // full map the budget equals the number of clusters, so it does not limit anything.
    const int budget = g.compact ? int(std::clamp(std::round(area / 7000), 3.0, 7.0)) : int(layout.clusters.size());
    const int backdropBudget = int(std::clamp(std::round(area / 90000), 3.0, 10.0));

    QList<int> candidates;
    for (int i = 0; i < layout.clusters.size(); ++i) {
        const MapCluster &c = layout.clusters[i];
        // Points on the zero strip and standalone points get no label from this search.
        if (c.onZeroStrip || points[c.members.first()].standalone)
            continue;
        if (g.compact && c.layer != MapLayer::main)
            continue;
        candidates.append(i);
    }
    // The order's keys read once per candidate, not at every comparison.
    struct Order
    {
        int group; // selected, starred, the others
        int layer;
        int verdictPriority;
        double y;
    };
    // Indexed by cluster, not by position among the candidates, so the entries of skipped clusters
    // stay unused.
    std::vector<Order> orderOf(static_cast<size_t>(layout.clusters.size()));
    for (const int i : candidates) {
        const MapPoint &p = points[layout.clusters[i].members.first()];
        orderOf[size_t(i)] = {p.selected      ? 0
                                  : p.starred ? 1
                                              : 2,
                              layerRank(layout.clusters[i].layer), p.verdictPriority, p.y};
    }
    // Labels are placed greedily, so this order decides who gets the space: an earlier candidate
    // blocks the later ones. Full ties keep the drawing order.
    std::stable_sort(candidates.begin(), candidates.end(), [&](int a, int b) {
        const Order &p = orderOf[size_t(a)], &q = orderOf[size_t(b)];
        if (p.group != q.group)
            return p.group < q.group;
        if (p.layer != q.layer)
            return p.layer < q.layer;
        if (p.verdictPriority != q.verdictPriority)
            return p.verdictPriority > q.verdictPriority;
        return p.y > q.y;
    });

    // Label rectangles are near 200 by 15, bubbles up to about 25 across.
    constexpr double cellSize = 32;
    const QRectF frame(QPointF(g.plotLeft(), g.plotTop()), QPointF(g.plotRight(), g.plotBottom()));
    std::optional<MapRectIndex> occupiedIndex, backdropIndex;
    if (search == MapLabelSearch::indexed) {
        occupiedIndex.emplace(frame, cellSize);
        for (const QRectF &r : layout.occupied)
            occupiedIndex->insert(r);
        backdropIndex.emplace(frame, cellSize);
        for (const QRectF &r : layout.backdrop)
            backdropIndex->insert(r);
    }
    // The obstacles point into the two optionals above and hold references to the layout, so they
    // must not outlive this call.
    const LabelObstacles obstacles{layout.occupied, layout.backdrop, occupiedIndex ? &*occupiedIndex : nullptr,
                                   backdropIndex ? &*backdropIndex : nullptr, plotLabelHeight(g.compact ? 11.5 : 12)};

    int backdropLabels = 0;
    for (const int i : candidates) {
        // The budget counts labels that were placed; a candidate that found no room does not use
        // it up.
        if (layout.pointLabels.size() >= budget)
            break;
        const MapCluster &cluster = layout.clusters[i];
        if (cluster.layer == MapLayer::backdrop && backdropLabels >= backdropBudget)
            break;
        const MapPoint &representative = points[cluster.members.first()];
        const bool far = !g.compact && (representative.selected || representative.starred);
        const std::optional<MapLabel> label = placeLabel(g, points, i, cluster, obstacles, far);
        if (!label)
            continue;
        layout.pointLabels.append(*label);
        // The 3 pixel margin keeps later labels from touching this one. The list and the grid must
        // receive the same rectangle, or the plain and the indexed search would place labels
        // differently.
        layout.occupied.append(label->rect.adjusted(-3, -3, 3, 3));
        if (occupiedIndex)
            occupiedIndex->insert(layout.occupied.last());
        if (cluster.layer == MapLayer::backdrop)
            ++backdropLabels;
    }
}

QPointF nearestPointOf(const QRectF &r, QPointF p)
{
    // A point already inside the rectangle comes back unchanged.
    return {std::clamp(p.x(), r.left(), r.right()), std::clamp(p.y(), r.top(), r.bottom())};
}

} // namespace

bool MapPoint::isFinite() const
{
    return std::isfinite(x) && std::isfinite(y);
}

bool mapRectsOverlap(const QRectF &a, const QRectF &b)
{
    // The comparisons are strict: rectangles that merely touch do not overlap, while one of no
    // width strictly inside another does. The measuring shortcut in placeLabel counts on the
    // latter.
    return a.right() > b.left() && b.right() > a.left() && a.bottom() > b.top() && b.bottom() > a.top();
}

// The radius including the ring, or 1 pixel of margin without one. relaxMapClusters and placeLabel
// work out the same sum themselves, so the three have to change together.
double MapLayout::drawRadius(const QList<MapPoint> &points, const MapCluster &cluster) const
{
    const bool ringed = rankWeightOf(points[cluster.members.first()]) > 0;
    return cluster.radius + (ringed ? (geometry.compact ? 3.5 : 4.5) : 1);
}

QRectF MapLayout::bubbleSquare(const QList<MapPoint> &points, const MapCluster &cluster) const
{
    const double r = drawRadius(points, cluster);
    return QRectF(cluster.centre.x() - r, cluster.centre.y() - r, 2 * r, 2 * r);
}

MapLayout layoutKeywordMap(const KeywordMapPlot &plot, QSizeF size, const MapViewportState *viewport,
                           MapLabelSearch search)
{
    clearUpperVectorHalves();
    const QList<MapPoint> &points = plot.points;
    const bool compact = plot.compact;
    MapLayout layout;

    // 1. Spans of the data and of the reference lines.
    QList<double> reaches{plot.reach};
    reaches += plot.otherReaches;
    // Non-finite reaches are dropped before the minimum and maximum are taken. The 0 added to an
    // empty list keeps those calls from dereferencing the end of it.
    reaches.removeIf([](double v) { return !std::isfinite(v); });
    if (reaches.isEmpty())
        reaches.append(0);
    const double volumeBar = std::isfinite(plot.volumeBar) ? plot.volumeBar : 0;
    layout.reference = {*std::min_element(reaches.begin(), reaches.end()),
                        *std::max_element(reaches.begin(), reaches.end())};
    // The spans start at the reference lines, so the lines count towards the ranges even on a map
    // without points.
    double xLo = layout.reference.lo, xHi = layout.reference.hi, yLo = volumeBar, yHi = volumeBar;
    bool hasZeroStrip = false;
    for (const MapPoint &p : points) {
        if (!p.isFinite())
            continue;
        xLo = std::min(xLo, p.x);
        xHi = std::max(xHi, p.x);
        // A volume at or below 0 turns the zero strip on but does not stretch the y axis.
        if (p.y > 0) {
            yLo = std::min(yLo, p.y);
            yHi = std::max(yHi, p.y);
        } else {
            hasZeroStrip = true;
        }
    }

    // 2, 3. Axis ranges, the viewport's window of them, or the compact focus on the zone.
    MapRange xRange = mapAxisRange(xLo, xHi), yRange = mapAxisRange(yLo, yHi);
    if (viewport && !compact) {
        // The window is cut from the ranges of all the data, so panning and zooming do not change
        // the ranges they are relative to.
        const MapViewportState v = viewport->clamped();
        xRange = windowOf(xRange, v.xOffset, v.zoom);
        yRange = windowOf(yRange, v.yOffset, v.zoom);
    }
    if (compact) {
        std::optional<double> minX, maxY;
        for (const MapPoint &p : points)
            if (p.isFinite() && !p.standalone && p.inTargetZone && p.y > 0) {
                minX = std::min(minX.value_or(p.x), p.x);
                maxY = std::max(maxY.value_or(p.y), p.y);
            }
        if (minX) {
            // With an x range of 20 to 60, a leftmost zone point at 33 and a highest reach of 40,
            // the focus is 28 to 48: 40 + 7 would end at 47, but the width is kept at 20 or more.
            const double xl = std::max(xRange.lo, *minX - 5);
            const double xh = std::max(std::min(xRange.hi, layout.reference.hi + 7), xl + 20);
            const double yl = std::max(yRange.lo, volumeBar - 7);
            const double yh = std::max(std::min(yRange.hi, *maxY + 6), yl + 15);
            xRange = {xl, xh};
            yRange = {yl, yh};
            // The focus is on points with volume. Switching the strip off also makes the points
            // without volume invisible in the next step.
            hasZeroStrip = false;
        }
    }

    // 4, 5. Visible points and the geometry sized for them.
    MapGeometry probe;
    probe.xRange = xRange;
    probe.yRange = yRange;
    probe.hasZeroStrip = hasZeroStrip;
    int foreground = 0, all = 0;
    QList<bool> visible(points.size(), false);
    for (int i = 0; i < points.size(); ++i) {
        const MapPoint &p = points[i];
        visible[i] = isVisible(probe, p);
        // Standalone points are shown but do not count towards the bubble sizes.
        if (!visible[i] || p.standalone)
            continue;
        ++all;
        // A selected or starred point counts as foreground even when its own layer is the
        // backdrop.
        if (!(p.layer == MapLayer::backdrop && !p.selected && !p.starred))
            ++foreground;
    }
    layout.geometry = makeMapGeometry(size, compact, xRange, yRange, hasZeroStrip, foreground, all);
    const MapGeometry &g = layout.geometry;

    // 6. Standalone points alone, the others in buckets by rounded position.
    struct Pending
    {
        QList<int> members;
        bool standalone = false;
    };
    QList<Pending> pending;
    QHash<QPair<qint64, qint64>, int> bucketOf;
    for (int i = 0; i < points.size(); ++i) {
        if (!visible[i])
            continue;
        const MapPoint &p = points[i];
        if (p.standalone) {
            // Standalone points are not entered in bucketOf, so no other point can join them.
            pending.append({{i}, true});
            continue;
        }
        // Volumes at or below 0 may be any size: the key is taken from a bounded value.
        const QPair<qint64, qint64> key(qint64(std::round(p.x)), qint64(std::round(std::clamp(p.y, -1e6, 1e6))));
        const auto found = bucketOf.constFind(key);
        if (found != bucketOf.constEnd()) {
            pending[*found].members.append(i);
        } else {
            // The size is read before the append, so it is the index the new bucket is about to
            // get.
            bucketOf.insert(key, int(pending.size()));
            pending.append({{i}, false});
        }
    }

    // 7. Clusters from the buckets.
    for (Pending &bucket : pending) {
        MapCluster c;
        if (bucket.standalone) {
            const MapPoint &p = points[bucket.members.first()];
            c.members = bucket.members;
            c.home = c.centre = g.pointCentre(p.x, p.y);
            c.radius = g.bubbleRadius(p.weight);
            layout.clusters.append(c);
            continue;
        }
        // The arguments are swapped, which sorts the member drawn last to the front. It becomes
        // the representative, and the label, ring, position and drawing order are all taken from
        // members.first().
        std::sort(bucket.members.begin(), bucket.members.end(),
                  [&](int a, int b) { return drawnBefore(points, compact, b, a); });
        c.members = bucket.members;
        const MapPoint &representative = points[c.members.first()];
        c.onZeroStrip = hasZeroStrip && representative.y <= 0;
        bool anyMain = false, anyAside = false;
        double largest = 0;
        for (const int m : c.members) {
            anyMain |= points[m].effectiveLayer() == MapLayer::main;
            anyAside |= points[m].effectiveLayer() == MapLayer::aside;
            largest = std::max(largest, g.bubbleRadius(points[m].weight));
        }
        // The zero strip outranks the members' own layers. Elsewhere one main member is enough to
        // lift the whole cluster to main.
        c.layer = c.onZeroStrip ? MapLayer::backdrop
            : anyMain           ? MapLayer::main
            : anyAside          ? MapLayer::aside
                                : MapLayer::backdrop;
        if (c.layer == MapLayer::backdrop) {
            c.radius = g.backdropDotRadius + (c.members.size() >= 2 ? 1 : 0);
        } else {
            c.radius = largest;
            // Merged bubbles get a minimum radius. Three aside members whose largest radius is 4.6
            // are raised to 7 and then scaled to 5.74; the last step keeps an aside bubble 0.6
            // larger than a plain backdrop dot.
            if (c.members.size() >= 2 && !compact)
                c.radius = std::max(c.radius, c.members.size() > 9 ? 8.5 : 7.0);
            if (c.layer == MapLayer::aside)
                c.radius = std::max(0.82 * c.radius, g.backdropDotRadius + 0.6);
        }
        // The cluster stands where its representative does; the exact positions of the other
        // members are not kept.
        c.home = c.centre = g.pointCentre(representative.x, representative.y);
        layout.clusters.append(c);
    }

    // 8. Drawing order: the keys sorted, then the clusters moved once into their places.
    std::vector<DrawOrderKey> order;
    order.reserve(size_t(layout.clusters.size()));
    for (const MapCluster &c : layout.clusters)
        order.push_back(drawOrderKey(points, c.members.first()));
    std::vector<int> drawn(order.size());
    std::iota(drawn.begin(), drawn.end(), 0);
    std::stable_sort(drawn.begin(), drawn.end(),
                     [&](int a, int b) { return drawnBefore(order[size_t(a)], order[size_t(b)], compact); });
    QList<MapCluster> sorted;
    sorted.reserve(layout.clusters.size());
    // Each index occurs once in drawn, so no cluster is moved from twice. The old list holds
    // emptied clusters until it is replaced below.
    for (const int k : drawn)
        sorted.append(std::move(layout.clusters[k]));
    layout.clusters = std::move(sorted);

    // 9, 10. Pushed apart, then every member at its bubble's centre.
    relaxMapClusters(g, points, layout.clusters, volumeBar);
    layout.pointCentres.reserve(points.size());
    // Invisible points belong to no cluster and have no entry in pointCentres.
    for (const MapCluster &c : layout.clusters)
        for (const int m : c.members)
            layout.pointCentres.insert(m, c.centre);

    // 11. Bubble squares.
    for (const MapCluster &c : layout.clusters)
        (c.layer == MapLayer::backdrop ? layout.backdrop : layout.occupied).append(layout.bubbleSquare(points, c));

    // 12 to 15. Labels.
    if (!g.isPlotDrawable())
        return layout;
    placeReferenceLabels(plot, layout);
    placePointLabels(plot, layout, search);
    return layout;
}

// Pushes overlapping bubbles apart in up to 60 rounds, pulling each one back after every round
// towards its home, into the frame and to its side of the volume bar. Overlaps can remain in a
// dense crowd, since those limits are applied after the pushing.
void relaxMapClusters(const MapGeometry &g, const QList<MapPoint> &points, QList<MapCluster> &clusters,
                      double volumeBar, bool useAvx2)
{
    if (!g.isPlotDrawable())
        return;
    QList<int> movable;
    // Backdrop dots and bubbles on the zero strip stay where they are and do not push the others
    // either.
    for (int i = 0; i < clusters.size(); ++i)
        if (clusters[i].layer != MapLayer::backdrop && !clusters[i].onZeroStrip)
            movable.append(i);
    if (movable.size() < 2)
        return;
    // The work is on plain arrays of centres and homes, written back at the end.
    const qsizetype n = movable.size();
    std::vector<QPointF> centre(static_cast<size_t>(n)), home(static_cast<size_t>(n));
    std::vector<double> padded(static_cast<size_t>(n));
    for (qsizetype k = 0; k < n; ++k) {
        const MapCluster &c = clusters[movable[k]];
        centre[size_t(k)] = c.centre;
        home[size_t(k)] = c.home;
        // The same sum as MapLayout::drawRadius, so that rings are kept apart and not just the
        // discs inside them.
        padded[size_t(k)] = c.radius + (rankWeightOf(points[c.members.first()]) > 0 ? (g.compact ? 3.5 : 4.5) : 1);
    }
    const double most = g.compact ? 12 : 16;

    clearUpperVectorHalves();
    // Pairs near enough to meet, found once from the starting centres, in waves of pairs
    // that share no bubble. Their arrays are kept between layouts: at thousands of bubbles,
    // fresh pages would cost more than the work on them.
    thread_local std::vector<MapPair> near;
    thread_local MapPairWaves waves;
    thread_local std::vector<MapMeetingPair> tested;
    thread_local std::vector<double> targets;
    thread_local std::vector<int> meeting;
    // The distance limit is passed along because the pairs are not searched again while the
    // bubbles move.
    nearMapPairs(centre, padded, most, near);
    mapPairWaves(near, int(n), waves);
    tested.resize(waves.pairs.size());
    targets.resize(waves.pairs.size());
    // tested and targets run parallel to waves.pairs: one index means the same pair in all three.
    for (size_t q = 0; q < waves.pairs.size(); ++q) {
        const MapPair &pair = waves.pairs[q];
        tested[q] = mapMeetingPair(pair.i, pair.j, pair.targetSquared);
        targets[q] = mapPairTarget(padded[size_t(pair.i)], padded[size_t(pair.j)]);
    }
    // Room for the largest wave, and the three more the four-wide loop may write.
    size_t largestWave = 0;
    // A wave runs from one start up to the next. Adding 1 to w instead of subtracting 1 from the
    // size keeps the unsigned comparison right for an empty list.
    for (size_t w = 0; w + 1 < waves.starts.size(); ++w)
        largestWave = std::max(largestWave, size_t(waves.starts[w + 1] - waves.starts[w]));
    meeting.resize(largestWave + 3);

    const bool barShown = g.yRange.contains(volumeBar);
    const double yb = g.yToPixel(volumeBar);
    for (int iteration = 0; iteration < 60; ++iteration) {
        bool moved = false;
        for (size_t w = 0; w + 1 < waves.starts.size(); ++w) {
            // No pair of a wave moves a bubble another one reads, so all are tested before
            // any is pushed.
            const int found = meetingMapPairs(tested.data(), waves.starts[w], waves.starts[w + 1], centre.data(),
                                              meeting.data(), useAvx2);
            pushMeetingMapPairs(tested.data(), targets.data(), meeting.data(), found, centre.data(), useAvx2);
            moved |= found > 0;
        }
        // A round in which no pair meets ends the work before the limits below, so a map without
        // overlaps leaves its bubbles exactly at their starting centres.
        if (!moved)
            break;
        for (qsizetype k = 0; k < n; ++k) {
            QPointF &c = centre[size_t(k)];
            const QPointF h = home[size_t(k)];
            const QPointF offset = c - h;
            // Most bubbles are well within reach of home: the exact distance only near the limit.
            const double squared = offset.x() * offset.x() + offset.y() * offset.y();
            // An offset of (12, 16) is 20 long; with a limit of 16 it is scaled by 0.8 to (9.6,
            // 12.8). The small slack sends borderline cases to the exact test.
            if (squared > most * most * (1 - 1e-9)) {
                const double distance = std::hypot(offset.x(), offset.y());
                if (distance > most)
                    c = h + offset * (most / distance);
            }
            const double r = padded[size_t(k)];
            // std::clamp requires its lower bound not to exceed the upper. In a frame narrower
            // than the bubble the inner max makes both equal, and the bubble sits against the left
            // or top edge.
            c.setX(std::clamp(c.x(), g.plotLeft() + r, std::max(g.plotLeft() + r, g.plotRight() - r)));
            c.setY(std::clamp(c.y(), g.plotTop() + r, std::max(g.plotTop() + r, g.plotBottom() - r)));
            // Applied last, so this rule wins over the others. A bubble whose home is below the
            // line stays at least half a pixel below it, and one at or above the line does not
            // sink past it, so its centre does not misstate which side of the bar it is on.
            if (barShown) {
                if (h.y() > yb)
                    c.setY(std::max(c.y(), yb + 0.5));
                else
                    c.setY(std::min(c.y(), yb));
            }
        }
    }
    // Just the centre is written back; home keeps the position the data gave.
    for (qsizetype k = 0; k < n; ++k)
        clusters[movable[k]].centre = centre[size_t(k)];
}

std::optional<MapLabel> placeClusterLabel(const MapGeometry &g, const QList<MapPoint> &points, int clusterIndex,
                                          const MapCluster &cluster, const QList<QRectF> &occupied,
                                          const QList<QRectF> &backdrop, bool farPlacesAllowed)
{
    // Without grids, placeLabel skips its measuring shortcut and does not read labelHeight, so the
    // default of 0 does no harm.
    return placeLabel(g, points, clusterIndex, cluster, LabelObstacles{occupied, backdrop, nullptr, nullptr},
                      farPlacesAllowed);
}

namespace {

// Visits the places of a label of the given size in the order they are tried, each with
// the rectangle to test, until `visit` takes one.
template <typename Visit>
bool visitLabelPlaces(QPointF centre, double R, QSizeF size, const QList<bool> &passes, bool farPlacesAllowed,
                      Visit visit)
{
    const double cx = centre.x(), cy = centre.y(), w = size.width(), h = size.height();
    // All places of one pass come before the next pass. Where far places are allowed, a far place
    // clear of the backdrop therefore beats a near one on top of it.
    for (const bool avoidBackdrop : passes) {
        // Right, left, above, then below the bubble.
        const QPointF near[] = {{cx + R + 4, cy - h / 2},
                                {cx - R - 4 - w, cy - h / 2},
                                {cx - w / 2, cy - R - 3 - h},
                                {cx - w / 2, cy + R + 3}};
        for (int k = 0; k < 4; ++k) {
            const QRectF r(near[k], size);
            // Places above and below are tested with 3 extra pixels all around, but the label's
            // own corner is passed on unwidened.
            if (visit(near[k], k >= 2 ? r.adjusted(-3, -3, 3, 3) : r, avoidBackdrop, false))
                return true;
        }
        if (!farPlacesAllowed)
            continue;
        // The offset of 34 belongs to the pass that ignores the backdrop, so labels outside the
        // main layer, which have no such pass, go no further than 20. Diagonal places use 0.7 of
        // the offset: 14 pixels each way for 20.
        const QList<double> offsets = avoidBackdrop ? QList<double>{20} : QList<double>{20, 34};
        for (const double c : offsets) {
            const double e = 0.7 * c;
            const QPointF far[] = {{cx + R + e, cy - e - h}, {cx + R + e, cy + e},         {cx - R - e - w, cy - e - h},
                                   {cx - R - e - w, cy + e}, {cx - w / 2, cy - R - c - h}, {cx - w / 2, cy + R + c},
                                   {cx + R + c, cy - h / 2}, {cx - R - c - w, cy - h / 2}};
            for (const QPointF &corner : far)
                if (visit(corner, QRectF(corner, size), avoidBackdrop, true))
                    return true;
        }
    }
    return false;
}

// Tries the places in order and returns the first free one, or nothing when all are blocked. It
// changes no list itself; the caller records the label as an obstacle.
std::optional<MapLabel> placeLabel(const MapGeometry &g, const QList<MapPoint> &points, int clusterIndex,
                                   const MapCluster &cluster, const LabelObstacles &obstacles, bool farPlacesAllowed)
{
    const MapPoint &representative = points[cluster.members.first()];
    const bool ringed = rankWeightOf(representative) > 0;
    const double R = cluster.radius + (ringed ? (g.compact ? 3.5 : 4.5) : 1);
    // Has to equal bubbleSquare, because the tests below recognise the cluster's own bubble by
    // comparing rectangles. If they differed, an aside label 4 pixels from its bubble would be
    // blocked by it, as its clearance is 6.
    const QRectF ownSquare(cluster.centre.x() - R, cluster.centre.y() - R, 2 * R, 2 * R);
    const double clearance = cluster.layer == MapLayer::main ? 0 : cluster.layer == MapLayer::aside ? 6 : 16;
    const double fontSize = g.compact ? 11.5 : 12;

    QList<bool> passes;
    // Main labels avoid the backdrop first and then ignore it. With no backdrop the single pass is
    // the false one, because that one tries both far offsets.
    if (cluster.layer != MapLayer::main)
        passes = {true};
    else if (obstacles.backdrop.isEmpty())
        passes = {false};
    else
        passes = {true, false};

    // On a crowded map most bubbles find no place, and measuring their labels would cost
    // the most. A label of no width lies within the real one at every place (up to
    // rounding across its width, hence the tolerance): when even that one is blocked
    // everywhere, so is the real one, and the text is never measured.
    if (obstacles.occupiedIndex) {
        constexpr double tolerance = 1e-6;
        const QSizeF thin(0, obstacles.labelHeight);
        // This test may let through a place that fails later, but must not refuse one that isFree
        // would accept, or a label would be lost. It therefore has to follow any change to isFree.
        const auto surelyFree = [&](QPointF, const QRectF &r, bool avoidBackdrop, bool) {
            if (r.left() < g.plotLeft() || r.right() > g.plotRight() + tolerance || r.top() < g.plotTop() ||
                r.bottom() > g.plotBottom())
                return false;
            const QRectF cleared = r.adjusted(-clearance, -clearance, clearance, clearance);
            const auto blocks = [&](const QRectF &o) {
                return o != ownSquare && cleared.right() - tolerance > o.left() &&
                    o.right() > cleared.left() + tolerance && cleared.bottom() > o.top() && o.bottom() > cleared.top();
            };
            return !obstacles.anyOccupied(cleared, blocks) &&
                !(avoidBackdrop && obstacles.anyBackdrop(cleared, blocks));
        };
        // A hit just means that measuring is worthwhile; the search below starts over with the
        // real size.
        if (!visitLabelPlaces(cluster.centre, R, thin, passes, farPlacesAllowed, surelyFree))
            return std::nullopt;
    }

    const QString text = clusterLabelText(points, cluster);
    // The short label describes a single keyword, so a merged bubble goes without it.
    const QString secondary = cluster.members.size() == 1 && !g.compact ? representative.shortLabel : QString();
    const QSizeF size = measureMapLabel(text, 500, fontSize, secondary, g.compact ? 140.0 : 200.0);
    clearUpperVectorHalves();

    const auto isFree = [&](const QRectF &r, bool avoidBackdrop) {
        // The frame is tested before the clearance is added, so a label may sit right at the
        // frame's edge.
        if (!insideFrame(g, r))
            return false;
        const QRectF cleared = r.adjusted(-clearance, -clearance, clearance, clearance);
        const auto blocks = [&](const QRectF &o) { return o != ownSquare && mapRectsOverlap(cleared, o); };
        return !obstacles.anyOccupied(cleared, blocks) && !(avoidBackdrop && obstacles.anyBackdrop(cleared, blocks));
    };
    std::optional<MapLabel> placed;
    visitLabelPlaces(cluster.centre, R, size, passes, farPlacesAllowed,
                     [&](QPointF topLeft, const QRectF &tested, bool avoidBackdrop, bool withLeader) {
                         if (!isFree(tested, avoidBackdrop))
                             return false;
                         MapLabel label{clusterIndex,          text, secondary, cluster.layer != MapLayer::main,
                                        QRectF(topLeft, size), {}};
                         // Only far places get a leader. It starts from the point of the label
                         // closest to the bubble's centre.
                         if (withLeader)
                             label.leaderAnchor = nearestPointOf(label.rect, cluster.centre);
                         placed = label;
                         return true;
                     });
    return placed;
}

} // namespace

// Returns an index into layout.clusters, not into the plot's points, or nothing when no bubble is
// in reach.
std::optional<int> nearestChartPoint(const MapLayout &layout, QPointF position)
{
    if (!std::isfinite(position.x()) || !std::isfinite(position.y()) || !layout.geometry.isPlotDrawable())
        return std::nullopt;
    std::optional<int> best;
    double bestDistance = 0;
    for (int i = 0; i < layout.clusters.size(); ++i) {
        const MapCluster &c = layout.clusters[i];
        const double dx = c.centre.x() - position.x(), dy = c.centre.y() - position.y();
        // A bubble can be hit up to 5 pixels outside its radius, which helps with small dots.
        const double reach = c.radius + 5;
        const double squared = dx * dx + dy * dy;
        if (squared > reach * reach)
            continue;
        // Clusters are in drawing order, so accepting an equal distance gives a tie to the bubble
        // drawn on top.
        if (!best || squared <= bestDistance) {
            best = i;
            bestDistance = squared;
        }
    }
    return best;
}

// Gives the index of the cluster that holds the point, or nothing for a point that is not visible
// and so was not clustered.
std::optional<int> clusterOfPoint(const MapLayout &layout, int pointIndex)
{
    for (int i = 0; i < layout.clusters.size(); ++i)
        if (layout.clusters[i].members.contains(pointIndex))
            return i;
    return std::nullopt;
}

// Zooms around the pointer by passing its place as fractions of the inner frame. The given layout
// is not changed, so the new window shows after the next layoutKeywordMap with that viewport.
void zoomMapAt(const KeywordMapPlot &plot, const MapLayout &layout, QPointF position, double factor)
{
    MapViewport *viewport = plot.activeViewport();
    if (!viewport)
        return;
    const MapGeometry &g = layout.geometry;
    const double w = g.innerWidth(), h = g.innerHeight();
    // With the inner frame starting at 58.6 and 600 wide, a pointer at 208.6 gives 0.25. Pointers
    // in the margins count as the nearest edge, and a frame without width uses the middle.
    const double fx = w > 0 ? std::clamp((position.x() - g.plotLeft() - g.edgePad()) / w, 0.0, 1.0) : 0.5;
    // Measured up from the bottom, because volume grows upwards while pixel y grows downwards.
    const double fy = h > 0 ? std::clamp((g.plotBottom() - g.edgePad() - position.y()) / h, 0.0, 1.0) : 0.5;
    zoomViewportBy(*viewport, factor, fx, fy);
}

} // namespace quorvel
