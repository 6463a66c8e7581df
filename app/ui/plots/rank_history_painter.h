#pragma once

// Draws the rank history: the rank grid, the lane of days without a rank, the day labels,
// the day marker under the pointer, one line per series (the highlighted one last, on
// top and thicker, the others faded) and the tooltip of the hovered day.

#include "app/ui/core/palette.h"
#include "app/ui/plots/chart_tooltip.h"
#include "app/ui/plots/rank_history_geometry.h"

#include <QPointF>
#include <QStringList>

#include <optional>

class QPainter;

namespace quorvel {

// The lines of an axis label in the room left of the plot: the text on one line when it
// fits, else broken at a space into two (the narrowest pair).
QStringList rankAxisLines(const QString &text, double room);

struct RankHistoryPainter
{
    RankHistoryGeometry geometry;
    QStringList dayLabels;
    QStringList dayTitles;
    QList<RankHistorySeries> series;
    QString unrankedText;
    std::optional<QPointF> pointer;
    std::optional<int> highlightedSeries;
    Palette palette = Palette::darkPlain();

    void paint(QPainter &painter) const;

    // The day under the pointer, if any.
    std::optional<int> hoveredDay() const;
    // The series in drawing order: the highlighted one moved to the end.
    QList<int> drawingOrder() const;
    // The tooltip of a day: every series with a reading that day, best rank first and
    // the unranked after every rank; none when no series has a reading.
    std::optional<ChartTooltip> tooltipFor(int day) const;

private:
    void paintGrid(QPainter &painter) const;
    void paintDayLabels(QPainter &painter) const;
    void paintSeries(QPainter &painter, int index, std::optional<int> hovered) const;
};

} // namespace quorvel
