#pragma once
// Widgets take their text colour when made; a new theme or parent gives them its own, so
// the pieces that colour their texts set them again on those events.
#include <QColor>

class QEvent;
class QWidget;

namespace quorvel {

// Sets the colour the widget's text is drawn in (its palette's window text).
void setTextColour(QWidget *widget, const QColor &colour);
// Whether the event may bring the widget other colours: a new palette or a new parent.
bool takesNewColours(const QEvent *event);

} // namespace quorvel
