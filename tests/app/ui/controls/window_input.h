#pragma once
// The pointer as a user moves it: a press, release or move given to the top-level window
// at a control's place, so the window finds the widget under it (a widget that lets the
// pointer through, or hides its children from it, is passed over as on screen).
#include "tests/support/test_support.h"

#include <QTest>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace quorvel::test {

// The control's point (its centre by default) in its window's coordinates.
inline QPoint windowPointOf(const QWidget *control, std::optional<QPoint> at = std::nullopt)
{
    return control->mapTo(control->window(), at.value_or(control->rect().center()));
}

inline void clickInWindow(const QWidget *control, std::optional<QPoint> at = std::nullopt,
                          Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton)
{
    QWindow *window = control->window()->windowHandle();
    const QPoint point = windowPointOf(control, at);
    // The pointer comes to the point first, as a hand's does.
    QTest::mouseMove(window, point);
    QTest::mouseClick(window, button, modifiers, point);
}

// The user's click at the centre of the control, once the control is laid out there and
// nothing else is drawn over it; false when it never is.
inline bool clickInWindowOnceShown(const QWidget *control)
{
    const auto under = [control] {
        QWidget *hit = control->window()->childAt(windowPointOf(control));
        return hit && (hit == control || control->isAncestorOf(hit));
    };
    if (!spinUntil(under))
        return false;
    clickInWindow(control);
    return true;
}

inline void moveInWindow(const QWidget *control, std::optional<QPoint> at = std::nullopt)
{
    QTest::mouseMove(control->window()->windowHandle(), windowPointOf(control, at));
}

} // namespace quorvel::test
