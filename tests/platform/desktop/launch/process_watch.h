#pragma once

#include <QList>
#include <QString>

namespace quorvel::test {

// Whether a process runs (a zombie waiting for its parent counts as gone).
bool isProcessAlive(qint64 pid);
// The running processes whose process group is the given one.
QList<qint64> processesOfGroup(qint64 group);
// Waits (really) until the process is gone, at most the given time.
bool waitUntilGone(qint64 pid, int milliseconds);

} // namespace quorvel::test
