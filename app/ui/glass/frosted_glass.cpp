/*
 * Paints a pane in layers: shadows around the shape, the blurred pixels from below, a tint over
 * them and an optional border, with the child above them all. Setters store values and ask for a
 * repaint, at which paintEvent puts them together. The kept backdrop is dropped when place, size
 * or palette changes or the widget is shown, and the next paint that covers the whole glass takes
 * a new one.
 */
#include "app/ui/glass/frosted_glass.h"

#include "app/ui/core/surface_markers.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/plots/glass_painters.h"

#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

FrostedGlass::FrostedGlass(QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_marker(new PanelMarker(child))
    , m_tint(0, std::chrono::milliseconds(200))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_marker);
    // Without this link a tint on the move would not repaint the glass.
    connect(&m_tint, &AnimatedColour::changed, this, qOverload<>(&QWidget::update));
}

QWidget *FrostedGlass::child() const
{
    return m_marker->child();
}

void FrostedGlass::setShape(const SurfaceShape &shape)
{
    if (shape == m_shape)
        return;
    m_shape = shape;
    update();
}

void FrostedGlass::setTint(QRgb tint)
{
    // A glass not yet on screen starts in its tint; only a shown one moves to a new one.
    if (isVisible())
        m_tint.animateTo(tint);
    else
        m_tint.jumpTo(tint);
}

void FrostedGlass::setBlurSigma(double sigma)
{
    if (sigma == m_sigma)
        return;
    m_sigma = sigma;
    update();
}

void FrostedGlass::setShadows(const ShadowList &shadows)
{
    if (shadows == m_shadows)
        return;
    m_shadows = shadows;
    keepRoomForShadows();
    update();
}

void FrostedGlass::setBorder(std::optional<QRgb> border)
{
    m_border = border;
    update();
}

// The reach is rounded up so that a soft edge is not cut off: a reach of 17.3 keeps 18 pixels on
// each side. The margins shrink contentsRect, so the painted glass and the laid-out child move
// inwards together.
void FrostedGlass::keepRoomForShadows()
{
    const int room = int(std::ceil(OuterShadowPainter{m_shape, layoutDirection(), m_shadows}.reach()));
    setContentsMargins(room, room, room, room);
}

void FrostedGlass::invalidateBackdrop()
{
    m_backdrop.invalidate();
    update();
}

double FrostedGlass::saturation() const
{
    const GlassLook *look = themeLookOf(this);
    return look ? look->saturation : 1.2;
}

void FrostedGlass::moveEvent(QMoveEvent *event)
{
    m_backdrop.invalidate();
    QWidget::moveEvent(event);
}

void FrostedGlass::resizeEvent(QResizeEvent *event)
{
    m_backdrop.invalidate();
    QWidget::resizeEvent(event);
}

void FrostedGlass::showEvent(QShowEvent *event)
{
    m_backdrop.invalidate();
    QWidget::showEvent(event);
}

void FrostedGlass::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        invalidateBackdrop();
    QWidget::changeEvent(event);
}

void FrostedGlass::paintEvent(QPaintEvent *event)
{
    const QRect glass = glassRect();
    if (glass.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    painter.save();
    painter.translate(glass.topLeft());
    OuterShadowPainter{m_shape, layoutDirection(), m_shadows}.paint(painter, glass.size());
    painter.restore();

    const QPainterPath shape = m_shape.path(QRectF(glass));
    // The backdrop must stay inside the shape, while the shadows lie outside it and so are painted
    // before the clip is set.
    painter.setClipPath(shape);
    if (m_sigma > 0) {
        // A paint of only part of the glass sees fresh pixels only there: the kept backdrop
        // serves, and a whole new one waits for a paint of the whole glass.
        const bool wholeGlass = event->region().contains(glass);
        if (m_backdrop.isValid() || wholeGlass) {
            m_backdrop.frost(painter, QRectF(glass), m_sigma, saturation());
            m_backdrop.draw(painter);
        } else {
            // This repaint is queued, not immediate: the current pass shows the tint alone, and
            // the next one asks for the whole widget, which is what wholeGlass waits for.
            update();
        }
    }
    painter.fillPath(shape, QColor::fromRgba(m_tint.current()));
    if (m_border) {
        // The clip is lifted first, or it would cut into the antialiased edge of the line.
        painter.setClipping(false);
        painter.strokePath(m_shape.path(QRectF(glass), -0.5), QPen(QColor::fromRgba(*m_border), 1));
    }
}

} // namespace quorvel
