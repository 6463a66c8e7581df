#pragma once

// One of the app's four themes (dark or light, plain or glass): its palette, the glass
// record when the look is glass, and the QPalette the stock widgets draw with.

#include "app/ui/core/glass_look.h"
#include "app/ui/core/palette.h"

#include <QPalette>

#include <optional>

namespace quorvel {

struct AppTheme
{
    bool dark = true;
    Palette palette = Palette::darkPlain();
    std::optional<GlassLook> look;

    bool isGlass() const { return look.has_value(); }
    // The colours of the stock widgets, taken from the palette.
    QPalette widgetPalette() const;

    // A theme switch in progress: the palette colour by colour; the glass records
    // interpolate when both sides have one, else the side that has one stays.
    static AppTheme interpolated(const AppTheme &from, const AppTheme &to, double t);

    bool operator==(const AppTheme &other) const = default;
};

// The theme of a mode and a look; the root builds all four once.
AppTheme buildAppTheme(bool dark, bool glass = false);

// Text selection behind selected text: the main text colour, fainter in the light mode.
QColor selectionBackground(const AppTheme &theme);

} // namespace quorvel
