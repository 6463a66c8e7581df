/*
 * Keeps one content widget made by the builder and replaces it when the hover flag flips; repeated
 * enter or leave events with the flag unchanged build nothing.
 */
#include "app/ui/keywords/hover_area.h"

#include <QVBoxLayout>

namespace quorvel {

HoverArea::HoverArea(Builder builder, QWidget *parent)
    : QWidget(parent)
    , m_builder(std::move(builder))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    rebuild();
}

void HoverArea::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    if (m_hovered)
        return;
    m_hovered = true;
    rebuild();
}

void HoverArea::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (!m_hovered)
        return;
    m_hovered = false;
    rebuild();
}

// The old content is deleted later, not at once, since it may still be handling an event. An empty
// builder or a null result leaves the area empty.
void HoverArea::rebuild()
{
    if (m_content) {
        m_layout->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
        m_content = nullptr;
    }
    if (!m_builder)
        return;
    m_content = m_builder(this, m_hovered);
    if (m_content)
        m_layout->addWidget(m_content);
}

} // namespace quorvel
