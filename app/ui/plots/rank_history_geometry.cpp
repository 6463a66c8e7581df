/*
 * Maps days and ranks to pixels and pointer positions back to a day or series. The constructor
 * bounds the day count and worst rank, and the other methods rely on those bounds. Layouts with no
 * day, one day or too little width are handled apart, since the spacing between days has no usable
 * value there.
 */
#include "app/ui/plots/rank_history_geometry.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {
constexpr double leftDayX = 48;
constexpr double rightMargin = 22; // 70 - 48: the days end 22 pixels before the right edge
constexpr double labelRoom = 34;
constexpr double hitReach = 16;
} // namespace

RankHistoryGeometry::RankHistoryGeometry(const QSizeF &size, int dayCount, int maxRank)
    : m_size(size)
    , m_dayCount(std::max(dayCount, 0))
    , m_maxRank(std::max(maxRank, 1))
{}

double RankHistoryGeometry::daySpacing() const
{
    // A width of 370 with 31 days gives 10. A width of 70 or less gives zero or a negative value,
    // so dayAt and dayLabelStep test it before dividing.
    return (m_size.width() - leftDayX - rightMargin) / (m_dayCount - 1);
}

double RankHistoryGeometry::dayX(int day) const
{
    // A single day sits midway between the left day position and the right margin: (48 + width -
    // 22) / 2.
    if (m_dayCount <= 1)
        return (m_size.width() + 26) / 2;
    return leftDayX + day * daySpacing();
}

double RankHistoryGeometry::rankY(int rank) const
{
    const int shown = std::clamp(rank, 1, m_maxRank);
    // Rank 1 is at y 10 and the worst rank at height - 52. With height 262 and worst rank 101,
    // rank 51 lands at 110. The divisor is at least 1, even when the worst rank is 1.
    return 10 + (shown - 1) * (m_size.height() - 62) / std::max(m_maxRank - 1, 1);
}

std::optional<int> RankHistoryGeometry::dayAt(double x) const
{
    if (m_dayCount == 0 || !std::isfinite(x))
        return std::nullopt;
    if (m_dayCount == 1)
        return 0;
    const double spacing = daySpacing();
    if (!(spacing > 0))
        return std::nullopt;
    // Picks the nearest day: at a spacing of 10, x 74 is 2.6 steps in and gives day 3. Positions
    // in the margins clamp to the first or last day, and clamping before the cast keeps it in
    // range.
    const double steps = std::round((x - leftDayX) / spacing);
    return static_cast<int>(std::clamp(steps, 0.0, double(m_dayCount - 1)));
}

std::optional<int> RankHistoryGeometry::dayLabelStep() const
{
    if (m_dayCount == 0)
        return std::nullopt;
    if (m_dayCount == 1)
        return 1;
    if (!(daySpacing() > 0))
        return std::nullopt;
    // Positive here, because a positive day spacing means a width above 70. For width 370 and 31
    // days it is about 10.5, so every 4th day gets a label.
    const double labelSpacing = (m_size.width() - 54) / (m_dayCount - 1);
    return std::max(1, static_cast<int>(std::ceil(labelRoom / labelSpacing)));
}

QList<int> RankHistoryGeometry::labelledDays() const
{
    QList<int> days;
    if (const std::optional<int> step = dayLabelStep())
        for (int day = m_dayCount - 1; day >= 0; day -= *step)
            days.append(day);
    return days;
}

QList<int> RankHistoryGeometry::gridRanks() const
{
    QList<int> ranks;
    // The strict comparison avoids a duplicate of the worst rank: 50 gives 1, 10, 25, 50.
    for (const int rank : {1, 10, 25, 50, 100})
        if (rank < m_maxRank)
            ranks.append(rank);
    ranks.append(m_maxRank);
    return ranks;
}

std::optional<int> RankHistoryGeometry::seriesAt(const QList<RankHistorySeries> &series, const QPointF &position) const
{
    const std::optional<int> day = dayAt(position.x());
    if (!day || !std::isfinite(position.y()))
        return std::nullopt;
    double best = hitReach;
    std::optional<int> hit;
    for (int i = 0; i < series.size(); ++i) {
        if (!series[i].hasReading(*day))
            continue;
        // Only the vertical distance at the nearest day's reading counts, not the distance to the
        // slanted line between days.
        const double distance = std::abs(readingY(series[i].rankOn(*day)) - position.y());
        if (distance <= best) {
            best = distance;
            hit = i;
        }
    }
    return hit;
}

} // namespace quorvel
