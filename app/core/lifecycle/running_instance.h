#pragma once

#include <qcoro/qcorotask.h>

namespace quorvel {

class DesktopShell;

// Asks the instance that holds the lock to show and raise its window. Never reaches
// this process itself; nothing happens when no instance listens.
QCoro::Task<void> showRunningInstance();

// For the process that holds the instance lock, and so owns the show-window
// socket: from now on a later start's request asks the runner to show and raise
// the window. The listener lives as long as the shell.
void serveShowWindowRequests(DesktopShell *shell);

} // namespace quorvel
