#pragma once

namespace quorvel::desktop {

// Takes the exclusive lock on "app.lock" in the support folder (created when missing).
// True when this process holds it (now or from an earlier call; a repeated call takes
// no second lock), false when another process holds it. The lock stays until the
// process ends; programs this process starts do not inherit it.
// Other failures throw DesktopError.
bool acquireInstanceLock();

} // namespace quorvel::desktop
