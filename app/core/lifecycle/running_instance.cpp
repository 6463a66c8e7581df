#include "app/core/lifecycle/running_instance.h"

#include "platform/desktop/show_window_signal.h"
#include "platform/diagnostics/log.h"

namespace quorvel {

QCoro::Task<void> showRunningInstance()
{
    if (!desktop::showWindowMessage())
        logEvent("Startup", "No running instance answered the request to show its window");
    co_return;
}

} // namespace quorvel
