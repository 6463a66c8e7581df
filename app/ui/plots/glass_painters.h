#pragma once

// The three painters of a glass surface, for any shape: the fill with its sheen and
// inner edge behind the content, the rim in front of it, and the shadows behind all,
// which fall only outside the shape so a translucent surface is never darkened by its own.
// Each paints nothing on an area of no width or height; a painter repaints when it no
// longer compares equal to the one painted before.

#include "app/ui/core/glass_look.h"
#include "app/ui/core/surface_shape.h"

#include <QSizeF>

#include <optional>

class QPainter;

namespace quorvel {

struct GlassFillPainter
{
    SurfaceShape shape = SurfaceShape::rounded(0);
    Qt::LayoutDirection textDirection = Qt::LeftToRight;
    QRgb fillColour = 0;
    std::optional<QRgb> sheenColour;
    bool reversed = false; // the sheen rises from the bottom edge
    std::optional<double> sheenExtent; // fraction of the height; 120 pixels when none
    std::optional<QRgb> edgeColour;
    double edgeWidth = 2.5;
    double edgeBlur = 1.5;

    // The fraction of the height the sheen fades over.
    double sheenStop(double height) const;
    void paint(QPainter &painter, const QSizeF &size) const;
    // Any input differs.
    bool shouldRepaint(const GlassFillPainter &old) const { return !(*this == old); }
    bool operator==(const GlassFillPainter &other) const = default;
};

struct GlassRimPainter
{
    SurfaceShape shape = SurfaceShape::rounded(0);
    Qt::LayoutDirection textDirection = Qt::LeftToRight;
    QRgb topColour = 0;
    QRgb middleColour = 0;
    QRgb bottomColour = 0;
    std::optional<QRgb> borderColour;

    // Where the rim reaches its middle colour: 36 pixels, at most 46 % of the height.
    static double middleStop(double height);
    void paint(QPainter &painter, const QSizeF &size) const;
    // Any input differs.
    bool shouldRepaint(const GlassRimPainter &old) const { return !(*this == old); }
    bool operator==(const GlassRimPainter &other) const = default;
};

struct OuterShadowPainter
{
    SurfaceShape shape = SurfaceShape::rounded(0);
    Qt::LayoutDirection textDirection = Qt::LeftToRight;
    ShadowList shadows;

    // How far beyond the area any of the shadows reaches.
    double reach() const;
    void paint(QPainter &painter, const QSizeF &size) const;
    // The shape or direction differs, or the shadow list is another list (a rebuilt list
    // repaints even with equal shadows).
    bool shouldRepaint(const OuterShadowPainter &old) const;
    bool operator==(const OuterShadowPainter &other) const = default;
};

} // namespace quorvel
