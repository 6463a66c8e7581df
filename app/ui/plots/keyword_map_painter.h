#pragma once

// Draws a laid-out keyword map: the shaded target zone, grid and axis texts, the dashed
// reference lines, the zero strip, links and trails, the bubbles with their rank rings
// and counts, the reference and point labels, and the hovered bubble's tooltip.

#include "app/ui/core/palette.h"
#include "app/ui/plots/keyword_map_layout.h"

#include <optional>

class QPainter;

namespace quorvel {

struct KeywordMapPainter
{
    const MapLayout *layout = nullptr;
    const KeywordMapPlot *plot = nullptr;
    std::optional<int> hoveredCluster;
    Palette palette = Palette::darkPlain();

    void paint(QPainter &painter) const;

    // The hovered bubble's tooltip: one point's own, or a group's rows (8, compact 4) and
    // a muted "+n" for the rest.
    std::optional<ChartTooltip> tooltip() const;
    // The label the hovered bubble gets when the layout gave it none.
    std::optional<MapLabel> hoverLabel() const;
    // The points whose trails are drawn: the selected ones and the hovered bubble's.
    QList<int> trailedPoints() const;
    // A trail's corners: the kept earlier readings, then the bubble's centre.
    QList<QPointF> trailOf(int point) const;

private:
    bool isHovered(int cluster) const { return hoveredCluster && *hoveredCluster == cluster; }
    void paintZone(QPainter &painter) const;
    void paintGrid(QPainter &painter) const;
    void paintReferenceLines(QPainter &painter) const;
    void paintZeroStrip(QPainter &painter) const;
    void paintLinks(QPainter &painter) const;
    void paintTrails(QPainter &painter) const;
    void paintBubble(QPainter &painter, int cluster) const;
    void paintOwnReach(QPainter &painter) const;
    void paintLabels(QPainter &painter) const;
};

// A map label over a halo of the surface colour, its secondary text in the secondary colour.
void paintMapLabel(QPainter &painter, QPointF topLeft, const QString &text, const QColor &colour, double fontSize,
                   int weight, const QString &secondaryText, std::optional<double> maxWidth, const Palette &palette);

} // namespace quorvel
