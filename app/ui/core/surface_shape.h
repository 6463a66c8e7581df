#pragma once

// The outline of a surface: a rounded rectangle (a pill when the radius is large) or a
// circle, for any rectangle. Radii are limited to what the rectangle can hold.

#include <QPainterPath>
#include <QRectF>

namespace quorvel {

class SurfaceShape
{
public:
    static SurfaceShape rounded(double radius) { return SurfaceShape(false, radius); }
    static SurfaceShape pill() { return SurfaceShape(false, 999); }
    static SurfaceShape circle() { return SurfaceShape(true, 0); }

    bool isCircle() const { return m_circle; }
    double radius() const { return m_radius; }

    // The outline for a rectangle; `grow` moves every side out (in when negative) and
    // changes the radius by the same amount, never below 0.
    QPainterPath path(const QRectF &rect, double grow = 0) const;

    bool operator==(const SurfaceShape &other) const = default;

private:
    SurfaceShape(bool circle, double radius) : m_circle(circle), m_radius(radius) {}

    bool m_circle = false;
    double m_radius = 0;
};

} // namespace quorvel
