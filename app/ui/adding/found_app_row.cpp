/*
 * Paints one found app as a rounded, pressable box: the icon at the left, two elided text lines
 * beside it and, for a tracked app, a badge at the right. The constructor prepares the subline,
 * the badge text and the icon, and paintEvent only lays them out and draws them. iconRect and
 * badgeRect derive from boxRect, so painting and callers asking for positions get the same
 * geometry. The icon is taken again when the shared icon store announces its address.
 */
#include "app/ui/adding/found_app_row.h"

#include "app/texts/translations.h"
#include "app/ui/app_images/app_icon.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/count_texts.h"
#include "app/ui/core/store_labels.h"
#include "app/ui/core/surface_shape.h"
#include "app/ui/core/theme_scope.h"

#include <QFontMetricsF>
#include <cmath>
#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {

// The box's padding: left, top, right, bottom.
constexpr double padLeft = 10;
constexpr double padTop = 8;
constexpr double padRight = 12;
constexpr double padBottom = 8;
constexpr double iconGap = 12;
constexpr double lineGap = 2;
constexpr double badgeGap = 10;
constexpr double badgePadX = 8;
constexpr double badgeHeight = 20;

const LogicalFont &nameFont()
{
    static const LogicalFont font(14, 600);
    return font;
}

const LogicalFont &sublineFont()
{
    static const LogicalFont font(12, 400);
    return font;
}

const LogicalFont &badgeFont()
{
    static const LogicalFont font(11, 500);
    return font;
}

// Cuts the text with an ellipsis at the given width. The metrics belong to font.font() before
// scaling, so the width is divided by the scale first: at a scale of 0.5, a width of 100 leaves
// room for 200 units of text.
void drawElided(QPainter &painter, const LogicalFont &font, const QString &text, QPointF baseline, double width)
{
    painter.save();
    painter.setFont(font.font());
    const QFontMetricsF metrics(font.font());
    const QString shown = metrics.elidedText(text, Qt::ElideRight, width / font.scale());
    font.drawText(painter, baseline, shown);
    painter.restore();
}

} // namespace

QString foundAppSubline(const AppCard &card, EStore store, const texts::Translations &texts)
{
    // Blank parts are left out so that no stray separator appears: a developer and a size without
    // a genre are joined by one dot, and with nothing known the result is empty.
    QStringList parts;
    if (!card.developer.trimmed().isEmpty())
        parts.append(card.developer.trimmed());
    if (card.genre && !card.genre->trimmed().isEmpty())
        parts.append(ruStoreCategoryLabel(store, card.genre->trimmed(), texts));
    const QString size = appSizeText(card, texts);
    if (!size.isEmpty())
        parts.append(size);
    return parts.join(QStringLiteral(" · "));
}

FoundAppRow::FoundAppRow(AppCard card, EStore store, bool tracked, std::function<void()> pick,
                         const texts::Translations &texts, QWidget *parent)
    : PressableControl(std::move(pick), parent)
    , m_card(std::move(card))
    , m_tracked(tracked)
{
    setObjectName(QStringLiteral("foundApp ") + m_card.id);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    m_subline = foundAppSubline(m_card, store, texts);
    // An empty badge text is the sign for no badge; badgeRect and paintEvent go by it.
    if (m_tracked)
        m_badge = texts.apps().added();
    setAccessibleName(m_card.name);
    setFixedHeight(sizeHint().height());
    takeIcon();
    connect(&app_images::AppIconStore::instance(), &app_images::AppIconStore::iconReady, this,
            [this](const QUrl &ready) {
                // The store is shared and can announce other rows' addresses, so only a match with
                // this row's own address takes the icon again.
                if (!m_iconAddress.isEmpty() && ready == m_iconAddress) {
                    takeIcon();
                    update();
                }
            });
}

void FoundAppRow::takeIcon()
{
    m_iconAddress = m_card.iconUrl ? QUrl(*m_card.iconUrl) : QUrl();
    m_icon.reset();
    if (!m_iconAddress.isEmpty())
        m_icon = app_images::AppIconStore::instance().iconFor(m_iconAddress);
}

QSize FoundAppRow::sizeHint() const
{
    // 8 + 40 + 8 gives a box 56 high; the halo margin is added above and below it so that the
    // focus halo has room.
    const int inner = int(std::ceil(padTop + iconSide + padBottom));
    return QSize(400, inner + 2 * haloMargin);
}

QRectF FoundAppRow::iconRect() const
{
    const QRectF box = boxRect();
    return QRectF(box.left() + padLeft, box.top() + padTop, iconSide, iconSide);
}

QRectF FoundAppRow::badgeRect() const
{
    if (m_badge.isEmpty())
        return {};
    const QRectF box = boxRect();
    const double width = badgeFont().horizontalAdvance(m_badge, this) + 2 * badgePadX;
    return QRectF(box.right() - padRight - width, box.center().y() - badgeHeight / 2, width, badgeHeight);
}

void FoundAppRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter.fillPath(shape, paletteFaintFill(this));
    paintHoverLayers(painter, shape);
    paintFocusHalo(painter);

    app_images::paintAppIcon(painter, iconRect(), m_icon, this);

    const double textLeft = iconRect().right() + iconGap;
    double textRight = box.right() - padRight;
    const QRectF badge = badgeRect();
    if (!badge.isEmpty()) {
        textRight = badge.left() - badgeGap;
        QPainterPath pill;
        pill.addRoundedRect(badge, badgeHeight / 2, badgeHeight / 2);
        painter.fillPath(pill, paletteSelectedFill(this));
        painter.setPen(paletteTextSecondary(this));
        const double baseline = badge.top() + (badgeHeight - badgeFont().height(this)) / 2 + badgeFont().ascent(this);
        painter.setFont(badgeFont().font());
        badgeFont().drawText(painter, QPointF(badge.left() + badgePadX, baseline), m_badge);
    }
    // In a box from 0 to 400 the text starts at 62 and ends at 388, so it is 326 wide; a badge 60
    // wide starts at 328 and cuts the text to 256. A badge wider than the space would make this
    // negative, hence the floor at zero.
    const double width = std::max(0.0, textRight - textLeft);
    const double linesHeight = nameFont().height(this) + lineGap + sublineFont().height(this);
    // The two lines are centred as one block on the icon's middle, whatever heights the fonts
    // have.
    const double top = iconRect().center().y() - linesHeight / 2;
    painter.setPen(paletteText(this));
    drawElided(painter, nameFont(), m_card.name, QPointF(textLeft, top + nameFont().ascent(this)), width);
    painter.setPen(paletteTextSecondary(this));
    const double subTop = top + nameFont().height(this) + lineGap;
    drawElided(painter, sublineFont(), m_subline, QPointF(textLeft, subTop + sublineFont().ascent(this)), width);
}

} // namespace quorvel
