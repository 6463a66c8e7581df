#pragma once

// Every widget shown before its window is on screen asks for a repaint of itself, and
// those requests wait in the event queue while the window's first exposure paints the
// whole window. Delivered after that paint, they would paint the same pixels once more.
// This drops them at the first exposure that covers the window: the paint that follows
// answers every request made before it.

class QWidget;

namespace quorvel::runner {

// Watches the window's first exposure (the window must have its native window).
void dropUpdatesBeforeFirstPaint(QWidget *window);

} // namespace quorvel::runner
