/*
 * Turns the owner's mouse, key and focus events into hover, press and activation of one drawn
 * rectangle. A press over the place arms the button, moving off disarms it, and a release while
 * still armed runs the action; a key runs it directly. The place is asked for anew at each use, so
 * it may move between events.
 */
#include "app/ui/controls/drawn_button.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace quorvel {

DrawnButton::DrawnButton(QWidget *owner, std::function<QRect()> place, std::function<void()> activate)
    : m_owner(owner)
    , m_place(std::move(place))
    , m_activate(std::move(activate))
{}

bool DrawnButton::showsHalo() const
{
    return m_haloShown && m_owner->hasFocus();
}

bool DrawnButton::isOver(const QMouseEvent *event) const
{
    return m_place().contains(event->position().toPoint());
}

void DrawnButton::setHovered(bool hovered)
{
    // Mouse moves come in a stream, so the cursor and the repaint are touched only when the state
    // changes.
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    // The click cursor only over the button.
    if (hovered)
        m_owner->setCursor(Qt::PointingHandCursor);
    else
        m_owner->unsetCursor();
    m_owner->update(m_place());
}

void DrawnButton::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    m_owner->update(m_place());
}

bool DrawnButton::mousePress(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isOver(event))
        return false;
    m_owner->setFocus(Qt::MouseFocusReason);
    setPressed(true);
    event->accept();
    return true;
}

void DrawnButton::mouseMove(QMouseEvent *event)
{
    const bool over = isOver(event);
    setHovered(over);
    // Dragging off the button takes the press back, as a stock button does.
    if (m_pressed && !over)
        setPressed(false);
}

bool DrawnButton::mouseRelease(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return false;
    setPressed(false);
    event->accept();
    // The press is cleared and the event accepted before the action runs. The place is checked
    // once more, as it may have moved since the last mouse move.
    if (isOver(event))
        m_activate();
    return true;
}

void DrawnButton::leave()
{
    setHovered(false);
}

bool DrawnButton::keyPress(QKeyEvent *event)
{
    const int key = event->key();
    // A held key activates once, as its repeats are refused. With an empty place there is no
    // button, and the key stays with the owner.
    if ((key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter) || event->isAutoRepeat() ||
        m_place().isEmpty())
        return false;
    // Using a key brings up the halo even if the focus came from a click.
    m_haloShown = true;
    m_owner->update(m_place());
    event->accept();
    m_activate();
    return true;
}

void DrawnButton::focusIn(QFocusEvent *event)
{
    // The halo only for focus the keyboard gave, as the app's buttons show it.
    const Qt::FocusReason reason = event->reason();
    m_haloShown = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    m_owner->update(m_place());
}

void DrawnButton::focusOut()
{
    m_haloShown = false;
    m_owner->update(m_place());
}

} // namespace quorvel
