#include "app/ui/core/text_colour.h"

#include <QEvent>
#include <QPalette>
#include <QWidget>

namespace quorvel {

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette colours = widget->palette();
    colours.setColor(QPalette::WindowText, colour);
    widget->setPalette(colours);
}

bool takesNewColours(const QEvent *event)
{
    return event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange;
}

} // namespace quorvel
