#pragma once

// The colours the scene probes expect: the theme's palette roles and the desktop mock-up's
// own colours, laid over one another as the scenes lay them.

#include "app/ui/core/palette.h"

#include <QColor>

#include <cstdlib>

namespace quorvel::testing {

inline bool closeColours(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
        std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

struct SceneColours
{
    explicit SceneColours(bool dark)
        : palette(Palette::of(dark, false))
        , background(palette.colour(PaletteRole::background))
        , selectedFill(palette.colour(PaletteRole::selectedFill))
        , faintFill(palette.colour(PaletteRole::faintFill))
        , desktop(over(palette.colour(PaletteRole::fill), background))
        , trayFill(dark ? QColor(0x2A, 0x2A, 0x2C, 0xF7) : QColor(0xF6, 0xF6, 0xF6, 0xFA))
        , noticeFill(dark ? QColor(0x2E, 0x2E, 0x30, 0xF5) : QColor(0xFA, 0xFA, 0xFA, 0xF7))
    {}

    // The top colour laid over the bottom one.
    static QColor over(const QColor &top, const QColor &bottom)
    {
        const double a = top.alphaF();
        const double b = bottom.alphaF() * (1 - a);
        const double alpha = a + b;
        if (alpha <= 0)
            return QColor(0, 0, 0, 0);
        const auto mix = [&](double t, double u) { return int(std::lround((t * a + u * b) / alpha)); };
        return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue()),
                      int(std::lround(alpha * 255)));
    }

    Palette palette;
    QColor background;
    QColor selectedFill;
    QColor faintFill;
    QColor desktop;
    QColor trayFill;
    QColor noticeFill;
};

} // namespace quorvel::testing
