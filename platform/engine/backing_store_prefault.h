#pragma once

// The first paint of a window writes every pixel of a backing store that was never
// touched: each of its pages faults in on the way (about a thousand for a 1280 x 800
// window, a third of the paint). While the first paint waits for the app, the store is
// made and its pages are faulted in on a thread of its own beside the window's thread.
// Only the page tables are made: the pixels stay as they are, so the paint may begin
// while the thread still runs.

#include <thread>

class QWindow;

namespace quorvel::engine {

// Sizes the window's backing store as its repaint will (so the paint keeps it) and
// returns the thread that faults the store's pages in; not joinable when there is
// nothing to fault in (no widget, no store in memory, a kernel without the advice).
std::thread prefaultBackingStore(QWindow *window);

} // namespace quorvel::engine
