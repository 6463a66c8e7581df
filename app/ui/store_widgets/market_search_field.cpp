/*
 * Draws a search icon over a text field and keeps the typed text clear of it, with the margin and
 * the icon's rectangle resting on the same constants.
 */
#include "app/ui/store_widgets/market_search_field.h"

#include "app/ui/core/app_icons.h"
#include "app/ui/core/theme_scope.h"

#include <QPainter>

namespace quorvel {

namespace {
constexpr double iconSide = 18;
constexpr double iconInset = 10;
constexpr double textGap = 8;
} // namespace

MarketSearchField::MarketSearchField(const QString &hint, QWidget *parent) : TextField(parent)
{
    setObjectName(QStringLiteral("marketSearch"));
    setPlaceholderText(hint);
    // 10 + 18 + 8 = 36 px less haloRoom, so a change to the icon's side or inset moves the text
    // along.
    setTextMargins(int(iconInset + iconSide + textGap) - haloRoom, 0, 0, 0);
}

QRectF MarketSearchField::iconRect() const
{
    const QRectF box = boxRect();
    return QRectF(box.left() + iconInset, box.center().y() - iconSide / 2, iconSide, iconSide);
}

void MarketSearchField::paintEvent(QPaintEvent *event)
{
    TextField::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintIcon(painter, AppIcon::search, iconRect(), paletteTextSecondary(this));
}

} // namespace quorvel
