/*
 * Draws a small muted caption that lets mouse events through to what lies beneath.
 */
#include "app/ui/keywords/number_caption.h"

#include "app/ui/core/theme_scope.h"

namespace quorvel {

NumberCaption::NumberCaption(const QString &text, QWidget *parent) : LineLabel(text, 10.5, 500, paletteMuted, parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace quorvel
