/*
 * Computes the scale and pixel layout of the stacked day bars, and maps a pointer position back to
 * a day. Totals and axis are worked out first and stored in the geometry, whose methods then
 * derive columns, bars and lines from them. Drawing and hit testing share columnWidth and valueY,
 * so a change there moves both together.
 */
#include "app/ui/plots/rank_band_geometry.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

RankBandAxis rankBandAxisFor(int largestTotal)
{
    // For a total of 37 the headroom is 4, so the axis must reach 41. Steps of 1, 2 and 5 would
    // need 41, 21 and 9 lines; a step of 10 needs 5, which gives a top of 50. A total of 0 gives
    // one step of 1.
    const qint64 m = std::clamp(largestTotal, 0, maxRankBandTotal);
    const qint64 headroom = std::max<qint64>((m + 9) / 10, 1);
    for (qint64 unit = 1; unit <= qint64(1) << 40; unit *= 10)
        for (const int multiplier : {1, 2, 5}) {
            const qint64 step = unit * multiplier;
            const qint64 steps = (m + headroom + step - 1) / step;
            if (steps < 6)
                return {int(step), int(steps)};
        }
    return {1, 1};
}

QList<int> rankBandTotals(const QList<RankBandColumn> &columns, qsizetype bandCount)
{
    QList<int> totals;
    totals.reserve(columns.size());
    for (const RankBandColumn &column : columns) {
        // Summed in 64 bits and capped before narrowing, so large counts can't overflow the int
        // total. Negative counts add nothing.
        qint64 sum = 0;
        if (column)
            for (qsizetype k = 0; k < column->size() && k < bandCount; ++k)
                sum += std::max((*column)[k], 0);
        totals.append(int(std::min<qint64>(sum, maxRankBandTotal)));
    }
    return totals;
}

double RankBandBarsGeometry::columnWidth() const
{
    // With no days the divisor is 1, and a widget narrower than its gutter gives 0 instead of a
    // negative width.
    return std::max(size.width() - plotLeft(), 0.0) / std::max<qsizetype>(totals.size(), 1);
}

double RankBandBarsGeometry::valueY(double value) const
{
    // Zero lies on the base and the axis top at y 8. At height 184 the base is 158, so 25 on an
    // axis up to 50 lands at 83.
    const double y = base() - (base() - 8) * value / std::max(axis.top(), 1);
    return std::isfinite(y) ? std::round(y) : base();
}

double RankBandBarsGeometry::axisLineY(int step) const
{
    return std::round(base() - step * (base() - 8) / std::max(axis.steps, 1));
}

QRectF RankBandBarsGeometry::barRect(int day) const
{
    // The bar takes 60 % of its column: a column of 10 gives 6. Width and left edge are rounded so
    // the sides fall on whole pixels.
    const double width = std::round(std::min(columnWidth() * 0.6, 22.0));
    const double left = std::round(columnCentre(day) - width / 2);
    const double top = day >= 0 && day < totals.size() ? valueY(totals[day]) : base();
    return QRectF(QPointF(left, top), QPointF(left + width, base()));
}

int RankBandBarsGeometry::dayLabelStep() const
{
    const double width = columnWidth();
    if (!(width > 0))
        return 1;
    // Allows 34 pixels per label, so columns of 10 label every 4th day. The cap keeps the cast to
    // int in range for tiny widths.
    return std::max(1, int(std::ceil(std::min(34 / width, 1e6))));
}

std::optional<int> RankBandBarsGeometry::columnAt(const QPointF &position) const
{
    const double width = columnWidth();
    if (totals.isEmpty() || !(width > 0) || !std::isfinite(position.x()) || !std::isfinite(position.y()))
        return std::nullopt;
    if (position.x() < plotLeft() || position.x() >= size.width())
        return std::nullopt;
    const double column = std::floor((position.x() - plotLeft()) / width);
    // Clamped so floating point rounding near the right edge can't give an index past the last
    // day.
    const int day = int(std::clamp(column, 0.0, double(totals.size() - 1)));
    if (totals[day] <= 0)
        return std::nullopt;
    // The whole column width counts, not just the bar. At height 184 a bar top at 60 reacts from
    // 54, while one at 155 reacts from 134, so short bars remain easy to hit.
    const double top = std::min(valueY(totals[day]) - 6, size.height() - 26 - 24);
    if (position.y() < top || position.y() > size.height() - 26)
        return std::nullopt;
    return day;
}

} // namespace quorvel
