/*
 * Each change first clamps the stored state, then computes a new window that stays inside the full
 * span, and sets it only if something moved. An axis shows the part from its offset to offset +
 * 1/zoom, which is why offsets end at 1 - 1/zoom.
 */
#include "app/ui/plots/map_viewport.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

} // namespace

MapViewportState MapViewportState::clamped() const
{
    const double z = std::clamp(finiteOr(zoom, 1), 1.0, 8.0);
    const double most = 1 - 1 / z;
    return {z, std::clamp(finiteOr(xOffset, 0), 0.0, most), std::clamp(finiteOr(yOffset, 0), 0.0, most)};
}

bool zoomViewportBy(MapViewport &viewport, double factor, double focusX, double focusY)
{
    const MapViewportState old = viewport.value().clamped();
    if (!std::isfinite(factor) || !(factor > 0))
        return false;
    const double zoom = std::clamp(old.zoom * factor, 1.0, 8.0);
    if (zoom == old.zoom)
        return false;
    const double fx = std::clamp(finiteOr(focusX, 0.5), 0.0, 1.0);
    const double fy = std::clamp(finiteOr(focusY, 0.5), 0.0, 1.0);
    // The shift keeps the value under the focus in place: zooming from 1 to 2 at focus 0.5 shifts
    // by 0.5, so the offset becomes 0.25 and 0.25 to 0.75 is shown.
    const double shift = 1 / old.zoom - 1 / zoom;
    const double most = 1 - 1 / zoom;
    return viewport.set(
        {zoom, std::clamp(old.xOffset + fx * shift, 0.0, most), std::clamp(old.yOffset + fy * shift, 0.0, most)});
}

bool panMapViewport(MapViewport &viewport, double dx, double dy)
{
    const MapViewportState old = viewport.value().clamped();
    const double most = 1 - 1 / old.zoom;
    // At zoom 4, a dx of 0.5 moves the offset by 0.125.
    const double x = std::clamp(old.xOffset + finiteOr(dx, 0) / old.zoom, 0.0, most);
    const double y = std::clamp(old.yOffset + finiteOr(dy, 0) / old.zoom, 0.0, most);
    if (x == old.xOffset && y == old.yOffset)
        return false;
    return viewport.set({old.zoom, x, y});
}

} // namespace quorvel
