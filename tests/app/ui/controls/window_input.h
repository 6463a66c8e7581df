#pragma once
// The pointer as a user moves it: a press, release or move given to the top-level window
// at a control's place, so the window finds the widget under it (a widget that lets the
// pointer through, or hides its children from it, is passed over as on screen).
#include "tests/support/test_support.h"

#include <QCoreApplication>
#include <QScrollArea>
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
// nothing else is drawn over it; false when it never is. Layouts still asked for are done
// first: one done between the press and the release could move the control from under it.
// Inside `scrolledIn`, the area is scrolled to the control again before each look, as the
// user scrolls back to a control that content arriving above it pushed away.
inline bool clickInWindowOnceShown(QWidget *control, QScrollArea *scrolledIn = nullptr)
{
    const auto under = [control, scrolledIn] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (scrolledIn)
            scrolledIn->ensureWidgetVisible(control, 0, 0);
        QWidget *hit = control->window()->childAt(windowPointOf(control));
        return hit && (hit == control || control->isAncestorOf(hit));
    };
    if (!spinUntil(under))
        return false;
    clickInWindow(control);
    return true;
}

// Scrolls the area until the whole control shows in its viewport, as the user scrolls to
// it: again after each layout still asked for, which may move it; false when it never does.
inline bool scrolledIntoView(QScrollArea *area, QWidget *control)
{
    return spinUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        area->ensureWidgetVisible(control, 0, 0);
        const QRect shown(control->mapTo(area->viewport(), QPoint(0, 0)), control->size());
        return control->isVisible() && area->viewport()->rect().contains(shown);
    });
}

inline void moveInWindow(const QWidget *control, std::optional<QPoint> at = std::nullopt)
{
    QTest::mouseMove(control->window()->windowHandle(), windowPointOf(control, at));
}

} // namespace quorvel::test
