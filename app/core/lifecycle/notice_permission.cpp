#include "app/core/desktop/notice_permission.h"

#include "app/core/desktop/desktop_shell.h"

namespace quorvel {

QCoro::Task<std::optional<ENoticePermission>> notificationPermission()
{
    if (!desktopShell())
        co_return std::nullopt;
    co_return ENoticePermission::allowed;
}

QCoro::Task<std::optional<ENoticePermission>> requestNotificationPermission()
{
    co_return co_await notificationPermission();
}

} // namespace quorvel
