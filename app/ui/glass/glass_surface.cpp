/*
 * Draws one surface with the help of two more widgets: the surface paints the optional blurred
 * backdrop and the fill, the Rim paints over the content, and a ShadowLayer paints around it. The
 * look is not kept: look() is read anew for each painter, so a repaint picks up a new theme or
 * kind by itself. The shadow layer is the exception, as it holds the painter it was given, and
 * castShadows must run again after a change that could alter it.
 */
#include "app/ui/glass/glass_surface.h"

#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/shadow_layer.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

// The rim lies over the child, so it is a widget of its own on top that lets the pointer through.
class GlassSurface::Rim : public QWidget
{
public:
    explicit Rim(GlassSurface *surface) : QWidget(surface), m_surface(surface)
    {
        // The rim covers the whole surface and would otherwise take the clicks meant for the
        // child.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_surface->rimPainter().paint(painter, size());
    }

private:
    GlassSurface *m_surface;
};

GlassSurface::GlassSurface(QvGlassKind kind, SurfaceShape shape, bool blurred, QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_shape(shape)
    , m_blurred(blurred)
    , m_child(child)
    , m_rim(new Rim(this))
    , m_shadowLayer(new ShadowLayer(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_child) {
        layout->addWidget(m_child);
        // A surface is as tall and as wide as its content wants.
        setSizePolicy(m_child->sizePolicy());
    }
    castShadows();
}

// A host being destroyed deletes the layer as its own child, perhaps before this destructor runs;
// the QPointer is null by then and the delete does nothing.
GlassSurface::~GlassSurface()
{
    // The layer may lie in an ancestor: it goes before the surface does.
    delete m_shadowLayer.data();
}

void GlassSurface::setKind(QvGlassKind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    castShadows();
    update();
    m_rim->update();
}

GlassLook GlassSurface::look() const
{
    if (const GlassLook *look = themeLookOf(this))
        return *look;
    return GlassLook::of(themeOf(this).dark);
}

GlassFillPainter GlassSurface::fillPainter() const
{
    const GlassLook l = look();
    GlassFillPainter fill;
    fill.shape = m_shape;
    fill.textDirection = layoutDirection();
    fill.fillColour = l.tint(m_kind);
    if (m_kind != QvGlassKind::bar)
        fill.sheenColour = l.sheen;
    if (m_kind == QvGlassKind::control || m_kind == QvGlassKind::controlOn) {
        fill.reversed = l.sheenFromBelow;
        fill.sheenExtent = l.sheenFromBelow ? 0.75 : 0.7;
    }
    fill.edgeColour = l.edgeGlow;
    fill.edgeWidth = m_kind == QvGlassKind::panel ? 3 : 2.5;
    fill.edgeBlur = m_kind == QvGlassKind::panel ? 2 : 1.5;
    return fill;
}

GlassRimPainter GlassSurface::rimPainter() const
{
    const GlassLook l = look();
    GlassRimPainter rim{m_shape, layoutDirection(), l.rimTop, l.rimMiddle, l.rimBottom, {}};
    if (m_kind == QvGlassKind::controlOn)
        rim.borderColour = paletteStrongBorder(this).rgba();
    return rim;
}

OuterShadowPainter GlassSurface::shadowPainter() const
{
    return {m_shape, layoutDirection(), look().shadows(m_kind)};
}

void GlassSurface::invalidateBackdrop()
{
    m_backdrop.invalidate();
    update();
}

void GlassSurface::castShadows()
{
    if (m_shadowLayer)
        m_shadowLayer->setShadows(shadowPainter());
}

void GlassSurface::resizeEvent(QResizeEvent *event)
{
    m_rim->setGeometry(rect());
    // The child joins the surface after the rim was made and so lies above it; raising the rim
    // puts it back on top.
    m_rim->raise();
    m_backdrop.invalidate();
    QWidget::resizeEvent(event);
}

void GlassSurface::moveEvent(QMoveEvent *event)
{
    m_backdrop.invalidate();
    QWidget::moveEvent(event);
}

void GlassSurface::changeEvent(QEvent *event)
{
    // A new theme, place or direction may bring other shadows.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange ||
        event->type() == QEvent::LayoutDirectionChange) {
        castShadows();
        m_backdrop.invalidate();
    }
    QWidget::changeEvent(event);
}

void GlassSurface::paintEvent(QPaintEvent *event)
{
    if (rect().isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_blurred) {
        painter.save();
        const QRectF area(rect());
        painter.setClipPath(m_shape.path(area));
        // Only a paint of the whole surface takes a new backdrop; a partial one draws the kept one
        // or, with none, asks for a full repaint.
        if (m_backdrop.isValid() || event->region().contains(rect())) {
            m_backdrop.frost(painter, area, 10, look().saturation);
            m_backdrop.draw(painter);
        } else {
            update();
        }
        // The clip ends here: the fill painter is given the shape itself.
        painter.restore();
    }
    fillPainter().paint(painter, size());
}

} // namespace quorvel
