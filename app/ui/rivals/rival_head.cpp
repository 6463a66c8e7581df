/*
 * Paints an app's icon in a fixed square, with an optional ring and sort arrow, either as the
 * RivalHead widget or straight into a table's own painting. Both ways run through paintRivalHead
 * and rivalHeadSquare, so they give the same geometry. The widget adds the state to paint and
 * repaints when its icon becomes ready or its order changes.
 */
#include "app/ui/rivals/rival_head.h"

#include "app/ui/app_images/app_icon.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/theme_scope.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {

constexpr double cornerRadius = 7.84;
constexpr int arrowSide = 12;

} // namespace

QRect rivalHeadSquare(const QRect &box)
{
    // QRect::center() rounds down for even sizes, and the 1 makes up for it. In a box of 62 by 46
    // the centre is (30, 22), so the square starts at (17, 9) and leaves 17 pixels on both sides
    // and 9 above and below.
    return QRect(box.center().x() - RivalHead::square / 2 + 1, box.center().y() - RivalHead::square / 2 + 1,
                 RivalHead::square, RivalHead::square);
}

void paintRivalHead(QPainter &painter, const QRect &box, const AppCard &card, bool ringed,
                    std::optional<bool> ascending, const QWidget *themed)
{
    // The painter may belong to a table in the middle of its own painting, so its pen, brush and
    // hints are put back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect square = rivalHeadSquare(box);
    const QRectF icon(square.center().x() - RivalHead::iconSide / 2.0 + 0.5,
                      square.center().y() - RivalHead::iconSide / 2.0 + 0.5, RivalHead::iconSide, RivalHead::iconSide);
    std::optional<QImage> image;
    if (card.iconUrl && !card.iconUrl->isEmpty())
        image = app_images::AppIconStore::instance().iconFor(QUrl(*card.iconUrl));
    app_images::paintAppIcon(painter, icon, image, themed);
    if (ringed) {
        QPainterPath ring;
        // The ring's pen is 2 wide and centred on the path, so an inset of 1 keeps the stroke
        // inside the square.
        ring.addRoundedRect(QRectF(square).adjusted(1, 1, -1, -1), cornerRadius, cornerRadius);
        painter.setPen(QPen(paletteScoreHigh(themed), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(ring);
    }
    if (ascending) {
        // QRect::right() is the last pixel inside the square, hence the 1 to start the arrow just
        // outside it.
        const QRectF arrow(square.right() + 1, square.center().y() - arrowSide / 2.0, arrowSide, arrowSide);
        paintIcon(painter, *ascending ? AppIcon::sortUp : AppIcon::sortDown, arrow, paletteText(themed));
    }
    painter.restore();
}

RivalHead::RivalHead(const AppCard &card, bool ringed, QWidget *parent)
    : QWidget(parent)
    , m_card(card)
    , m_ringed(ringed)
{
    setObjectName(QStringLiteral("rivalHead"));
    // The icon is asked for while painting and may arrive later. The store announces every icon,
    // so the address is compared to repaint just the heads that show it.
    const QUrl address(card.iconUrl.value_or(QString()));
    connect(&app_images::AppIconStore::instance(), &app_images::AppIconStore::iconReady, this,
            [this, address](const QUrl &ready) {
                if (ready == address)
                    update();
            });
}

void RivalHead::setOrder(std::optional<bool> ascending)
{
    if (ascending == m_order)
        return;
    m_order = ascending;
    update();
}

QRect RivalHead::squareRect() const
{
    return rivalHeadSquare(rect());
}

QSize RivalHead::sizeHint() const
{
    return QSize(62, 46);
}

void RivalHead::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintRivalHead(painter, rect(), m_card, m_ringed, m_order, this);
}

} // namespace quorvel
