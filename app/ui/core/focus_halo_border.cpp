/*
 * Draws a text field's outline and the translucent ring around it. The ring is stroked first, then
 * paintOutline gets the same rectangle and strokes inside its edge, so the two bands meet at the
 * edge. Both steps save and restore the painter, so the gap's clip never reaches later drawing.
 */
#include "app/ui/core/focus_halo_border.h"

#include "app/ui/core/surface_shape.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvel {

FocusHaloBorder::FocusHaloBorder(BorderSide side, double cornerRadius, double gapPadding, double haloWidth)
    : m_side(side)
    , m_cornerRadius(cornerRadius)
    , m_gapPadding(gapPadding)
    , m_haloWidth(haloWidth)
{}

QRgb FocusHaloBorder::haloColour() const
{
    // Scales the side's own alpha, so a fading outline fades its halo too: alpha 200 gives 60.
    const int alpha = int(std::lround(qAlpha(m_side.colour) * 0.3));
    return qRgba(qRed(m_side.colour), qGreen(m_side.colour), qBlue(m_side.colour), alpha);
}

FocusHaloBorder FocusHaloBorder::copyWithSide(const BorderSide &side) const
{
    return FocusHaloBorder(side, m_cornerRadius, 4, 3);
}

void paintOutline(QPainter &painter, const QRectF &rect, const BorderSide &side, double cornerRadius,
                  std::optional<double> gapStart, double gapExtent, double gapPercentage, double gapPadding)
{
    if (!side.solid || side.width <= 0 || qAlpha(side.colour) == 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double open = gapExtent * std::clamp(gapPercentage, 0.0, 1.0);
    if (gapStart && open > 0) {
        QPainterPath keep;
        keep.addRect(rect.adjusted(-1, -1, 1, 1));
        QPainterPath gap;
        // With a start of 12, extent 40, half open and padding 4, the hole runs from x 8 to 36. It
        // reaches down only by the side's width, so the other edges stay whole.
        gap.addRect(QRectF(*gapStart - gapPadding, rect.top() - 1, open + 2 * gapPadding, side.width + 1));
        painter.setClipPath(keep.subtracted(gap), Qt::IntersectClip);
    }
    // Drawn inside the edge: the stroke's middle lies half its width in.
    const QPainterPath outline = SurfaceShape::rounded(cornerRadius).path(rect, -side.width / 2);
    painter.strokePath(outline, QPen(QColor::fromRgba(side.colour), side.width));
    painter.restore();
}

void FocusHaloBorder::paint(QPainter &painter, const QRectF &rect, std::optional<double> gapStart, double gapExtent,
                            double gapPercentage) const
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The path lies half the halo's width outside: a width of 3 puts its middle 1.5 out and fills
    // the band from 0 to 3.
    const QPainterPath ring = SurfaceShape::rounded(m_cornerRadius).path(rect, m_haloWidth / 2);
    painter.strokePath(ring, QPen(QColor::fromRgba(haloColour()), m_haloWidth));
    painter.restore();
    paintOutline(painter, rect, m_side, m_cornerRadius, gapStart, gapExtent, gapPercentage, m_gapPadding);
}

} // namespace quorvel
