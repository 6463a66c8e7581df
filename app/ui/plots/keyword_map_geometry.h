#pragma once

// Where the keyword map puts things for one size: the frame inside the margins, the
// axis ranges, the bubble sizes, and the mapping of difficulty and volume to pixels.
// The compact preview has smaller margins and one bubble size.

#include <QList>
#include <QPointF>
#include <QSizeF>

namespace quorvel {

struct MapRange
{
    double lo = 0;
    double hi = 100;
    double span() const { return hi - lo; }
    bool contains(double v) const { return lo <= v && v <= hi; }
    bool operator==(const MapRange &) const = default;
};

// The range of a 0 … 100 axis around a data span, at least 40 wide in steps of 5.
MapRange mapAxisRange(double a, double b);
// The values an axis marks: its ends and the round steps well inside them.
QList<double> mapAxisTicks(const MapRange &range);

struct MapGeometry
{
    QSizeF size;
    bool compact = false;
    double baseRadius = 6;
    double backdropDotRadius = 3;
    MapRange xRange;
    MapRange yRange;
    bool hasZeroStrip = false;

    double plotLeft() const { return compact ? 16 : 44; }
    double plotRight() const { return size.width() - (compact ? 6 : 12); }
    double plotTop() const { return compact ? 6 : 10; }
    double zeroStripHeight() const { return hasZeroStrip ? (compact ? 10 : 16) : 0; }
    double plotBottom() const { return size.height() - (compact ? 16 : 38) - zeroStripHeight(); }
    double bubbleRadius(int weight) const;
    double edgePad() const { return bubbleRadius(5) + (compact ? 2 : 3) + 2; }
    double innerWidth() const { return plotRight() - plotLeft() - 2 * edgePad(); }
    double innerHeight() const { return plotBottom() - plotTop() - 2 * edgePad(); }
    bool isPlotDrawable() const { return innerWidth() > 0 && innerHeight() > 0; }

    double xToPixel(double x) const;
    double yToPixel(double y) const;
    double zeroStripY() const { return plotBottom() + zeroStripHeight() / 2; }
    // As xToPixel, but a value beyond the range is pinned to the frame's edge.
    double xLinePixel(double x) const;
    double yLinePixel(double y) const;
    // Where a point of that difficulty and volume stands; on the zero strip without volume.
    QPointF pointCentre(double x, double y) const;
};

// The geometry of a size, sized for that many bubbles in front and in all.
MapGeometry makeMapGeometry(QSizeF size, bool compact, MapRange xRange, MapRange yRange, bool hasZeroStrip,
                            int foregroundCount, int allCount);

} // namespace quorvel
