#pragma once

// The zoom and pan of the keyword map, shared between the keywords screen that owns it
// and the plot that watches it: a zoom of 1 to 8 and two offsets, fractions of the full
// axis span. Setting an equal value notifies nobody.

#include "app/core/util/reactive_value.h"

namespace quorvel {

struct MapViewportState
{
    double zoom = 1;
    double xOffset = 0;
    double yOffset = 0;

    bool operator==(const MapViewportState &) const = default;
    // Zoom within 1 … 8 and offsets within 0 … 1 − 1/zoom; a value that is not a number
    // reads as the start value.
    MapViewportState clamped() const;
};

using MapViewport = ReactiveValue<MapViewportState>;

// Zooms by the factor around a focus (fractions from the low end of each axis); nothing
// when the clamped zoom stays the same. Gives whether the viewport changed.
bool zoomViewportBy(MapViewport &viewport, double factor, double focusX = 0.5, double focusY = 0.5);
// Moves the window by fractions of the shown span; nothing when both offsets stay.
bool panMapViewport(MapViewport &viewport, double dx, double dy);

} // namespace quorvel
