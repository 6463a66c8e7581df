/*
 * Builds a theme from a mode and a look, maps its palette roles onto the QPalette of the stock
 * widgets, and blends two themes. The optional look is what makes a theme glass: buildAppTheme and
 * interpolated settle isGlass() by filling it or leaving it empty. Highlights in widgetPalette
 * come from selectionBackground.
 */
#include "app/ui/core/theme.h"

namespace quorvel {

AppTheme buildAppTheme(bool dark, bool glass)
{
    AppTheme theme;
    theme.dark = dark;
    theme.palette = Palette::of(dark, glass);
    if (glass)
        theme.look = GlassLook::of(dark);
    return theme;
}

QColor selectionBackground(const AppTheme &theme)
{
    QColor colour = theme.palette.colour(PaletteRole::text);
    // Replaces the alpha rather than scaling it: 0.24 is about 61 of 255, 0.16 about 41.
    colour.setAlphaF(theme.dark ? 0.24f : 0.16f);
    return colour;
}

QPalette AppTheme::widgetPalette() const
{
    const auto c = [this](PaletteRole role) { return palette.colour(role); };
    QPalette p;
    // QPalette keeps separate colours per group, so each is set; disabled differs only in its text
    // colours.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? c(PaletteRole::muted) : c(PaletteRole::text);
        p.setColor(group, QPalette::Window, c(PaletteRole::background));
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, c(PaletteRole::surface));
        p.setColor(group, QPalette::AlternateBase, c(PaletteRole::faintFill));
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, c(PaletteRole::surface));
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::BrightText, c(PaletteRole::onInvertedFill));
        p.setColor(group, QPalette::PlaceholderText, c(PaletteRole::muted));
        p.setColor(group, QPalette::Highlight, selectionBackground(*this));
        p.setColor(group, QPalette::HighlightedText, text);
        p.setColor(group, QPalette::Link, c(PaletteRole::target));
        p.setColor(group, QPalette::LinkVisited, c(PaletteRole::target));
        p.setColor(group, QPalette::Mid, c(PaletteRole::border));
        p.setColor(group, QPalette::Dark, c(PaletteRole::strongBorder));
        p.setColor(group, QPalette::Light, c(PaletteRole::hover));
        p.setColor(group, QPalette::Midlight, c(PaletteRole::selectedFill));
        p.setColor(group, QPalette::Shadow, QColor(0, 0, 0, dark ? 128 : 64));
        // The glass record brings its own tooltip fill; a plain theme takes the popover's.
        p.setColor(group, QPalette::ToolTipBase,
                   look ? QColor::fromRgba(look->tooltipFill) : c(PaletteRole::popoverSurface));
        p.setColor(group, QPalette::ToolTipText, c(PaletteRole::text));
    }
    return p;
}

AppTheme AppTheme::interpolated(const AppTheme &from, const AppTheme &to, double t)
{
    AppTheme theme;
    // A flag cannot be blended, so it flips halfway: 0.49 keeps from, 0.5 takes to.
    theme.dark = t < 0.5 ? from.dark : to.dark;
    theme.palette = Palette::interpolated(from.palette, to.palette, t);
    // With one glass side its look stays unblended at every t, so isGlass() holds even at t = 1
    // towards plain.
    if (from.look && to.look)
        theme.look = GlassLook::interpolated(*from.look, *to.look, t);
    else
        theme.look = from.look ? from.look : to.look;
    return theme;
}

} // namespace quorvel
