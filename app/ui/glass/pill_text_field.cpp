/*
 * Holds a text field and moves it into or out of a GlassSurface as the theme and the ancestors
 * change. updateForm works out the wanted form, styles the field for it and rebuilds the layout
 * only when the surface has to appear or go.
 */
#include "app/ui/glass/pill_text_field.h"

#include "app/ui/core/surface_markers.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/glass_surface.h"
#include "app/ui/glass/text_field.h"

#include <QEvent>
#include <QVBoxLayout>

namespace quorvel {

PillTextField::PillTextField(TextField *field, QWidget *parent) : QWidget(parent), m_field(field)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_field);
    setSizePolicy(m_field->sizePolicy());
    updateForm();
}

void PillTextField::updateForm()
{
    const bool glassLook = themeLookOf(this) != nullptr;
    const bool ownSurface = glassLook && !isInsideGlass(this);
    m_field->setPill(glassLook);
    m_field->setFilled(!ownSurface);
    m_field->setRestingOutlineHidden(ownSurface);
    if (ownSurface == (m_surface != nullptr))
        return;
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    if (ownSurface) {
        layout->removeWidget(m_field);
        m_surface = new GlassSurface(QvGlassKind::control, SurfaceShape::pill(), false, m_field);
        layout->addWidget(m_surface);
    } else {
        layout->removeWidget(m_surface);
        // The field leaves the surface first, or it would be deleted with it as its child.
        m_field->setParent(this);
        layout->addWidget(m_field);
        m_surface->hide();
        m_surface->deleteLater();
        m_surface = nullptr;
    }
}

void PillTextField::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        updateForm();
    QWidget::changeEvent(event);
}

void PillTextField::showEvent(QShowEvent *event)
{
    // Moving an ancestor sends ParentChange to that ancestor alone, so being inside glass is
    // checked again here.
    updateForm();
    QWidget::showEvent(event);
}

} // namespace quorvel
