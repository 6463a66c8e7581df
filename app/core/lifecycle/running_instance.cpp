/*
 * Links a later start to the instance already running: the later process asks until one answers,
 * and the holder turns each request into a showWindow call on its shell.
 */
#include "app/core/lifecycle/running_instance.h"

#include "app/core/lifecycle/desktop_shell.h"
#include "platform/desktop/show_window_signal.h"
#include "platform/diagnostics/log.h"

#include <QCoroTimer>

#include <chrono>

namespace quorvel {

QCoro::Task<void> showRunningInstance()
{
    // Steps of 50 ms up to 2000 ms give 40 tries, and the one after the loop makes the 41st.
    for (int waited = 0; waited < showRetryLimitMs; waited += showRetryMs) {
        if (desktop::showWindowMessage())
            co_return;
        co_await QCoro::sleepFor(std::chrono::milliseconds(showRetryMs));
    }
    if (!desktop::showWindowMessage())
        logEvent("Startup", "No running instance answered the request to show its window");
}

void serveShowWindowRequests(DesktopShell *shell)
{
    auto *server = new desktop::ShowWindowServer(shell);
    QObject::connect(server, &desktop::ShowWindowServer::showWindowRequested, shell, [shell] {
        // The shell is passed as a parameter because that lives in the coroutine frame, whereas a
        // capture would go with the temporary lambda.
        [](DesktopShell *target) -> QCoro::Task<void> {
            try {
                co_await target->call("showWindow");
            } catch (const std::exception &error) {
                logEvent("Startup", std::string("The window could not be shown: ") + error.what());
            }
        }(shell);
    });
    server->takeOver();
}

} // namespace quorvel
