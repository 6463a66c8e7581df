#pragma once

// The mouse pointer the first-run scenes move over their sample screens: a black arrow
// with a white edge in an 18 × 24 box.

#include <QPainterPath>

class QPainter;

namespace quorvel {

struct PointerArrowPainter
{
    static constexpr double width = 18;
    static constexpr double height = 24;

    static QPainterPath outline();
    void paint(QPainter &painter) const;
    // It has no inputs: once painted, it never changes.
    bool shouldRepaint(const PointerArrowPainter &) const { return false; }
};

} // namespace quorvel
