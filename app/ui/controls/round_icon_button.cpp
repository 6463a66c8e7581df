/*
 * Paints a round button in two layers: this widget draws the accent fill and the focus halo, and a
 * face widget above it draws the hover layers and the icon through paintFace(). The face is needed
 * because a control fill is a child widget and would cover an icon painted by the button itself.
 * Clicks pass through the face to the button, which keeps the hover, pressed and focus state that
 * the face reads as it paints.
 */
#include "app/ui/controls/round_icon_button.h"

#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/control_fill.h"
#include "app/ui/marks/hover_hint.h"

#include <QPainter>

#include <cmath>

namespace quorvel {

// The icon and the hover layer, above the fill; input goes to the button beneath.
class RoundIconFace : public QWidget
{
public:
    explicit RoundIconFace(RoundIconButton *button) : m_button(button)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_button->paintFace(painter, QRectF(rect()));
    }

private:
    RoundIconButton *m_button;
};

// The face is made without a parent. It then goes straight into the button in the accent form, or
// else to the control fill, which leaves m_fill null only for accent buttons.
RoundIconButton::RoundIconButton(AppIcon icon, QString hint, std::function<void()> action, bool accent, QWidget *parent)
    : PressableControl(std::move(action), parent)
    , m_icon(icon)
    , m_accent(accent)
    , m_face(new RoundIconFace(this))
{
    setAccessibleName(hint);
    if (!hint.isEmpty())
        m_hint = new HoverHint(this, hint);
    if (m_accent)
        m_face->setParent(this);
    else
        m_fill = new ControlFill(m_face, SurfaceShape::circle(), false, this);
    setFixedSize(sizeHint());
}

QColor RoundIconButton::iconColour() const
{
    if (m_accent)
        return paletteOnInvertedFill(this);
    if (!hasAction() || !isEnabled())
        return paletteMuted(this);
    return paletteText(this);
}

QRectF RoundIconButton::iconRect() const
{
    const QPointF centre = boxRect().center();
    return QRectF(centre.x() - iconSize / 2, centre.y() - iconSize / 2, iconSize, iconSize);
}

QSize RoundIconButton::sizeHint() const
{
    const int side = int(diameter) + 2 * haloMargin;
    return QSize(side, side);
}

// Only the outer child is placed here: the control fill when there is one, else the face.
void RoundIconButton::resizeEvent(QResizeEvent *event)
{
    (m_fill ? static_cast<QWidget *>(m_fill) : m_face)->setGeometry(boxRect().toRect());
    PressableControl::resizeEvent(event);
}

void RoundIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_accent)
        painter.fillPath(SurfaceShape::circle().path(boxRect()), paletteInvertedFill(this));
    paintFocusHalo(painter);
}

void RoundIconButton::paintFace(QPainter &painter, const QRectF &box) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    paintHoverLayers(painter, SurfaceShape::circle().path(box));
    // iconRect() is in button coordinates, while the face starts at the box corner: the icon's
    // left of 12.72 becomes 9.72 once the margin of 3 is taken off.
    const QRectF icon = iconRect().translated(-boxRect().topLeft());
    paintIcon(painter, m_icon, icon, iconColour());
}

} // namespace quorvel
