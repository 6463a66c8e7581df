/*
 * Measures a tooltip's texts, sizes a box around them, places that box beside the anchor and
 * paints it. Asking for the box and painting it both go through the same measuring and placing
 * steps, so for equal input the two give the same rectangle. Nothing is kept between calls; the
 * texts are laid out anew each time.
 */
#include "app/ui/plots/chart_tooltip.h"

#include "app/ui/plots/plot_label.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quorvel {

namespace {

constexpr double rowHeight = 17;

// The names and values run parallel to the tooltip's rows: painting reads entry i of both for row
// i.
struct TooltipLayout
{
    PlotLabel title;
    QList<PlotLabel> names;
    QList<PlotLabel> values;
    double markerColumn = 0;
    QSizeF box;
};

QColor role(const ChartTooltip &t, PaletteRole r)
{
    return t.palette.colour(r);
}

TooltipLayout layOut(const ChartTooltip &t)
{
    TooltipLayout layout{layoutPlotLabel(t.title, role(t, PaletteRole::textSecondary), 11, 600), {}, {}, 0, {}};
    double widestName = 0, widestValue = 0;
    for (const TooltipRow &row : t.rows) {
        const QColor text = row.muted ? role(t, PaletteRole::muted) : role(t, PaletteRole::text);
        layout.names.append(layoutPlotLabel(row.name, text, 11.5, 500, 190));
        // Value and suffix are runs of one label, so they are measured together and align right as
        // one piece. The row's text colour, muted or not, is only the fallback for a value without
        // its own.
        QList<PlotLabel::Run> runs{{row.value, row.valueColour.value_or(text), 600}};
        if (!row.suffix.isEmpty())
            runs.append(
                {QStringLiteral("  ") + row.suffix, row.suffixColour.value_or(role(t, PaletteRole::muted)), 600});
        layout.values.append(PlotLabel(runs, 11.5, std::nullopt, std::nullopt));
        widestName = std::max(widestName, layout.names.last().width());
        widestValue = std::max(widestValue, layout.values.last().width());
    }
    // The column holds the marker and its gap: a dot is 7 wide plus 5, a square 8 plus 6. These
    // match the sizes drawn when painting.
    layout.markerColumn = t.marker == TooltipMarker::dot ? 12 : t.marker == TooltipMarker::square ? 14 : 0;
    // The 20 is 10 of padding on each side, and 14 is the least gap between name and value. With
    // dots, a name of 60 and a value of 30 need 60 + 12 + 14 + 30 = 116, so the box is 136 wide
    // unless the title is wider than 116.
    const double width = std::max(layout.title.width(), widestName + layout.markerColumn + 14 + widestValue) + 20;
    // The 6 is the gap under the title; a title 14 high with three rows gives 14 + 20 + 6 + 51 =
    // 91.
    const double height = layout.title.height() + 20 + 6 + rowHeight * t.rows.size();
    layout.box = QSizeF(width, height);
    return layout;
}

QRectF place(const QSizeF &box, const QSizeF &plot, double anchorLeftX, double anchorY, double anchorRightX)
{
    // Tries the right side first. In a plot 300 wide with anchors at 200 and 210, a box of 120
    // would end at 340, so it flips to 200 - 10 - 120 = 70.
    double left = anchorRightX + 10;
    if (left + box.width() > plot.width())
        left = anchorLeftX - 10 - box.width();
    // A box wider than the plot makes the upper bound negative; raising it to 0 keeps the range
    // valid for clamp and pins the box to the left edge. The top works alike.
    left = std::clamp(left, 0.0, std::max(plot.width() - box.width(), 0.0));
    const double top = std::clamp(anchorY - box.height() / 2, 0.0, std::max(plot.height() - box.height(), 0.0));
    return QRectF(QPointF(left, top), box);
}

} // namespace

QRectF chartTooltipBox(const ChartTooltip &tooltip, const QSizeF &plotSize, double anchorLeftX, double anchorY,
                       double anchorRightX)
{
    return place(layOut(tooltip).box, plotSize, anchorLeftX, anchorY, anchorRightX);
}

QRectF paintChartTooltip(const ChartTooltip &t, QPainter &painter, const QSizeF &plotSize, double anchorLeftX,
                         double anchorY, double anchorRightX)
{
    const TooltipLayout layout = layOut(t);
    const QRectF box = place(layout.box, plotSize, anchorLeftX, anchorY, anchorRightX);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(box, 6, 6);
    // The faint fill laid over the surface, so the box is opaque on an opaque surface.
    painter.fillPath(frame, role(t, PaletteRole::surface));
    painter.fillPath(frame, role(t, PaletteRole::faintFill));
    painter.strokePath(frame, QPen(role(t, PaletteRole::border), 1));

    layout.title.paint(painter, box.topLeft() + QPointF(10, 10));
    const double x0 = box.left() + 10;
    // Uses the same padding and gap as the height in layOut; changing one alone pushes the rows
    // out of the box.
    double rowTop = box.top() + 10 + layout.title.height() + 6;
    for (int i = 0; i < t.rows.size(); ++i, rowTop += rowHeight) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(t.rows[i].markerColour);
        // Both marker kinds are centred 8.5 below the row's top, half of the 17 row height.
        if (t.marker == TooltipMarker::dot)
            painter.drawEllipse(QPointF(x0 + 3.5, rowTop + 8.5), 3.5, 3.5);
        else if (t.marker == TooltipMarker::square)
            painter.drawRoundedRect(QRectF(QPointF(x0, rowTop + 4.5), QPointF(x0 + 8, rowTop + 12.5)), 2.5, 2.5);
        const PlotLabel &name = layout.names[i];
        const PlotLabel &value = layout.values[i];
        name.paint(painter, QPointF(x0 + layout.markerColumn, rowTop + (rowHeight - name.height()) / 2));
        value.paint(painter, QPointF(box.right() - 10 - value.width(), rowTop + (rowHeight - value.height()) / 2));
    }
    painter.restore();
    return box;
}

} // namespace quorvel
