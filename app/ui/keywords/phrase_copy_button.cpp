/*
 * One flag drives the button: setShown() ties it to Qt's mouse transparency and paintEvent() reads
 * it, so the widget itself is not hidden and the layout around it does not move.
 */
#include "app/ui/keywords/phrase_copy_button.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/theme_scope.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel {

// m_shown starts as the opposite of the wanted state so that setShown() does not return early.
// Otherwise a button built as not shown would never get the mouse attribute and would still catch
// clicks.
PhraseCopyButton::PhraseCopyButton(bool shown, std::function<void()> onCopy, QWidget *parent)
    : TapTarget(QSize(side, side), std::move(onCopy), parent)
    , m_shown(!shown)
{
    setHintText(texts::currentTranslations().sheet().copyPhrase());
    setShown(shown);
}

void PhraseCopyButton::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    update();
}

QRectF PhraseCopyButton::iconRect() const
{
    const QPointF centre = QRectF(rect()).center();
    return QRectF(centre.x() - iconSide / 2, centre.y() - iconSide / 2, iconSide, iconSide);
}

void PhraseCopyButton::paintEvent(QPaintEvent *)
{
    if (!m_shown)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The hover box needs an action, while the icon's colour follows the hover alone.
    if (isHovered() && hasAction()) {
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(box, paletteHover(this));
    }
    paintIcon(painter, AppIcon::copy, iconRect(), isHovered() ? paletteText(this) : paletteTextSecondary(this));
}

} // namespace quorvel
