#pragma once

// Where the rank history puts its days and ranks in a plot of a given size: days left to
// right after a 48 pixel label column, rank 1 at the top and the worst shown rank 52
// pixels above the bottom, with a lane below it for days read without a rank.

#include "app/ui/plots/rank_history_series.h"

#include <QList>
#include <QPointF>
#include <QSizeF>

#include <optional>

namespace quorvel {

class RankHistoryGeometry
{
public:
    RankHistoryGeometry(const QSizeF &size, int dayCount, int maxRank);

    QSizeF size() const { return m_size; }
    int dayCount() const { return m_dayCount; }
    // Never below 1.
    int maxRank() const { return m_maxRank; }

    double dayX(int day) const;
    // Ranks past the worst shown one sit on its line, ranks below 1 on rank 1's.
    double rankY(int rank) const;
    double unrankedY() const { return m_size.height() - 33; }
    // The y of a series on a day it has a reading: its rank's, or the unranked lane's.
    double readingY(const std::optional<int> &rank) const { return rank ? rankY(*rank) : unrankedY(); }

    // The day under an x: none without days, or when the plot is too narrow to space
    // its days apart.
    std::optional<int> dayAt(double x) const;
    // Every how many days a label fits; none when no day labels can be drawn.
    std::optional<int> dayLabelStep() const;
    // The days that carry a label, newest first: the newest always does.
    QList<int> labelledDays() const;
    // 1, 10, 25, 50, 100 below the worst shown rank, then that rank.
    QList<int> gridRanks() const;

    // The series whose line passes nearest the position on the day under it, within 16
    // pixels; on equal distance the later one.
    std::optional<int> seriesAt(const QList<RankHistorySeries> &series, const QPointF &position) const;

private:
    // The spacing between neighbouring days; only meaningful with two or more days.
    double daySpacing() const;

    QSizeF m_size;
    int m_dayCount;
    int m_maxRank;
};

} // namespace quorvel
