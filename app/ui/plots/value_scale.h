#pragma once

// The vertical scale of a value series: where a value sits between the smallest and the
// largest present value, upside down for ranks and places, and the labels of its ends.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvel {

// A day's value, or none; a value that is not finite counts as none.
using SeriesValues = QList<std::optional<double>>;
bool isPresent(const std::optional<double> &value);

struct ValueScale
{
    double min = 0;
    double max = 0;
    bool inverted = false;
    bool hasValues = false;

    static ValueScale of(const SeriesValues &values, bool inverted);

    // 1 is the top: 0.5 when all values are equal.
    double scaleFraction(double value) const;
    // The top label first; none without values, one when all values are equal.
    QStringList scaleEndLabels(const std::function<QString(double)> &format) const;
};

} // namespace quorvel
