/*
 * Blends a palette or a glass look towards an extension, which counts only if it holds the same
 * type.
 */
#include "app/ui/core/theme_blend.h"

namespace quorvel {

Palette blendPalette(const Palette &current, const ThemeExtension &other, double t)
{
    if (const auto *palette = std::get_if<Palette>(&other))
        return Palette::interpolated(current, *palette, t);
    return current;
}

GlassLook blendLook(const GlassLook &current, const ThemeExtension &other, double t)
{
    const auto *look = std::get_if<GlassLook>(&other);
    if (!look)
        return current;
    GlassLook blended = GlassLook::interpolated(current, *look, t);
    // These radii are fixed numbers at every t, even 0; without a look to blend with, current
    // keeps its own.
    blended.radiusControl = 10;
    blended.radiusPanel = 18;
    blended.radiusMenu = 14;
    blended.radiusDialog = 22;
    return blended;
}

} // namespace quorvel
