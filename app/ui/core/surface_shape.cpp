/*
 * Turns a shape into a painter path for one rectangle, grown or shrunk on request.
 */
#include "app/ui/core/surface_shape.h"

#include <algorithm>

namespace quorvel {

QPainterPath SurfaceShape::path(const QRectF &rect, double grow) const
{
    const QRectF r = rect.adjusted(-grow, -grow, grow, grow);
    QPainterPath path;
    if (r.width() <= 0 || r.height() <= 0)
        return path;
    if (m_circle) {
        path.addEllipse(r);
        return path;
    }
    // A pill's 999 on a 200 by 40 rectangle becomes 20, half the shorter side.
    const double radius = std::clamp(m_radius + grow, 0.0, std::min(r.width(), r.height()) / 2);
    if (radius <= 0)
        path.addRect(r);
    else
        path.addRoundedRect(r, radius, radius);
    return path;
}

} // namespace quorvel
