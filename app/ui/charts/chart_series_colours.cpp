/*
 * Hands out line colours by index from a list built anew from the given palette at each call.
 */
#include "app/ui/charts/chart_series_colours.h"

namespace quorvel {

QList<QColor> chartSeriesColours(const Palette &palette)
{
    return {palette.colour(PaletteRole::target),
            palette.colour(PaletteRole::scoreHigh),
            palette.colour(PaletteRole::scoreMid),
            palette.colour(PaletteRole::violet),
            palette.colour(PaletteRole::scoreLow),
            QColor(0x22, 0xB8, 0xCF),
            QColor(0xE8, 0x79, 0xA6),
            QColor(0xD4, 0xA7, 0x2C)};
}

QColor chartSeriesColour(const Palette &palette, int index)
{
    const QList<QColor> colours = chartSeriesColours(palette);
    const int size = int(colours.size());
    // The remainder keeps the sign of the index, hence the second step: -1 gives -1, then 7, and 9
    // gives 1.
    return colours[((index % size) + size) % size];
}

} // namespace quorvel
