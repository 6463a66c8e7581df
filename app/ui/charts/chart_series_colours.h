#pragma once

#include "app/ui/core/palette.h"

#include <QColor>
#include <QList>

namespace quorvel {

// The colours of the lines of a day chart, in the order they are handed out: five of the
// palette's roles, then three fixed ones. A line takes the colour at its index modulo 8.
QList<QColor> chartSeriesColours(const Palette &palette);
QColor chartSeriesColour(const Palette &palette, int index);

} // namespace quorvel
