#pragma once
// The app's two theme records blended while the theme changes.
#include "app/ui/core/glass_look.h"
#include "app/ui/core/palette.h"

#include <variant>

namespace quorvel {

// A theme record as the switch hands it over: either kind.
using ThemeExtension = std::variant<Palette, GlassLook>;

// The palette at t towards the other; another kind of record leaves it as it is.
Palette blendPalette(const Palette &current, const ThemeExtension &other, double t);
// The look at t towards the other: colours, shadows and the number linearly, the flag and
// a colour one side lacks switching at 0.5; the four radii stay 10, 18, 14 and 22.
GlassLook blendLook(const GlassLook &current, const ThemeExtension &other, double t);

} // namespace quorvel
