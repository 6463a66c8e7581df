#pragma once

namespace quorvel::desktop {

// Takes the exclusive lock on "app.lock" in the support folder (created when missing).
// True when this process holds it (now or from an earlier call; a repeated call takes
// no second lock), false when another process holds it. The lock stays until the
// process ends; programs this process starts do not inherit it.
// Other failures throw DesktopError.
bool acquireInstanceLock();

// The lock on one given file, for callers that keep their own slot.
// Same outcomes as acquireInstanceLock. `fd` receives the open descriptor on success.
bool tryLockFile(const char *path, int *fd);

} // namespace quorvel::desktop
