/*
 * Shows its content either in a GlassSurface or on a box it paints itself. The content stays in
 * m_holder, which updateForm moves between the two forms, so the child and its padding survive
 * each switch. m_glass alone tells the current form: cornerRadius, hasOutline and paintEvent
 * follow it, so it must be set before the plain form's shadows are worked out.
 */
#include "app/ui/glass/surface_panel.h"

#include "app/ui/core/surface_markers.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/glass_surface.h"
#include "app/ui/glass/shadow_layer.h"
#include "app/ui/plots/glass_painters.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

SurfacePanel::SurfacePanel(QWidget *child, Options options, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
    , m_holder(new QWidget)
    , m_options(std::move(options))
    , m_shadowLayer(new ShadowLayer(this))
{
    auto *padding = new QVBoxLayout(m_holder);
    padding->setContentsMargins(m_options.padding);
    if (m_child)
        padding->addWidget(m_child);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_holder);
    if (m_options.tapAction)
        setCursor(Qt::PointingHandCursor);
    updateForm();
}

SurfacePanel::~SurfacePanel()
{
    // The layer may lie in an ancestor: it goes before the panel does.
    delete m_shadowLayer.data();
}

bool SurfacePanel::wantsGlass() const
{
    return themeLookOf(this) && !m_options.colour;
}

double SurfacePanel::cornerRadius() const
{
    // A radius from the options wins in both forms; without one, the same panel has 18 as glass
    // and 16 when it lies inside another glass.
    return m_options.radius.value_or(isGlass() ? 18 : 16);
}

// A panel with a colour of its own can get an outline only through lightThemeBorder, since
// wantsGlass is false for it.
bool SurfacePanel::hasOutline() const
{
    if (isGlass())
        return false;
    return (wantsGlass() && isInsideGlass(this)) || (m_options.lightThemeBorder && !themeOf(this).dark);
}

void SurfacePanel::updateForm()
{
    const bool glass = wantsGlass() && !isInsideGlass(this);
    if (glass == isGlass()) {
        // The plain form's outline brings its soft shadows; the glass casts its own.
        if (m_shadowLayer)
            m_shadowLayer->setShadows({SurfaceShape::rounded(cornerRadius()), layoutDirection(),
                                       hasOutline() ? insideGlassPanelShadows() : ShadowList()});
        return;
    }
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    if (glass) {
        layout->removeWidget(m_holder);
        auto *marker = new PanelMarker(m_holder);
        m_glass = new GlassSurface(QvGlassKind::panel, SurfaceShape::rounded(m_options.radius.value_or(18)),
                                   m_options.blurred, marker);
        layout->addWidget(m_glass);
        // m_glass now matches the wanted form, so this second call takes the early branch and ends
        // there. It empties the plain form's shadows, which would otherwise stay beside those the
        // glass casts.
        updateForm();
    } else {
        layout->removeWidget(m_glass);
        // The holder lies in the surface's marker and would be deleted with it, so it is taken out
        // first.
        m_holder->setParent(this);
        layout->addWidget(m_holder);
        m_glass->deleteLater();
        m_glass->hide();
        m_glass = nullptr;
        updateForm();
    }
    update();
}

void SurfacePanel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange ||
        event->type() == QEvent::LayoutDirectionChange)
        updateForm();
    QWidget::changeEvent(event);
}

void SurfacePanel::showEvent(QShowEvent *event)
{
    // A change of form in an outer panel brings no ParentChange to the panels nested deeper, so
    // the form is decided again on show.
    updateForm();
    QWidget::showEvent(event);
}

void SurfacePanel::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the panel calls the tap off: one at x = -3, after a drag past the left
    // edge, does nothing.
    if (m_options.tapAction && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_options.tapAction();
    QWidget::mouseReleaseEvent(event);
}

void SurfacePanel::paintEvent(QPaintEvent *)
{
    if (isGlass() || rect().isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const SurfaceShape shape = SurfaceShape::rounded(cornerRadius());
    const QRectF area(rect());
    const QColor fill = m_options.colour ? QColor::fromRgba(*m_options.colour) : paletteSurface(this);
    painter.fillPath(shape.path(area), fill);
    if (hasOutline())
        painter.strokePath(shape.path(area, -0.5), QPen(paletteBorder(this), 1));
}

} // namespace quorvel
