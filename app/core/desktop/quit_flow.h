#pragma once

#include "app/core/services/service_ports.h"
#include "platform/engine/engine_host.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace quorvel {

class DesktopShell;
class ServiceContainer;

// Stops what the app runs, in order: the action server, the scans and tasks, then the
// services themselves (newest first). Without a container there is nothing to stop.
QCoro::Task<void> shutdownApp(std::shared_ptr<ServiceContainer> container);

// The app ends on its own (idle background run, scheduled run with nothing to do):
// stop the services, then ask the runner to quit when there is a shell.
QCoro::Task<void> quitSequence(std::function<QCoro::Task<void>()> stopServices, DesktopShell *shell);

// The quit question's content for the tasks that still run: the quit message, then up
// to five task lines ("• target · kind — progress") and a line for the rest.
QString quitConfirmationText(const QList<TaskListEntry> &activeTasks);

// Whether the app may end now. With tasks queued or running (and no forced quit) the
// user is asked first; once the answer allows it, the shutdown runs and true is given.
QCoro::Task<bool> confirmAndQuit(bool force);

// The answer to a request to end the application before the app listens for quits:
// exit, every time, at once.
QCoro::Task<engine::ExitResponse> answerExitAtOnce();

// The toolkit's exit hook: exit without a shell, else the shell's decision.
QCoro::Task<engine::ExitResponse> answerExitRequest(DesktopShell *shell);

} // namespace quorvel
