#pragma once

// A glass surface of one kind (panel, control, control that is on, bar): the look's tint
// with its sheen and inner edge behind the child, the rim in front of it, the kind's
// shadows outside the shape and, when blurred, a frosted backdrop. Under a plain theme it
// still draws, with the built-in glass record of the theme's brightness. The glass fills the
// whole surface and so does the child: the shadows fall outside it, on a layer of their own.

#include "app/ui/core/backdrop.h"
#include "app/ui/core/glass_look.h"
#include "app/ui/core/surface_shape.h"
#include "app/ui/glass/shadow_layer.h"
#include "app/ui/plots/glass_painters.h"

#include <QPointer>
#include <QWidget>

namespace quorvel {

class GlassSurface : public QWidget
{
    Q_OBJECT

public:
    explicit GlassSurface(QvGlassKind kind, SurfaceShape shape, bool blurred = false, QWidget *child = nullptr,
                          QWidget *parent = nullptr);
    ~GlassSurface() override;

    QvGlassKind kind() const { return m_kind; }
    void setKind(QvGlassKind kind);
    QWidget *child() const { return m_child; }
    // The layer that draws the shadows around the surface.
    ShadowLayer *shadowLayer() const { return m_shadowLayer; }

    // The look this surface draws with, and the painters it makes from it.
    GlassLook look() const;
    GlassFillPainter fillPainter() const;
    GlassRimPainter rimPainter() const;
    OuterShadowPainter shadowPainter() const;

    int frostCount() const { return m_backdrop.frostCount(); }
    // Takes a new backdrop at the next paint: for a change below that the glass cannot see.
    void invalidateBackdrop();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    class Rim;
    void castShadows();

    QvGlassKind m_kind;
    SurfaceShape m_shape;
    bool m_blurred;
    QWidget *m_child;
    Rim *m_rim;
    FrostedBackdrop m_backdrop;
    QPointer<ShadowLayer> m_shadowLayer;
};

} // namespace quorvel
