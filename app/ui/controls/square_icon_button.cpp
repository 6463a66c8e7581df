/*
 * Paints a single icon over the hover layers, with the icon and corners sized from the given side.
 * The widget's size is fixed at construction, so later changes affect only the colours and layers
 * drawn.
 */
#include "app/ui/controls/square_icon_button.h"

#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/hover_hint.h"

#include <QPainter>

#include <cmath>

namespace quorvel {

SquareIconButton::SquareIconButton(AppIcon icon, QString hint, std::function<void()> action, double side,
                                   std::optional<QColor> colour, QWidget *parent)
    : PressableControl(std::move(action), parent)
    , m_icon(icon)
    , m_side(side)
    , m_colour(std::move(colour))
{
    setAccessibleName(hint);
    if (!hint.isEmpty())
        m_hint = new HoverHint(this, hint);
    setFixedSize(sizeHint());
}

QColor SquareIconButton::iconColour() const
{
    // A given colour wins in every state, so such a button does not turn muted when disabled.
    if (m_colour)
        return *m_colour;
    return hasAction() && isEnabled() ? paletteTextSecondary(this) : paletteMuted(this);
}

QRectF SquareIconButton::iconRect() const
{
    const double icon = 0.52 * m_side;
    const QPointF centre = boxRect().center();
    return QRectF(centre.x() - icon / 2, centre.y() - icon / 2, icon, icon);
}

// A fractional side is rounded up: 27.5 gives 28 + 6 = 34. The icon still takes its size from
// 27.5, which makes it 14.3.
QSize SquareIconButton::sizeHint() const
{
    const int side = int(std::ceil(m_side)) + 2 * haloMargin;
    return QSize(side, side);
}

void SquareIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintHoverLayers(painter, boxShape().path(boxRect()));
    paintIcon(painter, m_icon, iconRect(), iconColour());
    paintFocusHalo(painter);
}

} // namespace quorvel
