/*
 * Keeps the map's scale within its limits; at exactly 1 only zooming in is offered, at exactly 8
 * only zooming out.
 */
#include "app/keywords/views/map_zoom_steps.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

double mapZoomAfter(double scale, double factor)
{
    return std::clamp(scale * factor, MapZoomSteps::least, MapZoomSteps::most);
}

int mapZoomPercent(double scale)
{
    return int(std::lround(scale * 100));
}

bool canZoomMapIn(double scale)
{
    return scale < MapZoomSteps::most;
}

bool canZoomMapOut(double scale)
{
    return scale > MapZoomSteps::least;
}

} // namespace quorvel
