#pragma once

#include "app/core/util/enum_names.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

QUORVEL_ENUM(ENoticePermission, allowed, denied, unknown)

// Whether system notices may be shown: nothing without the desktop shell; under the
// desktop runner always allowed.
QCoro::Task<std::optional<ENoticePermission>> notificationPermission();
// Asking succeeds at once under the runner, with the same answer.
QCoro::Task<std::optional<ENoticePermission>> requestNotificationPermission();

} // namespace quorvel
