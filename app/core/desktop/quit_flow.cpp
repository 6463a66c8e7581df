/*
 * Carries a quit request through to stopped services, as coroutines. confirmAndQuit asks the user
 * first if tasks are still active, then runs shutdownApp, which stops the action server, then the
 * tasks, then disposes the container. quitSequence instead takes the stopping step as a callback
 * and tells the shell to quit after it. The remaining functions answer an exit request, directly
 * or through the shell.
 */
#include "app/core/desktop/quit_flow.h"

#include "app/core/desktop/confirm_dialog.h"
#include "app/core/desktop/desktop_shell.h"
#include "app/core/desktop/desktop_texts.h"
#include "app/core/services/service_container.h"

#include <QPointer>
#include <QStringList>

namespace quorvel {

using engine::ExitResponse;

QCoro::Task<void> shutdownApp(std::shared_ptr<ServiceContainer> container)
{
    // A repeated call after disposal ends here, before anything is looked up in the container.
    if (!container || container->isDisposed())
        co_return;
    if (auto *server = container->find<ActionServerHandle>())
        co_await server->stop();
    if (auto *tasks = container->find<TaskListSource>())
        co_await tasks->stopAllAndWait();
    // Disposal comes last because the server and task pointers above were obtained from this
    // container and are used until here.
    co_await container->disposeAll();
}

QCoro::Task<void> quitSequence(std::function<QCoro::Task<void>()> stopServices, DesktopShell *shell)
{
    // The shell can be destroyed while the services are stopping; the guarded pointer then turns
    // null and the last step is skipped.
    QPointer<DesktopShell> watchedShell = shell;
    if (stopServices)
        co_await stopServices();
    if (watchedShell)
        co_await watchedShell->quitDesktopApp();
}

QString quitConfirmationText(const QList<TaskListEntry> &activeTasks)
{
    constexpr int shown = 5;
    QStringList lines {desktopTexts::quitMessage()};
    for (int i = 0; i < activeTasks.size() && i < shown; ++i) {
        const TaskListEntry &task = activeTasks.at(i);
        lines << QStringLiteral("\u2022 ") + task.targetLabel + QStringLiteral(" \u00B7 ") + task.kindLabel
                     + QStringLiteral(" \u2014 ") + task.progressText;
    }
    // With 7 active tasks, five are listed and the last line reads "and 2 more"; with exactly 5 no
    // such line is added.
    if (activeTasks.size() > shown)
        lines << desktopTexts::more(int(activeTasks.size()) - shown);
    return lines.join(QLatin1Char('\n'));
}

QCoro::Task<bool> confirmAndQuit(bool force)
{
    const std::shared_ptr<ServiceContainer> container = currentServices().value();
    // The question is skipped when forced, without a shell, or without a container to take tasks
    // from.
    if (desktopShell() && container && !force) {
        QList<TaskListEntry> active;
        if (auto *tasks = container->find<TaskListSource>()) {
            for (const TaskListEntry &task : tasks->currentTasks()) {
                if (task.isQueuedOrRunning())
                    active << task;
            }
        }
        if (!active.isEmpty()) {
            ConfirmRequest question {desktopTexts::cancel(), desktopTexts::quitConfirm(),
                                     quitConfirmationText(active), desktopTexts::quitTitle()};
            const bool confirmed = co_await confirmWithDialog(std::move(question));
            // Declining returns before shutdownApp, so the services and tasks are left running.
            if (!confirmed)
                co_return false;
        }
    }
    co_await shutdownApp(container);
    co_return true;
}

QCoro::Task<ExitResponse> answerExitAtOnce()
{
    co_return ExitResponse::exit;
}

QCoro::Task<ExitResponse> answerExitRequest(DesktopShell *shell)
{
    if (!shell)
        co_return ExitResponse::exit;
    co_return co_await shell->decideExit();
}

} // namespace quorvel
