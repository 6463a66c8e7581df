#pragma once

// Work the window needs but its first frame does not (its icon for the window manager):
// run on the turn of the event loop after the window's first exposure has painted it, so
// that the first frame does not wait for it. A window never shown never runs it.

#include <functional>

class QWidget;

namespace quorvel::runner {

// The window must have its native window.
void runAfterFirstPaint(QWidget *window, std::function<void()> work);

} // namespace quorvel::runner
