/*
 * Draws a star button with three states and keeps its hint in step with the state. setState
 * changes both and asks for a repaint; paintEvent takes the colour and box from the state and the
 * widget's size and builds the outline with starPath. An empty state means partly starred and is
 * kept apart from false throughout.
 */
#include "app/ui/keywords/favorite_star.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/theme_scope.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace quorvel {

QPainterPath starPath(const QRectF &box)
{
    const QPointF centre = box.center();
    const double outer = box.width() / 2;
    const double inner = outer * 0.45;
    QPainterPath path;
    // Ten points, 36 degrees apart from straight up, alternate between the outer and the inner
    // radius: 8 and 3.6 for a box 16 wide.
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? outer : inner;
        const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        // A star standing on two points reaches less far down than up, so it is moved down a
        // little. At radius 8 the shift is 0.48, leaving about 7.5 above the centre and 6.9 below.
        const QPointF point(centre.x() + radius * std::cos(angle),
                            centre.y() + 0.06 * outer + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

// Here width and height are the class's constants, which hide QWidget's methods of those names.
FavoriteStar::FavoriteStar(std::optional<bool> state, std::function<void()> onTap, QWidget *parent)
    : TapTarget(QSize(width, height), std::move(onTap), parent)
    , m_state(state)
{
    setHintText(hintOf(m_state));
}

QString FavoriteStar::hintOf(std::optional<bool> state)
{
    const auto &texts = texts::currentTranslations().keywords().favorites();
    if (!state)
        return texts.partly();
    return *state ? texts.unstar() : texts.star();
}

void FavoriteStar::setState(std::optional<bool> state)
{
    if (m_state == state)
        return;
    m_state = state;
    setHintText(hintOf(m_state));
    update();
}

QColor FavoriteStar::starColour() const
{
    // Compared with an optional holding false, because a plain !m_state would also be true for the
    // partly starred state.
    return m_state == std::optional<bool>(false) ? paletteMuted(this) : paletteStar(this);
}

QRectF FavoriteStar::starRect() const
{
    const QPointF centre = QRectF(rect()).center();
    return QRectF(centre.x() - starSide / 2, centre.y() - starSide / 2, starSide, starSide);
}

void FavoriteStar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isHovered() && hasAction()) {
        QPainterPath circle;
        // One pixel off the top and bottom of 26 × 28 leaves a square, so the ellipse is a circle.
        circle.addEllipse(QRectF(rect()).adjusted(0, 1, 0, -1));
        painter.fillPath(circle, paletteHover(this));
    }
    const QRectF box = starRect();
    const QPainterPath star = starPath(box);
    const QColor colour = starColour();
    if (m_state == std::optional<bool>(true)) {
        painter.fillPath(star, colour);
        return;
    }
    if (!m_state) {
        // Starred in some countries: the left half filled.
        painter.save();
        // The clip covers the left 8 of 16 pixels, with a pixel to spare above and below. It is
        // restored before the outline, which has to go round the whole star.
        painter.setClipRect(QRectF(box.left(), box.top() - 1, box.width() / 2, box.height() + 2));
        painter.fillPath(star, colour);
        painter.restore();
    }
    painter.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(star);
}

} // namespace quorvel
