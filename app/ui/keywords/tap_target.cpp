/*
 * A press arms the target, and a release over it runs the stored action; leaving in between
 * disarms it. setAction and the constructor both go through updateInputForm, so the enabled state
 * and the cursor stay in step with the action.
 */
#include "app/ui/keywords/tap_target.h"

#include "app/ui/marks/hover_hint.h"

#include <QMouseEvent>

namespace quorvel {

TapTarget::TapTarget(QSize size, std::function<void()> action, QWidget *parent)
    : QWidget(parent)
    , m_action(std::move(action))
{
    setFixedSize(size);
    setAttribute(Qt::WA_Hover);
    updateInputForm();
}

void TapTarget::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    updateInputForm();
}

void TapTarget::setHintText(const QString &text)
{
    setAccessibleName(text);
    // The hint is created on the first text and reused for later ones.
    if (!m_hint)
        m_hint = new HoverHint(this, text);
    else
        m_hint->setText(text);
}

void TapTarget::updateInputForm()
{
    setEnabled(hasAction());
    setCursor(hasAction() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TapTarget::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void TapTarget::leaveEvent(QEvent *event)
{
    m_hovered = false;
    // A release that arrives after the pointer has left finds no press and is passed on.
    m_pressed = false;
    update();
    QWidget::leaveEvent(event);
}

void TapTarget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !hasAction()) {
        event->ignore();
        return;
    }
    m_pressed = true;
    event->accept();
}

void TapTarget::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasPressed = m_pressed;
    m_pressed = false;
    if (event->button() != Qt::LeftButton || !wasPressed) {
        event->ignore();
        return;
    }
    event->accept();
    // The modifiers are stored before the action runs, because the action reads them through
    // clickModifiers.
    m_clickModifiers = event->modifiers();
    if (rect().contains(event->position().toPoint()) && m_action) {
        // The action may rebuild the owner and delete this target: copy it first.
        const auto action = m_action;
        action();
    }
}

} // namespace quorvel
