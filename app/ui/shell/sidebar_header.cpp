#include "app/ui/shell/sidebar_header.h"

#include "app/ui/core/app_fonts.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/surface_panel.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

QFont pixelFont(int pixels, int weight)
{
    QFont font(appFontFamily);
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    return font;
}

} // namespace

SidebarSearchField::SidebarSearchField(QWidget *parent) : TextField(parent)
{
    setObjectName(QStringLiteral("sidebarSearch"));
    setFont(pixelFont(13, 400));
    // The text starts after the icon and stops short of the right edge; it is centred in
    // the field's height, which keeps the content space above and below it.
    setTextMargins(haloRoom + contentLeft + iconSide + iconGap, haloRoom, haloRoom + contentLeft, haloRoom);
    setMinimumHeight(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

int SidebarSearchField::lineHeight() const
{
    return std::max(iconSide, fontMetrics().height());
}

QRectF SidebarSearchField::iconRect() const
{
    const QRectF box = boxRect();
    return QRectF(box.left() + contentLeft, box.center().y() - iconSide / 2.0, iconSide, iconSide);
}

QSize SidebarSearchField::sizeHint() const
{
    const int width =
        2 * haloRoom + contentLeft + iconSide + iconGap + fontMetrics().averageCharWidth() * 12 + contentLeft;
    return {width, 2 * haloRoom + contentTop + lineHeight() + contentTop};
}

QSize SidebarSearchField::minimumSizeHint() const
{
    return {2 * haloRoom + contentLeft + iconSide + iconGap + contentLeft, sizeHint().height()};
}

bool SidebarSearchField::event(QEvent *event)
{
    // Holding text, the field takes Escape before the frame's shortcut sees it.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && !text().isEmpty()) {
            event->accept();
            return true;
        }
    }
    return TextField::event(event);
}

void SidebarSearchField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && !text().isEmpty()) {
        clear();
        event->accept();
        return;
    }
    TextField::keyPressEvent(event);
}

void SidebarSearchField::paintEvent(QPaintEvent *event)
{
    TextField::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // On whole pixels it is drawn once per size and colour and copied: the field repaints
    // whenever anything passes over it.
    const QRectF icon = iconRect();
    const QColor colour = paletteTextSecondary(this);
    if (icon != QRectF(icon.toRect()) || !paintIconFromCache(painter, AppIcon::search, icon, colour))
        paintIcon(painter, AppIcon::search, icon, colour);
}

int panelInsetOf(const QWidget *widget)
{
    for (const QWidget *at = widget ? widget->parentWidget() : nullptr; at; at = at->parentWidget())
        if (qobject_cast<const SurfacePanel *>(at))
            return 8;
    return 0;
}

SidebarHeaderBar::SidebarHeaderBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sidebarHeader"));
    setFixedHeight(stripHeight);
}

void SidebarHeaderBar::showEvent(QShowEvent *event)
{
    setFixedHeight(stripHeight - 2 * panelInsetOf(this));
    QWidget::showEvent(event);
}

SidebarTitle::SidebarTitle(QString text, QWidget *parent) : QWidget(parent), m_text(std::move(text))
{
    setObjectName(QStringLiteral("sidebarTitle"));
    setFont(pixelFont(15, 600));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(m_text);
}

QString SidebarTitle::shownText() const
{
    return QFontMetricsF(font(), this).elidedText(m_text, Qt::ElideRight, width());
}

QSize SidebarTitle::sizeHint() const
{
    // Whole pixels up: the text's advance has a fraction, and a box rounded down from it would
    // cut the name.
    return {int(std::ceil(QFontMetricsF(font(), this).horizontalAdvance(m_text))), fontMetrics().height()};
}

QSize SidebarTitle::minimumSizeHint() const
{
    return {0, fontMetrics().height()};
}

void SidebarTitle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(paletteText(this));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

} // namespace quorvel
