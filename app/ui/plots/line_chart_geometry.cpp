/*
 * Spreads the points evenly to the right of the label column and turns an x back into the nearest
 * point.
 */
#include "app/ui/plots/line_chart_geometry.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

double LineChartGeometry::pointX(int index) const
{
    if (pointCount <= 1)
        return labelWidth + plotWidth() / 2;
    return labelWidth + stepX() * index;
}

std::optional<int> LineChartGeometry::pointAt(double x) const
{
    if (!hasRoomForPoints() || !std::isfinite(x))
        return std::nullopt;
    if (pointCount == 1)
        return 0;
    // With labelWidth 30 and steps of 10, x = 57 gives 2.7 and so point 3.
    const double steps = std::round((x - labelWidth) / stepX());
    return static_cast<int>(std::clamp(steps, 0.0, double(pointCount - 1)));
}

std::optional<int> LineChartGeometry::dayLabelStep() const
{
    if (!hasRoomForPoints())
        return std::nullopt;
    if (pointCount == 1)
        return 1;
    // Steps of 10 give ceil(3.4), a label every 4 points.
    return std::max(1, static_cast<int>(std::ceil(34 / stepX())));
}

} // namespace quorvel
