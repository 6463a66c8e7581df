/*
 * Turns data spans into axis ranges and ticks, then maps values to pixels inside a padded frame.
 * makeMapGeometry derives the bubble sizes from the frame's area and the point counts, and the
 * pixel methods read those sizes through edgePad. Pixel y grows downwards, so the vertical mapping
 * counts up from plotBottom.
 */
#include "app/ui/plots/keyword_map_geometry.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

MapRange mapAxisRange(double a, double b)
{
    if (!std::isfinite(a) || !std::isfinite(b))
        return {0, 40};
    // With a = 33 and b = 47 this gives 25 to 55; the loop below adds 5 above, then 5 below, and
    // returns 20 to 60.
    double lo = std::max(0.0, std::floor((std::clamp(a, -1e6, 1e6) - 6) / 5) * 5);
    double hi = std::min(100.0, std::ceil((std::clamp(b, -1e6, 1e6) + 6) / 5) * 5);
    hi = std::max(hi, lo); // a span past 100 or below 0 still gives a range
    for (int step = 1; hi - lo < 40; ++step) {
        if (step % 2 == 1) {
            if (hi >= 100)
                lo -= 5;
            else
                hi += 5;
        } else if (lo > 0 || hi >= 100) {
            lo -= 5;
        } else {
            hi += 5;
        }
    }
    return {lo, hi};
}

QList<double> mapAxisTicks(const MapRange &range)
{
    const double d = range.span();
    const double step = d > 50 ? 25 : d > 20 ? 10 : d > 8 ? 5 : 1;
    QList<double> ticks{range.lo};
    // A round step closer than 8% of the span to an end is dropped, so its text does not crowd the
    // end's. From 20 to 60 the ticks are 20, 30, 40, 50 and 60.
    if (std::isfinite(d) && d > 0)
        for (double v = std::ceil(range.lo / step) * step; v < range.hi; v += step)
            if (v > range.lo + 0.08 * d && v < range.hi - 0.08 * d)
                ticks.append(v);
    ticks.append(range.hi);
    return ticks;
}

double MapGeometry::bubbleRadius(int weight) const
{
    if (compact)
        return baseRadius;
    return baseRadius * (1 + 0.15 * (std::clamp(weight, 1, 5) - 1));
}

double MapGeometry::xToPixel(double x) const
{
    const double span = xRange.span();
    // An empty range puts every value at the low edge instead of dividing by zero.
    const double t = span > 0 ? (std::clamp(x, xRange.lo, xRange.hi) - xRange.lo) / span : 0;
    return plotLeft() + edgePad() + t * innerWidth();
}

double MapGeometry::yToPixel(double y) const
{
    const double span = yRange.span();
    const double t = span > 0 ? (std::clamp(y, yRange.lo, yRange.hi) - yRange.lo) / span : 0;
    return plotBottom() - edgePad() - t * innerHeight();
}

double MapGeometry::xLinePixel(double x) const
{
    if (x > xRange.hi)
        return plotRight();
    if (x < xRange.lo)
        return plotLeft();
    return xToPixel(x);
}

double MapGeometry::yLinePixel(double y) const
{
    if (y < yRange.lo)
        return plotBottom();
    if (y > yRange.hi)
        return plotTop();
    return yToPixel(y);
}

QPointF MapGeometry::pointCentre(double x, double y) const
{
    return {xToPixel(x), hasZeroStrip && y <= 0 ? zeroStripY() : yToPixel(y)};
}

MapGeometry makeMapGeometry(QSizeF size, bool compact, MapRange xRange, MapRange yRange, bool hasZeroStrip,
                            int foregroundCount, int allCount)
{
    const double w = std::max(0.0, size.width() - (compact ? 32 : 56));
    const double h = std::max(0.0, size.height() - (compact ? 22 : 48));
    MapGeometry g;
    g.size = size;
    g.compact = compact;
    // An infinite or NaN size counts as no area, which leaves the smallest radii.
    const double area = std::isfinite(w * h) ? w * h : 0;
    const double base = std::sqrt(area / std::max(foregroundCount, 1)) * 0.11;
    g.baseRadius = compact ? std::clamp(base, 4.0, 5.0) : std::clamp(base, 3.5, 6.0);
    g.backdropDotRadius = compact ? 1.5 : std::clamp(std::sqrt(area / std::max(allCount, 1)) * 0.05, 2.2, 3.0);
    g.xRange = xRange;
    g.yRange = yRange;
    g.hasZeroStrip = hasZeroStrip;
    return g;
}

} // namespace quorvel
