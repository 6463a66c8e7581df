#pragma once

// The grid table's hover layer: fills the body row under the pointer with the hover
// colour, following the pointer and the vertical scroll without rebuilding the table.
// Nothing over the header, past the last row, over a section row, or while the table's
// scroll is not attached. Kept in the header: it is a few lines the table inlines.

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <optional>

namespace quorvel {

struct HoverRowPainter
{
    static constexpr double headerRowHeight = 40;
    static constexpr double rowHeight = 46;
    static constexpr double sectionRowHeight = 34;

    std::optional<QPointF> pointerPosition;
    std::optional<double> verticalScroll; // nothing while not attached
    int rowCount = 0;
    std::function<bool(int row)> isSectionRow;
    QColor colour;

    // The rectangle filled in an area of the size, before the clip to the body.
    std::optional<QRectF> hoverRect(const QSizeF &size) const
    {
        if (!pointerPosition || !verticalScroll || pointerPosition->y() < headerRowHeight)
            return std::nullopt;
        const double body = pointerPosition->y() - headerRowHeight + *verticalScroll;
        double top = 0;
        for (int row = 0; row < rowCount; ++row) {
            const bool section = isSectionRow && isSectionRow(row);
            const double height = section ? sectionRowHeight : rowHeight;
            if (body >= top + height) {
                top += height;
                continue;
            }
            if (section)
                return std::nullopt;
            const double y = top + headerRowHeight - *verticalScroll;
            return QRectF(0, y, size.width(), rowHeight);
        }
        return std::nullopt;
    }

    void paint(QPainter &painter, const QSizeF &size) const
    {
        const std::optional<QRectF> rect = hoverRect(size);
        if (!rect)
            return;
        painter.save();
        painter.setClipRect(QRectF(0, headerRowHeight, size.width(), size.height() - headerRowHeight),
                            Qt::IntersectClip);
        painter.fillRect(*rect, colour);
        painter.restore();
    }
};

} // namespace quorvel
