/*
 * Paints the box and outline of a line edit and leaves the text and cursor to QLineEdit. The
 * setters store a flag and ask for a repaint; paintEvent then works out fill, radius and border
 * from the flags, the focus and the theme. A focused field gets the halo border, any other the
 * plain outline of restingSide.
 */
#include "app/ui/glass/text_field.h"

#include "app/ui/core/paint_basics.h"
#include "app/ui/core/surface_shape.h"
#include "app/ui/core/theme_scope.h"

#include <QEvent>
#include <QPainter>

namespace quorvel {

TextField::TextField(QWidget *parent) : QLineEdit(parent)
{
    setFrame(false);
    // The text starts 11 pixels in: 3 of halo room, then 8 inside the painted box.
    setTextMargins(haloRoom + 8, haloRoom, haloRoom + 8, haloRoom);
    // With the halo room above and below this makes 38, so the box itself is at least 32 high.
    setMinimumHeight(32 + 2 * haloRoom);
    takeColours();
}

void TextField::setError(bool error)
{
    if (error == m_error)
        return;
    m_error = error;
    update();
}

void TextField::setPill(bool pill)
{
    m_pill = pill;
    update();
}

void TextField::setFilled(bool filled)
{
    m_filled = filled;
    update();
}

void TextField::setRestingOutlineHidden(bool hidden)
{
    m_restingHidden = hidden;
    update();
}

QRectF TextField::boxRect() const
{
    return QRectF(rect()).adjusted(haloRoom, haloRoom, -haloRoom, -haloRoom);
}

std::optional<FocusHaloBorder> TextField::focusedBorder() const
{
    if (!hasFocus())
        return std::nullopt;
    const FocusHaloBorder focused({paletteStrongBorder(this).rgba(), 1, true}, cornerRadius());
    if (m_error)
        return focused.copyWithSide({paletteScoreLow(this).rgba(), 1, true});
    return focused;
}

BorderSide TextField::restingSide() const
{
    if (m_error)
        return {paletteScoreLow(this).rgba(), 1, true};
    // A missing look ends like a hidden outline, in colour 0, whose alpha is zero.
    const GlassLook *look = themeLookOf(this);
    if (m_restingHidden || !look)
        return {0, 1, true};
    return {look->glassBorder, 1, true};
}

void TextField::takeColours()
{
    // Our fill and outline are painted beneath; the stock panel stays see-through. The text
    // colours come with the theme's palette from the window.
    QPalette p;
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
}

void TextField::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before the base class paints, as Qt allows one active
        // painter on a widget at a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = boxRect();
        if (m_filled)
            fillPathOnPaintingThread(painter, SurfaceShape::rounded(cornerRadius()).path(box), paletteFill(this));
        if (const std::optional<FocusHaloBorder> border = focusedBorder())
            border->paint(painter, box);
        else
            paintOutline(painter, box, restingSide(), cornerRadius());
    }
    QLineEdit::paintEvent(event);
}

void TextField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    update();
}

void TextField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    update();
}

} // namespace quorvel
