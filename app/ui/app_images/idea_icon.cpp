/*
 * Paints the lightbulb tile of an idea, either into a given box or as a widget of its own.
 * IdeaIcon hands its whole area to paintIdeaIcon, so both ways give the same picture.
 */
#include "app/ui/app_images/idea_icon.h"

#include "app/ui/core/app_icons.h"
#include "app/ui/core/theme_scope.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel::app_images {

void paintIdeaIcon(QPainter &painter, const QRectF &box, const QWidget *themed)
{
    const Palette &palette = paletteOf(themed);
    const double side = std::min(box.width(), box.height());
    // A box that is not square gets a square of its shorter side at its top left corner.
    const QRectF square(box.topLeft(), QSizeF(side, side));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath corners;
    corners.addRoundedRect(square, side * IdeaIcon::cornerShare, side * IdeaIcon::cornerShare);
    painter.fillPath(corners, palette.colour(PaletteRole::fill));
    const double glyph = side * IdeaIcon::glyphShare;
    // For a side of 40 the glyph is 22 across and starts 9 in from each edge.
    const QRectF glyphBox(square.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph));
    painter.setClipPath(corners, Qt::IntersectClip);
    paintIcon(painter, quorvel::AppIcon::lightBulb, glyphBox, palette.colour(PaletteRole::textSecondary));
    painter.restore();
}

IdeaIcon::IdeaIcon(int side, QWidget *parent) : QWidget(parent), m_side(side)
{
    setFixedSize(side, side);
}

void IdeaIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintIdeaIcon(painter, QRectF(rect()), this);
}

} // namespace quorvel::app_images
