#pragma once

// What the keyword map is given: one point per keyword (difficulty across, volume up),
// the volume bar and the reaches that bound the target zone, the reference and axis
// texts, earlier readings for the trails, and the callbacks of a full map.

#include "app/core/util/enums.h"
#include "app/ui/plots/chart_tooltip.h"
#include "app/ui/plots/map_viewport.h"

#include <QHash>
#include <QPointF>
#include <QPointer>

#include <functional>
#include <optional>

namespace quorvel {

// One earlier reading of a keyword, for its trail.
struct MapReading
{
    double difficulty = 0;
    double volume = 0;
};

struct MapPoint
{
    double x = 0; // difficulty
    double y = 0; // volume; at or below 0 when none is known
    int weight = 1; // bubble size class 1 … 5
    double rankWeight = 0; // above 0 for a top-ten rank: the ring's share
    int verdictPriority = 1;
    MapLayer layer = MapLayer::main;
    QString label;
    QString shortLabel; // the rank tag
    bool standalone = false;
    bool selected = false;
    bool starred = false;
    bool inTargetZone = false;

    QColor colour;
    QString tooltipTitle;
    QList<TooltipRow> tooltipRows;
    QString summary; // its row in a group's tooltip
    QString linkKey;
    std::optional<double> ownReach;
    QString ownReachText;

    // Standalone, selected and starred points always count as main.
    MapLayer effectiveLayer() const { return standalone || selected || starred ? MapLayer::main : layer; }
    // Both coordinates are numbers; any other point is left out of the map.
    bool isFinite() const;
};

struct KeywordMapPlot
{
    QList<MapPoint> points;
    double volumeBar = 0;
    double reach = 0;
    QList<double> otherReaches;
    QString zoneLabelText;
    QString volumeBarLabelText;
    QString reachLabelText;
    QString xAxisText;
    QString xLeftHint;
    QString xRightHint;
    QString yAxisText;
    std::function<QString(int)> groupTitle;
    QHash<int, QList<MapReading>> history;
    // The small preview: smaller margins, fewer texts, no viewport and no taps.
    bool compact = false;
    QPointer<MapViewport> viewport;
    std::function<void(const QList<int> &points, QPointF position)> onPointsTapped;
    std::function<void(const std::optional<QList<int>> &points)> onHoverChanged;
    // Counts as hovered while the pointer is away from the map.
    std::optional<int> emphasisedPoint;

    // The viewport and the tap callback of a full map; a compact one has neither.
    MapViewport *activeViewport() const { return compact ? nullptr : viewport.data(); }
    bool takesTaps() const { return !compact && onPointsTapped; }
};

} // namespace quorvel
