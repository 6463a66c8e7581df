#pragma once

// The keyword map laid out for one size: points grouped into bubbles by rounded
// position, overlapping bubbles pushed a little apart, the reference labels and the
// point labels placed where they cover no bubble, and the hit test of the pointer.
// Pure: it reads the plot and the viewport and changes nothing.

#include "app/ui/plots/keyword_map_geometry.h"
#include "app/ui/plots/keyword_map_plot.h"

#include <QRectF>

#include <optional>

namespace quorvel {

struct MapCluster
{
    QList<int> members; // the first is the representative
    QPointF home;
    QPointF centre;
    double radius = 0;
    bool onZeroStrip = false;
    MapLayer layer = MapLayer::main;
};

struct MapLabel
{
    int cluster = 0;
    QString text;
    QString secondaryText;
    bool notMain = false;
    QRectF rect;
    std::optional<QPointF> leaderAnchor; // only for a label placed away from its bubble
};

struct MapReferenceLabel
{
    QRectF rect;
    QString text;
};

struct MapLayout
{
    MapGeometry geometry;
    QList<MapCluster> clusters; // in drawing order, later ones on top
    QHash<int, QPointF> pointCentres;
    MapRange reference; // the smallest and largest reach
    std::optional<MapReferenceLabel> zoneLabel;
    std::optional<MapReferenceLabel> volumeBarLabel;
    std::optional<MapReferenceLabel> reachLabel;
    QList<MapLabel> pointLabels;
    QList<QRectF> occupied;
    QList<QRectF> backdrop;

    // The ring-and-padding radius of a bubble, and the square it takes.
    double drawRadius(const QList<MapPoint> &points, const MapCluster &cluster) const;
    QRectF bubbleSquare(const QList<MapPoint> &points, const MapCluster &cluster) const;
};

// How label places are tested against the rectangles taken: through grids of them, or by
// the plain scan of every rectangle (kept to check and measure the grids against).
enum class MapLabelSearch { indexed, plainScan };

MapLayout layoutKeywordMap(const KeywordMapPlot &plot, QSizeF size, const MapViewportState *viewport,
                           MapLabelSearch search = MapLabelSearch::indexed);

// Pushes overlapping bubbles apart, each at most 16 (compact 12) from home and never
// across the volume bar's line. `useAvx2` false keeps to the plain loops where the
// processor has more; the centres are the same.
void relaxMapClusters(const MapGeometry &geometry, const QList<MapPoint> &points, QList<MapCluster> &clusters,
                      double volumeBar, bool useAvx2 = true);

// A free place for a bubble's label near it (or, allowed, farther off with a leader);
// none when every place is taken.
std::optional<MapLabel> placeClusterLabel(const MapGeometry &geometry, const QList<MapPoint> &points, int clusterIndex,
                                          const MapCluster &cluster, const QList<QRectF> &occupied,
                                          const QList<QRectF> &backdrop, bool farPlacesAllowed);

// The bubble under a position: the nearest centre within its radius + 5, the later one
// on equal distance.
std::optional<int> nearestChartPoint(const MapLayout &layout, QPointF position);
std::optional<int> clusterOfPoint(const MapLayout &layout, int pointIndex);

// Zooms the plot's viewport around a pointer position; nothing without a viewport.
void zoomMapAt(const KeywordMapPlot &plot, const MapLayout &layout, QPointF position, double factor);

// Strict overlap: touching edges do not overlap.
bool mapRectsOverlap(const QRectF &a, const QRectF &b);

} // namespace quorvel
