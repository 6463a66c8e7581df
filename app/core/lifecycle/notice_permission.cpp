/*
 * Derives the notice permission from the presence of the desktop shell alone, so asking for it
 * prompts nobody and changes nothing.
 */
#include "app/core/lifecycle/notice_permission.h"

#include "app/core/lifecycle/desktop_shell.h"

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
