/*
 * Wraps content in marker widgets and answers questions about the surface by walking up the
 * parents to the nearest marker of a type. The type alone carries the answer, so the walk ends at
 * the first match, the asking widget included.
 */
#include "app/ui/core/surface_markers.h"

#include "app/ui/core/theme_scope.h"

#include <QVBoxLayout>

namespace quorvel {

namespace {
template <typename Marker>
const Marker *nearestMarker(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (const auto *marker = qobject_cast<const Marker *>(w))
            return marker;
    }
    return nullptr;
}
} // namespace

SurfaceMarker::SurfaceMarker(QWidget *child, QWidget *parent) : QWidget(parent)
{
    // The layout has to exist before setChild, which adds the child to it.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setChild(child);
}

void SurfaceMarker::setChild(QWidget *child)
{
    // Going on with the same child would detach it and add it again.
    if (m_child == child)
        return;
    if (m_child) {
        layout()->removeWidget(m_child);
        // Without a parent the old child belongs to the caller, and Qt hides it.
        m_child->setParent(nullptr);
    }
    m_child = child;
    if (m_child)
        layout()->addWidget(m_child);
}

FloatingBarMarker::FloatingBarMarker(QWidget *child, QWidget *parent) : SurfaceMarker(child, parent) {}

InvertedGroupMarker::InvertedGroupMarker(QWidget *child, QWidget *parent) : SurfaceMarker(child, parent) {}

PanelMarker::PanelMarker(QWidget *child, QWidget *parent) : SurfaceMarker(child, parent) {}

double floatingBarInset(const QWidget *widget)
{
    return nearestMarker<FloatingBarMarker>(widget) ? FloatingBarMarker::barInset : 0.0;
}

bool isOnInvertedGroup(const QWidget *widget)
{
    return nearestMarker<InvertedGroupMarker>(widget) != nullptr;
}

bool isInsideGlass(const QWidget *widget)
{
    return nearestMarker<PanelMarker>(widget) != nullptr;
}

bool glassApplies(const QWidget *widget)
{
    return themeLookOf(widget) && !isInsideGlass(widget);
}

} // namespace quorvel
