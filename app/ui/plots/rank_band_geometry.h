#pragma once

// Where the rank band bars go: a count axis in a gutter on the left, one column per day
// and a bar of at most 22 pixels centred in it, 26 pixels kept under the bars for day
// labels. Also the axis scale and the day totals the chart derives from its counts.

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace quorvel {

// Counts by band, in band order; nothing for a day without data.
using RankBandColumn = std::optional<QList<int>>;

// Totals are held below this, so the axis top stays a safe int.
inline constexpr int maxRankBandTotal = 100'000'000;

struct RankBandAxis
{
    int step = 1;
    int steps = 1;
    int top() const { return step * steps; }
};

// At most five equal steps of 1, 2 or 5 times a power of ten, topping the largest total
// by a tenth of it (at least 1).
RankBandAxis rankBandAxisFor(int largestTotal);

// Per day, the sum of its positive counts among the first bandCount bands; 0 without data.
QList<int> rankBandTotals(const QList<RankBandColumn> &columns, qsizetype bandCount);

struct RankBandBarsGeometry
{
    static constexpr double height = 184;

    QSizeF size;
    QList<int> totals;
    RankBandAxis axis;
    double labelGutter = 0;

    double base() const { return size.height() - 26; }
    double plotLeft() const { return labelGutter + 8; }
    double columnWidth() const;
    double columnCentre(int day) const { return plotLeft() + columnWidth() * (day + 0.5); }
    double valueY(double value) const;
    // The y of the axis line of step k.
    double axisLineY(int step) const;
    QRectF barRect(int day) const;
    // Every how many days, counted back from the newest, a day label fits.
    int dayLabelStep() const;

    // The day whose bar, or the 6 pixels over it (24 at least for a short bar), is under
    // the position; none over an empty day or outside the columns.
    std::optional<int> columnAt(const QPointF &position) const;
};

} // namespace quorvel
