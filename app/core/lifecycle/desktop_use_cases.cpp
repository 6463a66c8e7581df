/*
 * Looks the process's desktop shell up anew on each call, so an absent shell is an ordinary answer
 * for presence, the scheduler and permissions, and an error only for a general call.
 */
#include "app/core/lifecycle/desktop_use_cases.h"

#include "app/core/lifecycle/desktop_shell.h"

namespace quorvel {

bool DesktopShellPresence::isPresent() const
{
    return desktopShell() != nullptr;
}

QCoro::Task<void> TaskSchedulerOpener::open() const
{
    DesktopShell *shell = desktopShell();
    if (!shell)
        co_return;
    co_await shell->call("openTaskScheduler");
}

QCoro::Task<std::optional<ENoticePermission>> NoticePermissionRead::read() const
{
    co_return co_await notificationPermission();
}

QCoro::Task<std::optional<ENoticePermission>> NoticePermissionAsk::ask() const
{
    co_return co_await requestNotificationPermission();
}

QCoro::Task<engine::EncodableValue> DesktopShellCall::call(std::string method, engine::EncodableValue arguments) const
{
    // Throwing inside the coroutine means the caller meets the ShellError when it awaits the task,
    // not at the plain call.
    DesktopShell *shell = desktopShell();
    if (!shell)
        throw ShellError(
            QStringLiteral("The desktop runner is not there to answer %1").arg(QString::fromStdString(method)));
    co_return co_await shell->call(method, std::move(arguments));
}

} // namespace quorvel
