#pragma once

namespace quorvel::worker {

// Makes the calling thread give way to the other threads of the process, the window's
// above all, for the rest of its life: for long work the window waits for without having
// to watch it (decoding a table's searches, freeing what a pass built). Asking again does
// nothing more. A lowered thread cannot raise itself back, so a thread lent to other work
// (one of a shared pool's) never calls it.
void lowerThisThreadPriority();

} // namespace quorvel::worker
