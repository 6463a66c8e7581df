/*
 * Paints one icon in a fixed square, looking up its role's colour at each paint, and lets mouse
 * events through to the widget beneath.
 */
#include "app/ui/drafts/draft_glyph.h"

#include "app/ui/core/theme_scope.h"

#include <QPainter>

namespace quorvel {

DraftGlyph::DraftGlyph(AppIcon icon, int side, PaletteRole role, QWidget *parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_role(role)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DraftGlyph::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintIcon(painter, m_icon, QRectF(rect()), paletteOf(this).colour(m_role));
}

} // namespace quorvel
