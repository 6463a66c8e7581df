#pragma once

// The app's colours by role: every colour on screen is one of these 23 roles of the
// palette of the theme in force. Four built-in palettes, one per mode and look.

#include <QColor>
#include <QRgb>

#include <array>

namespace quorvel {

enum class PaletteRole {
    background,
    surface,
    faintFill,
    fill,
    hover,
    selectedFill,
    segmentFill,
    overlaySurface,
    popoverSurface,
    border,
    strongBorder,
    text,
    textSecondary,
    muted,
    target,
    invertedFill,
    onInvertedFill,
    scoreHigh,
    scoreMid,
    scoreLow,
    danger,
    violet,
    star,
};

inline constexpr int paletteRoleCount = 23;

// The accessor name of a role ("paletteSegmentFill"), for diagnostics and the gallery.
const char *paletteRoleName(PaletteRole role);

class Palette
{
public:
    using Colours = std::array<QRgb, paletteRoleCount>;

    constexpr explicit Palette(const Colours &colours) : m_colours(colours) {}

    static const Palette &darkPlain();
    static const Palette &lightPlain();
    static const Palette &darkGlass();
    static const Palette &lightGlass();
    static const Palette &of(bool dark, bool glass);

    QRgb rgba(PaletteRole role) const { return m_colours[static_cast<int>(role)]; }
    QColor colour(PaletteRole role) const { return QColor::fromRgba(rgba(role)); }

    // The same palette with one role changed.
    Palette with(PaletteRole role, QRgb colour) const
    {
        Colours colours = m_colours;
        colours[static_cast<int>(role)] = colour;
        return Palette(colours);
    }

    // Colour by colour, linearly; t is clamped to 0…1.
    static Palette interpolated(const Palette &from, const Palette &to, double t);

    bool operator==(const Palette &other) const = default;

private:
    Colours m_colours;
};

// One channel-wise linear step between two colours, rounded; t clamped to 0…1.
QRgb interpolateRgba(QRgb from, QRgb to, double t);

} // namespace quorvel
