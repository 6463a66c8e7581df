/*
 * Draws a three-state check box from one optional bool: a filled box with a tick or a dash, or an
 * empty outline. Only setValue() changes the value after construction, so the owner has to call it
 * after a click for the box to look different.
 */
#include "app/ui/keywords/pick_box.h"

#include "app/ui/core/theme_scope.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel {

PickBox::PickBox(std::optional<bool> value, std::function<void()> onTap, QWidget *parent)
    : TapTarget(QSize(side, side), std::move(onTap), parent)
    , m_value(value)
{}

void PickBox::setValue(std::optional<bool> value)
{
    if (m_value == value)
        return;
    m_value = value;
    update();
}

// The centre is taken in floating point: in the 28 px target it is 14, so the 15 px box runs from
// 6.5 to 21.5.
QRectF PickBox::checkRect() const
{
    const QPointF centre = QRectF(rect()).center();
    return QRectF(centre.x() - boxSide / 2, centre.y() - boxSide / 2, boxSide, boxSide);
}

void PickBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isHovered() && hasAction())
        painter.fillPath(
            [this] {
                QPainterPath circle;
                circle.addEllipse(QRectF(rect()));
                return circle;
            }(),
            paletteHover(this));

    const QRectF box = checkRect();
    // Comparing with a present false makes the mixed state, which holds no value, count as marked.
    const bool marked = m_value != std::optional<bool>(false);
    const QColor ink = hasAction() ? paletteText(this) : paletteMuted(this);
    if (marked) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawRoundedRect(box, 3, 3);
        QPen mark(paletteBackground(this), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(mark);
        painter.setBrush(Qt::NoBrush);
        const double s = box.width();
        // Tests whether a value is present, not whether it is true; false was already ruled out,
        // so a present value means ticked.
        if (m_value) {
            QPainterPath tick;
            // The points are fractions of the side: at 15 px the tick runs from (3.6, 7.8) through
            // (6.3, 10.5) to (11.4, 4.8).
            tick.moveTo(box.left() + s * 0.24, box.top() + s * 0.52);
            tick.lineTo(box.left() + s * 0.42, box.top() + s * 0.70);
            tick.lineTo(box.left() + s * 0.76, box.top() + s * 0.32);
            painter.drawPath(tick);
        } else {
            painter.drawLine(QPointF(box.left() + s * 0.26, box.center().y()),
                             QPointF(box.right() - s * 0.26, box.center().y()));
        }
    } else {
        painter.setPen(QPen(hasAction() ? paletteStrongBorder(this) : paletteMuted(this), 1.5));
        painter.setBrush(Qt::NoBrush);
        // Half the 1.5 px pen is taken off on each side, so the outline covers the same square as
        // the filled box.
        painter.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
    }
}

} // namespace quorvel
