#pragma once

// A button a widget draws among its own pieces, where a page holds too many of them for a
// widget each: the pointer's hover and press over its place, Space or Enter while the widget
// has the focus, and the halo that focus from the keyboard shows, as the app's buttons
// behave. The owner draws it and hands its input events here first.
#include <QRect>

#include <functional>

class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QWidget;

namespace quorvel {

class DrawnButton
{
public:
    // `place` gives where the button is drawn in the owner, an empty rectangle while it has
    // none; `activate` runs on a click or a key.
    DrawnButton(QWidget *owner, std::function<QRect()> place, std::function<void()> activate);

    bool hovered() const { return m_hovered; }
    bool pressed() const { return m_pressed; }
    // The halo shows while the owner has focus the keyboard gave it.
    bool showsHalo() const;

    // Each returns whether the button took the event; the owner passes on the others.
    bool mousePress(QMouseEvent *event);
    void mouseMove(QMouseEvent *event);
    bool mouseRelease(QMouseEvent *event);
    void leave();
    bool keyPress(QKeyEvent *event);
    void focusIn(QFocusEvent *event);
    void focusOut();

private:
    bool isOver(const QMouseEvent *event) const;
    void setHovered(bool hovered);
    void setPressed(bool pressed);

    QWidget *m_owner;
    std::function<QRect()> m_place;
    std::function<void()> m_activate;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_haloShown = false;
};

} // namespace quorvel
