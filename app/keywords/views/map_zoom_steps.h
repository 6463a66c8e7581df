#pragma once
// The steps of the keyword map's zoom buttons and how the zoom reads as a percentage.
#include <QString>

namespace quorvel {

struct MapZoomSteps
{
    static constexpr double inFactor = 1.5;
    static constexpr double outFactor = 2.0 / 3.0;
    static constexpr double least = 1.0;
    static constexpr double most = 8.0;
};

// The scale after a step by the factor, held between 1 and 8.
double mapZoomAfter(double scale, double factor);
// The scale rounded to whole percent.
int mapZoomPercent(double scale);
bool canZoomMapIn(double scale);
bool canZoomMapOut(double scale);

} // namespace quorvel
