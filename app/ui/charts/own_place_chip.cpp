/*
 * Draws a pressable pill with a mark and, when a place is set, the place behind it. setPlace()
 * stores the place and asks for a new layout and a repaint; sizeHint() and paintEvent() both build
 * on text(), the same font and the same spacings, so a change to one of them has to be made in the
 * other.
 */
#include "app/ui/charts/own_place_chip.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/hover_hint.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {

constexpr QMarginsF chipPadding{8, 4, 10, 4};
constexpr int markSide = 13;
constexpr int markGap = 5;

QFont placeFont(const QWidget *widget)
{
    QFont font = widget->font();
    font.setFamily(tabularFontFamily); // the place's digits keep one width
    font.setPixelSize(12); // 11.5 rounded to whole pixels
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

OwnPlaceChip::OwnPlaceChip(std::function<void()> action, QWidget *parent) : PressableControl(std::move(action), parent)
{
    setObjectName(QStringLiteral("chartBoardPlaceChip"));
    m_hint = new HoverHint(this, texts::currentTranslations().charts().board().showOwn());
    setAccessibleName(texts::currentTranslations().charts().board().showOwn());
}

void OwnPlaceChip::setPlace(std::optional<int> place)
{
    if (place == m_place)
        return;
    m_place = place;
    // The width depends on the text, from #9 to #10 for instance, so the layout has to ask for the
    // size again before the repaint.
    updateGeometry();
    update();
}

QString OwnPlaceChip::text() const
{
    return m_place ? QStringLiteral("#%1").arg(*m_place) : QString();
}

// Without a place the width is 8 + 13 + 10 = 31, with one 5 more plus the text's width; the halo
// margin is added on both sides. The height counts the font even when no text is shown, so the
// chip does not grow when a place arrives.
QSize OwnPlaceChip::sizeHint() const
{
    const QString shown = text();
    const int textWidth = shown.isEmpty() ? 0 : markGap + QFontMetrics(placeFont(this)).horizontalAdvance(shown);
    const int height = std::max(markSide, QFontMetrics(placeFont(this)).height());
    return QSize(qCeil(chipPadding.left() + markSide + textWidth + chipPadding.right()) + 2 * haloMargin,
                 qCeil(chipPadding.top() + height + chipPadding.bottom()) + 2 * haloMargin);
}

void OwnPlaceChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Painting goes from back to front: fill, hover layers and halo, then the mark and the text on
    // top. A radius of half the height makes the ends round.
    const QRectF box = boxRect();
    QPainterPath shape;
    shape.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(shape, paletteFill(this));
    paintHoverLayers(painter, shape);
    paintFocusHalo(painter);
    const QRectF content = box.marginsRemoved(chipPadding);
    const QRectF mark(content.left(), content.center().y() - markSide / 2.0, markSide, markSide);
    paintIcon(painter, AppIcon::target, mark, paletteScoreHigh(this));
    const QString shown = text();
    if (shown.isEmpty())
        return;
    painter.setFont(placeFont(this));
    painter.setPen(paletteText(this));
    painter.drawText(QRectF(mark.right() + markGap, box.top(), content.right() - mark.right() - markGap, box.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, shown);
}

} // namespace quorvel
