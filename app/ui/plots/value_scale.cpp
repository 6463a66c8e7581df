/*
 * Finds the range of the present values and places a value within it as a fraction, which is not
 * clamped for values outside the range.
 */
#include "app/ui/plots/value_scale.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

bool isPresent(const std::optional<double> &value)
{
    return value && std::isfinite(*value);
}

ValueScale ValueScale::of(const SeriesValues &values, bool inverted)
{
    ValueScale scale;
    scale.inverted = inverted;
    for (const std::optional<double> &v : values) {
        if (!isPresent(v))
            continue;
        // The first present value sets both ends; starting from the default 0 would stretch a
        // range of 5 to 9 down to 0.
        if (!scale.hasValues) {
            scale.min = scale.max = *v;
            scale.hasValues = true;
        } else {
            scale.min = std::min(scale.min, *v);
            scale.max = std::max(scale.max, *v);
        }
    }
    return scale;
}

double ValueScale::scaleFraction(double value) const
{
    if (max == min)
        return 0.5;
    // In a range of 1 to 5, a 2 gives 0.25, or 0.75 when inverted.
    const double t = (value - min) / (max - min);
    return inverted ? 1 - t : t;
}

QStringList ValueScale::scaleEndLabels(const std::function<QString(double)> &format) const
{
    if (!hasValues)
        return {};
    if (max == min)
        return {format(min)};
    return inverted ? QStringList{format(min), format(max)} : QStringList{format(max), format(min)};
}

} // namespace quorvel
