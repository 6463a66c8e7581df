/*
 * Keeps four constant tables of 0xAARRGGBB colours and hands them out as shared Palette objects,
 * which Palette::of picks by mode and look. Blending makes a new Palette by value: interpolated
 * passes each role's pair of colours to interpolateRgba, which rounds every channel through
 * interpolateChannel. The tables, the name list and PaletteRole are tied together by position
 * alone, so a role added or moved in one has to be added or moved in all.
 */
#include "app/ui/core/palette.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// Field order is the role order of PaletteRole.
constexpr Palette::Colours darkPlainColours = {
    0xFF000000, 0xFF161616, 0x09FFFFFF, 0x16FFFFFF, 0x0BFFFFFF, 0x17FFFFFF, 0x0EFFFFFF, 0xBF2C2C2C,
    0xCC2C2C2C, 0x17FFFFFF, 0x40FFFFFF, 0xFFF7F7F7, 0xFFA1A1A1, 0xFF757575, 0xFF4F9BFF, 0xFFF7F7F7,
    0xFF000000, 0xFF3DD598, 0xFFFB923C, 0xFFFF5F5F, 0xFFD93636, 0xFFA78BFA, 0xFFFACC15,
};
// The leading byte is alpha: 0x0B000000 is black at 11/255, about 4%, which slightly darkens
// whatever lies beneath.
constexpr Palette::Colours lightPlainColours = {
    0xFFFFFFFF, 0xFFFFFFFF, 0x0B000000, 0x0B000000, 0x08000000, 0x0E000000, 0xFFFFFFFF, 0xCCFFFFFF,
    0xE6FFFFFF, 0xFFE5E5E5, 0xFFA1A1A1, 0xFF1C1C1C, 0xFF6E6E6E, 0xFF888888, 0xFF3857F6, 0xFF1C1C1C,
    0xFFFFFFFF, 0xFF059669, 0xFFEA580C, 0xFFDC2626, 0xFFDC2626, 0xFF8B5CF6, 0xFFE0A800,
};
// The overlay surface lets more through than its plain counterpart: 0x73 is 45% opaque, 0xBF is
// 75%.
constexpr Palette::Colours darkGlassColours = {
    0xFF000000, 0xFF1F1F1F, 0x0EFFFFFF, 0x12FFFFFF, 0x0DFFFFFF, 0x1AFFFFFF, 0x21FFFFFF, 0x732C2C2C,
    0x9E2C2C2C, 0x12FFFFFF, 0x4DFFFFFF, 0xFFF7F7F7, 0xFFA1A1A1, 0xFF757575, 0xFF4F9BFF, 0xFFF2F2F2,
    0xFF0A0A0A, 0xFF3DD598, 0xFFFB923C, 0xFFFF5F5F, 0xFFD93636, 0xFFA78BFA, 0xFFFACC15,
};
constexpr Palette::Colours lightGlassColours = {
    0xFFFFFFFF, 0xFFFAFAFA, 0x09000000, 0x0D000000, 0x08000000, 0x0F000000, 0x0E000000, 0x73FFFFFF,
    0x8CFFFFFF, 0x12000000, 0x38000000, 0xFF1C1C1C, 0xFF6E6E6E, 0xFF888888, 0xFF3857F6, 0xFF1C1C1C,
    0xFFFFFFFF, 0xFF059669, 0xFFEA580C, 0xFFDC2626, 0xFFDC2626, 0xFF8B5CF6, 0xFFE0A800,
};

// lround rounds halves away from zero: 0 to 255 at t = 0.5 is 127.5 and gives 128.
int interpolateChannel(int from, int to, double t)
{
    return std::clamp(static_cast<int>(std::lround(from + (to - from) * t)), 0, 255);
}

} // namespace

const char *paletteRoleName(PaletteRole role)
{
    // A shorter list would still compile and leave null names at the end.
    static constexpr std::array<const char *, paletteRoleCount> names = {
        "paletteBackground",     "paletteSurface",      "paletteFaintFill",    "paletteFill",
        "paletteHover",          "paletteSelectedFill", "paletteSegmentFill",  "paletteOverlaySurface",
        "palettePopoverSurface", "paletteBorder",       "paletteStrongBorder", "paletteText",
        "paletteTextSecondary",  "paletteMuted",        "paletteTarget",       "paletteInvertedFill",
        "paletteOnInvertedFill", "paletteScoreHigh",    "paletteScoreMid",     "paletteScoreLow",
        "paletteDanger",         "paletteViolet",       "paletteStar",
    };
    return names[static_cast<int>(role)];
}

const Palette &Palette::darkPlain()
{
    // Built on the first call and kept until exit, so callers may hold the reference.
    static const Palette palette(darkPlainColours);
    return palette;
}

const Palette &Palette::lightPlain()
{
    static const Palette palette(lightPlainColours);
    return palette;
}

const Palette &Palette::darkGlass()
{
    static const Palette palette(darkGlassColours);
    return palette;
}

const Palette &Palette::lightGlass()
{
    static const Palette palette(lightGlassColours);
    return palette;
}

const Palette &Palette::of(bool dark, bool glass)
{
    if (glass)
        return dark ? darkGlass() : lightGlass();
    return dark ? darkPlain() : lightPlain();
}

QRgb interpolateRgba(QRgb from, QRgb to, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    // Alpha is blended like the colour channels, without premultiplying: clear black to opaque
    // white at 0.5 gives 0x80808080.
    return qRgba(interpolateChannel(qRed(from), qRed(to), t), interpolateChannel(qGreen(from), qGreen(to), t),
                 interpolateChannel(qBlue(from), qBlue(to), t), interpolateChannel(qAlpha(from), qAlpha(to), t));
}

Palette Palette::interpolated(const Palette &from, const Palette &to, double t)
{
    Colours colours{};
    for (int i = 0; i < paletteRoleCount; ++i)
        colours[i] = interpolateRgba(from.m_colours[i], to.m_colours[i], t);
    return Palette(colours);
}

} // namespace quorvel
