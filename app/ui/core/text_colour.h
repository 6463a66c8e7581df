#pragma once
// Widgets take their text colour when made; a new theme or parent gives them its own, so
// the pieces that colour their texts set them again on those events. `followTextColour`
// does that for one widget: its ink is a rule read against the theme in force, never a
// colour fixed when the widget was made.
#include "app/ui/core/palette.h"

#include <QColor>

#include <functional>

class QEvent;
class QWidget;

namespace quorvel {

// The colour a widget's text takes under the theme in force at it.
using TextInk = std::function<QColor(const QWidget *widget)>;

// Sets the colour the widget's text is drawn in (its palette's window text).
void setTextColour(QWidget *widget, const QColor &colour);
// Whether the event may bring the widget other colours: a new palette or a new parent.
bool takesNewColours(const QEvent *event);

// Draws the widget's text in `ink`, read now and again whenever the widget is shown, gets
// a new parent or a new palette (a switch of theme), so that a widget made before it has
// a parent, or kept across a switch, never shows another theme's colour. Replaces the
// ink given before.
void followTextColour(QWidget *widget, TextInk ink);
void followTextColour(QWidget *widget, PaletteRole role);

// Fills the widget's ground (its palette's window, with auto-fill on) in the role's colour,
// read now and again on the same events: a divider line kept across a switch of theme.
void followFillColour(QWidget *widget, PaletteRole role);

// Runs `colour` now and again on the same events, for a widget that keeps colours read
// from the theme (a plot's series colours) rather than its text's.
void followColours(QWidget *widget, std::function<void()> colour);

} // namespace quorvel
