#pragma once

// A tiny series line without axes (a rank trend in a table cell, a place trend in a
// chart row): smaller values higher, lone readings as dots, a dot on the last reading.

#include "app/ui/plots/value_scale.h"

#include <QRgb>
#include <QSizeF>

class QPainter;

namespace quorvel {

struct SparklinePainter
{
    SeriesValues values;
    QRgb colour = 0;

    // Where day i of the series lies on an area of that size.
    double pointX(int index, double width) const;
    double valueY(double value, double height) const;
    void paint(QPainter &painter, const QSizeF &size) const;
    // The value list is another list, or the colour differs.
    bool shouldRepaint(const SparklinePainter &old) const
    {
        return values.constData() != old.values.constData() || values.size() != old.values.size() ||
            colour != old.colour;
    }
    bool operator==(const SparklinePainter &other) const = default;
};

} // namespace quorvel
