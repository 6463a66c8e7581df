/*
 * Draws a line of text, with an optional icon after it, as a button. The text, the icon and m_font
 * decide both the size hint and the painted positions, so sizeHint and paintEvent have to add up
 * the same paddings in the same order. The setters skip an unchanged value; a real change asks the
 * layout for a new size and then repaints.
 */
#include "app/ui/adding/text_button.h"

#include "app/ui/core/theme_scope.h"

#include <QPainter>

#include <cmath>

namespace quorvel {

namespace {
constexpr double sidePadding = 8;
constexpr double iconSide = 16;
constexpr double iconGap = 4;
constexpr double buttonHeight = 28;
} // namespace

TextButton::TextButton(QString text, std::function<void()> action, QWidget *parent)
    : PressableControl(std::move(action), parent)
    , m_text(std::move(text))
{
    setAccessibleName(m_text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TextButton::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void TextButton::setIcon(std::optional<AppIcon> icon)
{
    if (icon == m_icon)
        return;
    m_icon = icon;
    updateGeometry();
    update();
}

QColor TextButton::textColour() const
{
    // A button without an action looks as muted as a disabled one.
    return isEnabled() && hasAction() ? paletteText(this) : paletteMuted(this);
}

QSize TextButton::sizeHint() const
{
    // Text 50 wide with an icon gives 16 + 50 + 4 + 16 = 86, before the halo margin on both sides.
    double width = 2 * sidePadding + m_font.horizontalAdvance(m_text, this);
    if (m_icon)
        width += iconGap + iconSide;
    return QSize(int(std::ceil(width)) + 2 * haloMargin, int(buttonHeight) + 2 * haloMargin);
}

void TextButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    paintHoverLayers(painter, boxShape().path(box));
    const QColor colour = textColour();
    painter.setPen(colour);
    // Centres the line by its ascent and descent: with ascent 12 and height 16 the baseline lies
    // (12 - 4) / 2 = 4 below the middle.
    const double baseline = box.center().y() + (m_font.ascent(this) - (m_font.height(this) - m_font.ascent(this))) / 2;
    m_font.drawText(painter, QPointF(box.left() + sidePadding, baseline), m_text);
    if (m_icon) {
        const double left = box.left() + sidePadding + m_font.horizontalAdvance(m_text, this) + iconGap;
        paintIcon(painter, *m_icon, QRectF(left, box.center().y() - iconSide / 2, iconSide, iconSide), colour);
    }
    paintFocusHalo(painter);
}

} // namespace quorvel
