#pragma once

#include <qcoro/qcorotask.h>

namespace quorvel {

// Asks the instance that holds the lock to show and raise its window. Never reaches
// this process itself; nothing happens when no instance listens.
QCoro::Task<void> showRunningInstance();

} // namespace quorvel
