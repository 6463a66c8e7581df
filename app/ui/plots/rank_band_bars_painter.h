#pragma once

// Draws the rank band bars: the count axis, one stacked bar per day with its bands from
// the bottom up under a top-rounded clip, the day labels counted back from the newest,
// and for a hovered day the other bars faded and a tooltip of the day's counts.

#include "app/ui/core/palette.h"
#include "app/ui/plots/chart_tooltip.h"
#include "app/ui/plots/rank_band_geometry.h"

#include <QColor>
#include <QStringList>

#include <optional>

class QPainter;

namespace quorvel {

struct RankBandSegment
{
    int band = 0;
    double top = 0;
    double bottom = 0;
};

struct RankBandBarsPainter
{
    RankBandBarsGeometry geometry;
    QList<RankBandColumn> columns;
    QList<QColor> bandColours;
    QStringList bandLabels;
    QStringList dayLabels;
    QStringList dayTitles;
    std::optional<int> hoveredColumn;
    Palette palette = Palette::darkPlain();

    void paint(QPainter &painter) const;

    // A band colour composited over the surface.
    QColor opaqueBandColour(int band) const;
    // The colour 55 % of the way from the surface to the opaque band colour.
    QColor fadedBandColour(int band) const;
    // The stacked segments of a day's bar, bottom first; empty when no bar is drawn.
    QList<RankBandSegment> segmentsOf(int day) const;
    // The days whose labels are drawn, newest first.
    QList<int> labelledDays() const;
    std::optional<ChartTooltip> tooltip() const;
};

} // namespace quorvel
