#pragma once

#include <qcoro/qcorotask.h>

namespace quorvel {

class DesktopShell;

// Asks the instance that holds the lock to show and raise its window. Never reaches
// this process itself. The holder listens only just after it took the lock, so a start
// that lost the lock a moment ago asks again, every showRetryMs for up to
// showRetryLimitMs; nothing happens when no instance listens by then.
QCoro::Task<void> showRunningInstance();
inline constexpr int showRetryMs = 50;
inline constexpr int showRetryLimitMs = 2000;

// For the process that holds the instance lock, and so owns the show-window
// socket: from now on a later start's request asks the runner to show and raise
// the window. The listener lives as long as the shell.
void serveShowWindowRequests(DesktopShell *shell);

} // namespace quorvel
