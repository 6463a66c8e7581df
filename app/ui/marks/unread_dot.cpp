/*
 * Paints the unseen-answer dot in its own paintEvent, with colours taken from the palette at each
 * paint; the constructor fixes the size, and mouse events pass through to whatever lies below.
 */
#include "app/ui/marks/unread_dot.h"

#include "app/ui/core/theme_scope.h"

#include <QPainter>

namespace quorvel {

UnreadDot::UnreadDot(bool ringed, QWidget *parent) : QWidget(parent), m_ringed(ringed)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const int side = ringed ? ringedSide : plainSide;
    setFixedSize(side, side);
}

void UnreadDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The ring is what stays visible of the larger circle: 12 wide, with the 8 wide dot painted
    // over it from 2, leaving 2 on each side.
    if (m_ringed) {
        painter.setBrush(paletteBackground(this));
        painter.drawEllipse(QRectF(rect()));
        painter.setBrush(paletteText(this));
        painter.drawEllipse(QRectF(ringWidth, ringWidth, ringedDot, ringedDot));
    } else {
        painter.setBrush(paletteText(this));
        painter.drawEllipse(QRectF(rect()));
    }
}

} // namespace quorvel
