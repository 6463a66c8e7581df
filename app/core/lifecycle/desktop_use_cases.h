#pragma once

// The small services over the desktop shell that screens take from the container:
// each holds nothing and does one thing through the shell of the process.

#include "app/core/lifecycle/notice_permission.h"
#include "platform/engine/encodable_value.h"

#include <qcoro/qcorotask.h>

#include <optional>
#include <string>

namespace quorvel {

// Whether the app runs under the desktop runner (a shell of the process exists).
struct DesktopShellPresence
{
    bool isPresent() const;
};

// Asks the runner to switch the daily scan job on again where the user switched it off.
struct TaskSchedulerOpener
{
    // Nothing happens without the runner.
    QCoro::Task<void> open() const;
};

struct NoticePermissionRead
{
    QCoro::Task<std::optional<ENoticePermission>> read() const;
};

struct NoticePermissionAsk
{
    QCoro::Task<std::optional<ENoticePermission>> ask() const;
};

// Any call of the runner by its method name; fails without the runner.
struct DesktopShellCall
{
    QCoro::Task<engine::EncodableValue> call(std::string method,
                                             engine::EncodableValue arguments = engine::EncodableValue()) const;
};

} // namespace quorvel
