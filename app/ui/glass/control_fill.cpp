/*
 * Draws the ground behind a control in one of two forms: a glass surface that wraps the child, or
 * a painted fill with the child directly in the layout. updateForm switches between them at
 * construction, on show and on palette or parent changes, and m_glass being set is what marks the
 * glass form.
 */
#include "app/ui/glass/control_fill.h"

#include "app/ui/core/surface_markers.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/glass_surface.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

ControlFill::ControlFill(QWidget *child, SurfaceShape shape, bool on, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
    , m_shape(shape)
    , m_on(on)
    , m_fill(0)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_child)
        layout->addWidget(m_child);
    m_fill.jumpTo(plainFill());
    connect(&m_fill, &AnimatedColour::changed, this, qOverload<>(&QWidget::update));
    updateForm();
}

QRgb ControlFill::plainFill() const
{
    return (m_on ? paletteSelectedFill(this) : paletteFill(this)).rgba();
}

void ControlFill::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    // Runs after m_on is set, since plainFill reads it. The colour moves under glass too, so it is
    // right if the form turns plain.
    m_fill.animateTo(plainFill());
    if (m_glass)
        m_glass->setKind(m_on ? QvGlassKind::controlOn : QvGlassKind::control);
}

void ControlFill::updateForm()
{
    const bool glass = glassApplies(this);
    if (glass == isGlass())
        return;
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    if (glass) {
        if (m_child)
            layout->removeWidget(m_child);
        m_glass = new GlassSurface(m_on ? QvGlassKind::controlOn : QvGlassKind::control, m_shape, false, m_child);
        layout->addWidget(m_glass);
    } else {
        layout->removeWidget(m_glass);
        if (m_child) {
            // The child is taken back before the surface is deleted, or it would be destroyed
            // along with it as its child.
            m_child->setParent(this);
            layout->addWidget(m_child);
        }
        m_glass->hide();
        m_glass->deleteLater();
        // Cleared at once although the deletion is deferred, so isGlass already answers false for
        // the next paint.
        m_glass = nullptr;
    }
    update();
}

void ControlFill::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) {
        // A new palette takes effect at once; only setOn animates.
        m_fill.jumpTo(plainFill());
        updateForm();
    }
    QWidget::changeEvent(event);
}

void ControlFill::showEvent(QShowEvent *event)
{
    updateForm();
    QWidget::showEvent(event);
}

void ControlFill::paintEvent(QPaintEvent *)
{
    if (isGlass())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(m_shape.path(QRectF(rect())), QColor::fromRgba(m_fill.current()));
}

} // namespace quorvel
