#pragma once

// Where the line chart of one number puts its points: after the column of scale labels,
// over 82 % of the remaining width, with room for day labels under the plot when given.

#include <QSizeF>

#include <optional>

namespace quorvel {

struct LineChartGeometry
{
    QSizeF size;
    int pointCount = 0;
    // The widest scale end label plus 8, or 0 without labels.
    double labelWidth = 0;
    bool hasXLabels = false;

    double plotHeight() const { return hasXLabels ? size.height() - 18 : size.height(); }
    double plotWidth() const { return (size.width() - labelWidth) * 0.82; }
    double stepX() const { return pointCount > 1 ? plotWidth() / (pointCount - 1) : 0; }
    double pointX(int index) const;
    // The y of a scale fraction, 1 being the top: 6 pixels inside the plot height.
    double valueY(double fraction) const { return plotHeight() - 6 - (plotHeight() - 12) * fraction; }
    // Whether two or more points have room between them (or there is just one point).
    bool hasRoomForPoints() const { return pointCount == 1 || (pointCount > 1 && stepX() > 0); }

    // The point under an x: none without points or without room for them.
    std::optional<int> pointAt(double x) const;
    // Every how many points a day label fits; none when no labels can be drawn.
    std::optional<int> dayLabelStep() const;
};

} // namespace quorvel
