/*
 * Wraps the menu's entries in a FrostedGlass and dresses both from the theme around the menu.
 * takeLook does all of the dressing, in the constructor and again on a new parent, a new palette
 * and each show.
 */
#include "app/ui/glass/menu_surface.h"

#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/frosted_glass.h"

#include <QEvent>
#include <QVBoxLayout>

namespace quorvel {

MenuSurface::MenuSurface(QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
    , m_inset(new QWidget)
    , m_glass(new FrostedGlass(m_inset))
{
    auto *inset = new QVBoxLayout(m_inset);
    inset->setContentsMargins(5, 5, 5, 5);
    if (m_child)
        inset->addWidget(m_child);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_glass);
    m_glass->setBlurSigma(6);
    takeLook();
}

void MenuSurface::takeLook()
{
    if (m_taking)
        return;
    // Set for the whole pass, so that a change event arriving while the look is applied does not
    // start the pass again.
    m_taking = true;
    const GlassLook *look = themeLookOf(this);
    const bool dark = themeOf(this).dark;
    m_glass->setShape(SurfaceShape::rounded(look ? look->radiusMenu : 10));
    m_glass->setBorder(look ? look->glassBorder : paletteBorder(this).rgba());
    m_glass->setTint(paletteOverlaySurface(this).rgba());
    m_glass->setShadows(popoverShadows(dark));
    // Inside the menu, rows under the pointer take the selected fill.
    AppTheme inside = themeOf(this);
    inside.palette = inside.palette.with(PaletteRole::hover, inside.palette.rgba(PaletteRole::selectedFill));
    // The scope goes on the inset alone: the entries see the changed hover colour, while the glass
    // outside it keeps the surrounding theme.
    ThemeScope::install(m_inset, inside);
    m_taking = false;
}

void MenuSurface::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange)
        takeLook();
    QWidget::changeEvent(event);
}

void MenuSurface::showEvent(QShowEvent *event)
{
    takeLook();
    QWidget::showEvent(event);
}

} // namespace quorvel
