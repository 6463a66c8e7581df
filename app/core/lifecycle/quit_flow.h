#pragma once

#include "app/core/lifecycle/error_notice.h"
#include "app/core/services/service_ports.h"
#include "platform/engine/engine_host.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace quorvel {

class DesktopShell;
class ServiceContainer;

struct ShutdownOptions
{
    // How long one step may take before the quit goes on without it: a service whose
    // stop never ends must not keep the app from quitting.
    std::chrono::milliseconds stepLimit{5000};
    // Where a failed notice send is shown: an error notice of the running services.
    std::function<void(const QString &text)> showError = &showErrorNotice;
};

// Stops what the app runs, in order: the action server, the scan engine and the
// tasks, the rank notices that still wait (sent while notices are allowed), the
// window's screens (the container is no longer published, when it was), then the
// services themselves (newest first). Without a container there is nothing to stop.
// A second call while one runs for the same container waits for that one. A step
// that fails ends the shutdown with its failure; one that outlasts the limit is left
// behind.
QCoro::Task<void> shutdownApp(std::shared_ptr<ServiceContainer> container, ShutdownOptions options = ShutdownOptions());
// Whether a shutdown of the container has begun (or is over): what it stopped must not
// be started again.
bool isShutdownStarted(const ServiceContainer &container);

// The scan engine's stop, then the task queue's stop and wait, each within the limit;
// the shutdown's second step, and what a backup restore runs before it replaces the
// data.
QCoro::Task<void> stopScansAndTasks(std::shared_ptr<ServiceContainer> container,
                                    std::chrono::milliseconds limit = ShutdownOptions{}.stepLimit);

// The app ends on its own (idle background run, scheduled run with nothing to do):
// stop the services, then ask the runner to quit when there is a shell.
QCoro::Task<void> quitSequence(std::function<QCoro::Task<void>()> stopServices, DesktopShell *shell);

// Runs a quit of the app on its own (an idle or finished run) and gives the text of
// its failure, or an empty text once the app is on its way out.
QCoro::Task<QString> attemptQuit(std::function<QCoro::Task<void>()> quit);
// The text a failure is shown with.
QString quitFailureText(const std::exception &error);

// The quit question's content for the tasks that still run: the quit message, then up
// to five task lines ("• target · kind — progress") and a line for the rest.
QString quitConfirmationText(const QList<TaskListEntry> &activeTasks);

// Whether the app may end now. With tasks queued or running (and no forced quit) the
// user is asked first; once the answer allows it, the shutdown runs and true is given.
// A quit asked for while another one is still asking or shutting down does nothing
// and gives false: the first one decides.
QCoro::Task<bool> confirmAndQuit(bool force);
bool isQuitInProgress();

// The answer to a request to end the application before the app listens for quits:
// exit, every time, at once.
QCoro::Task<engine::ExitResponse> answerExitAtOnce();

// The toolkit's exit hook: exit without a shell, else the shell's decision.
QCoro::Task<engine::ExitResponse> answerExitRequest(DesktopShell *shell);

} // namespace quorvel
