#pragma once

// "After the current frame": runs a callback once, in the turn after the widget's next
// paint (not on a zero timer, which may come before anything was drawn). Nothing runs
// when the widget is gone by then; the callback itself checks whether it is still shown.

#include <functional>

class QWidget;

namespace quorvel {

void runAfterNextPaint(QWidget *widget, std::function<void()> callback);

} // namespace quorvel
