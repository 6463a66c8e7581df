#pragma once

// The hover tooltip box four charts draw beside the pointer: a title and rows of a marker,
// a name and a value, right of the anchor or left of it when it does not fit.

#include "app/ui/core/palette.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

namespace quorvel {

struct TooltipRow
{
    QColor markerColour;
    QString name;
    QString value;
    std::optional<QColor> valueColour;
    QString suffix;
    std::optional<QColor> suffixColour;
    bool muted = false;
};

enum class TooltipMarker { dot, square, none };

struct ChartTooltip
{
    QString title;
    QList<TooltipRow> rows;
    TooltipMarker marker = TooltipMarker::dot;
    Palette palette = Palette::darkPlain();
};

// The box the tooltip takes in a plot of that size beside the anchor.
QRectF chartTooltipBox(const ChartTooltip &tooltip, const QSizeF &plotSize, double anchorLeftX, double anchorY,
                       double anchorRightX);
// Draws the tooltip and gives its box.
QRectF paintChartTooltip(const ChartTooltip &tooltip, QPainter &painter, const QSizeF &plotSize, double anchorLeftX,
                         double anchorY, double anchorRightX);

} // namespace quorvel
