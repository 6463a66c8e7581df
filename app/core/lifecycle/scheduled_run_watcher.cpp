/*
 * Ends a scheduled run once its daily scans are complete and nobody uses the app. A scheduled
 * launch mode sets the shell and connects the signals; a task change, or the connection count
 * reaching zero, then leads to a check. The check asks mayEnd, awaits the completion answer, asks
 * mayEnd again and then runs the quit. There is no timer here, so the end is tried only on a
 * signal or a direct call.
 */
#include "app/core/lifecycle/scheduled_run_watcher.h"

#include "app/core/lifecycle/desktop_shell.h"
#include "app/core/lifecycle/quit_flow.h"
#include "app/core/lifecycle/run_end_ports.h"
#include "app/core/services/service_ports.h"

#include <algorithm>
#include <stdexcept>

namespace quorvel {

ScheduledRunWatcher::ScheduledRunWatcher(DesktopShell *shell, TaskListSource *tasks, ActionServerHandle *actionServer,
                                         DailyScanCompletion *completion, QuitSequence quit, ErrorSink showError,
                                         QObject *parent)
    : QObject(parent)
    , m_tasks(tasks)
    , m_actionServer(actionServer)
    , m_completion(completion)
    , m_quit(std::move(quit))
    , m_showError(std::move(showError))
{
    if (shell)
        watchScheduledRun(shell);
}

ScheduledRunWatcher::~ScheduledRunWatcher()
{
    for (const auto &connection : m_subscriptions)
        disconnect(connection);
}

QCoro::Task<void> ScheduledRunWatcher::watchScheduledRun(DesktopShell *shell)
{
    QPointer<ScheduledRunWatcher> self = this;
    QPointer<DesktopShell> watchedShell = shell;
    try {
        const ELaunchMode mode = co_await shell->fetchLaunchMode();
        // The wait can outlive the watcher, so self is tested before its members. With any other
        // mode m_shell stays null and check does nothing.
        if (!self || self->m_disposed || !watchedShell || mode != ELaunchMode::scheduled)
            co_return;
        self->m_shell = watchedShell;
        self->m_watching = true;
        if (self->m_tasks)
            self->m_subscriptions << connect(self->m_tasks, &TaskListSource::tasksChanged, self,
                                             &ScheduledRunWatcher::check);
        if (self->m_actionServer)
            self->m_subscriptions << connect(self->m_actionServer, &ActionServerHandle::openConnectionCountChanged,
                                             self, [self](int count) {
                                                 // Only a count of zero matters: with a client
                                                 // connected, mayEnd would refuse anyway.
                                                 if (count == 0 && self)
                                                     self->check();
                                             });
    } catch (const std::exception &error) {
        if (self && self->m_showError)
            self->m_showError(QString::fromUtf8(error.what()));
    }
}

void ScheduledRunWatcher::check()
{
    if (m_shell)
        checkScheduledRunDone(m_shell);
}

bool ScheduledRunWatcher::mayEnd(DesktopShell *shell) const
{
    // The conditions must hold at the same moment, which is why the caller asks again after a
    // wait. A null task list or action server does not stand in the way of the end.
    if (m_quitting || m_disposed || !shell || shell->windowCountsAsSeen())
        return false;
    if (m_actionServer && m_actionServer->openConnectionCount() > 0)
        return false;
    if (m_tasks) {
        const auto tasks = m_tasks->currentTasks();
        if (std::any_of(tasks.begin(), tasks.end(), [](const TaskListEntry &task) { return task.isQueuedOrRunning(); }))
            return false;
    }
    return true;
}

QCoro::Task<void> ScheduledRunWatcher::checkScheduledRunDone(DesktopShell *shell)
{
    if (!mayEnd(shell) || !m_completion)
        co_return;
    QPointer<ScheduledRunWatcher> self = this;
    QPointer<DesktopShell> watchedShell = shell;
    QString failure;
    try {
        const bool complete = co_await m_completion->isDailyScanComplete();
        if (!self || !complete)
            co_return;
        // A task queued, a client connected or the window shown while the check ran
        // keeps the run alive.
        if (!self->mayEnd(watchedShell))
            co_return;
    } catch (const std::exception &error) {
        // A failed completion check takes the same path as a failed quit: the quit is skipped, the
        // text is shown, and a later signal tries again.
        failure = quitFailureText(error);
    }
    if (self && failure.isEmpty()) {
        // Several checks may wait for the answer at once; set before the quit's first wait, this
        // makes mayEnd turn the others away.
        self->m_quitting = true;
        // A copy: the quit disposes the services, and this watcher with them.
        QuitSequence quit = self->m_quit;
        failure = co_await attemptQuit(std::move(quit));
    }
    if (!self || failure.isEmpty())
        co_return;
    self->m_quitting = false;
    if (self->m_showError)
        self->m_showError(failure);
}

QCoro::Task<void> ScheduledRunWatcher::dispose()
{
    // Makes mayEnd refuse, so a check still waiting for its answer ends without quitting.
    m_disposed = true;
    m_watching = false;
    for (const auto &connection : m_subscriptions)
        disconnect(connection);
    m_subscriptions.clear();
    co_return;
}

} // namespace quorvel
