/*
 * Paints the sample apps' icons as a white glyph on a coloured rounded tile, with sizes derived
 * from the tile's side. The same painting function serves pictures that draw a tile directly and
 * the small widget that shows one by itself.
 */
#include "app/ui/onboarding/intro/sample_app_icon.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quorvel {

AppIcon sampleIconGlyph(SampleAppIcon icon)
{
    // There is no default case, so compilers can warn when a new enumerator is not handled here.
    switch (icon) {
    case SampleAppIcon::step:
        return AppIcon::bolt;
    case SampleAppIcon::walk:
        return AppIcon::route;
    case SampleAppIcon::fit:
        return AppIcon::trophy;
    case SampleAppIcon::pace:
        return AppIcon::clock;
    case SampleAppIcon::me:
        return AppIcon::target;
    case SampleAppIcon::water:
        return AppIcon::sparkle;
    case SampleAppIcon::hydrate:
        return AppIcon::plus;
    case SampleAppIcon::sip:
        return AppIcon::check;
    }
    // Reached only by a value outside the cases above, which still gets a glyph.
    return AppIcon::genericApp;
}

QColor sampleIconFill(SampleAppIcon icon)
{
    switch (icon) {
    case SampleAppIcon::step:
        return QColor(0xFF7A45);
    case SampleAppIcon::walk:
        return QColor(0x36B37E);
    case SampleAppIcon::fit:
        return QColor(0x8E6CEF);
    case SampleAppIcon::pace:
        return QColor(0xE5484D);
    case SampleAppIcon::me:
        return QColor(0x2F80ED);
    case SampleAppIcon::water:
        return QColor(0x00A3D9);
    case SampleAppIcon::hydrate:
        return QColor(0x14B8A6);
    case SampleAppIcon::sip:
        return QColor(0xF2A516);
    }
    return Qt::gray;
}

double appIconTileRadius(double side)
{
    // Both proportions scale with the tile: a side of 26 gives a radius of 6.24 and a glyph of
    // 16.12.
    return 0.24 * side;
}

double appIconTileGlyphSide(double side)
{
    return 0.62 * side;
}

void paintAppIconTile(QPainter &painter, SampleAppIcon icon, const QPointF &topLeft, double side)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(sampleIconFill(icon));
    const double radius = appIconTileRadius(side);
    painter.drawRoundedRect(QRectF(topLeft, QSizeF(side, side)), radius, radius);
    const double glyph = appIconTileGlyphSide(side);
    // Half of what the glyph leaves free goes to each side: (26 - 16.12) / 2 = 4.94.
    const QRectF glyphBox(topLeft.x() + (side - glyph) / 2, topLeft.y() + (side - glyph) / 2, glyph, glyph);
    paintIcon(painter, sampleIconGlyph(icon), glyphBox, Qt::white);
    painter.restore();
}

AppIconTile::AppIconTile(SampleAppIcon icon, double side, QWidget *parent) : QWidget(parent), m_icon(icon), m_side(side)
{
    setFixedSize(sizeHint());
}

QSize AppIconTile::sizeHint() const
{
    // Rounded up, because a widget has whole sizes: a side of 25.5 needs 26, or the tile's edge
    // would be cut off.
    const int whole = int(std::ceil(m_side));
    return QSize(whole, whole);
}

void AppIconTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Paints with the exact side, not the rounded one, so any fraction stays free at the right and
    // bottom.
    paintAppIconTile(painter, m_icon, QPointF(0, 0), m_side);
}

} // namespace quorvel
