#pragma once

#include <QString>

namespace quorvel::desktop {

// Shows "Quorvel could not start" with the reason as a desktop notice and waits
// (at most noticeWaitMs) until the notification server took it, since the process
// ends right after. False when there is no session bus or no server answered.
bool showStartFailureNotice(const QString &reason);

inline constexpr int noticeWaitMs = 3000;

} // namespace quorvel::desktop
