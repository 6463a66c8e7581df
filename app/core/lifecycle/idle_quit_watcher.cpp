/*
 * Ends a background run once the app has been idle for a full delay. The constructor asks the
 * shell for its launch mode, and only a background answer sets the shell and connects the change
 * signals. Each signal restarts the timer or leaves it off, and its expiry checks for idleness
 * again before running the quit. A failed quit clears the quitting flag, so a later signal can arm
 * the timer again.
 */
#include "app/core/lifecycle/idle_quit_watcher.h"

#include "app/core/lifecycle/desktop_shell.h"
#include "app/core/lifecycle/quit_flow.h"
#include "app/core/services/service_ports.h"

#include <algorithm>
#include <stdexcept>

namespace quorvel {

QtIdleTimer::QtIdleTimer()
{
    m_timer.setSingleShot(true);
}

void QtIdleTimer::start(std::chrono::milliseconds delay, std::function<void()> onTimeout)
{
    // Drops the earlier connection too; otherwise a second start would leave two callbacks on the
    // same timeout.
    cancel();
    m_connection = QObject::connect(&m_timer, &QTimer::timeout, std::move(onTimeout));
    m_timer.start(delay);
}

void QtIdleTimer::cancel()
{
    m_timer.stop();
    QObject::disconnect(m_connection);
}

IdleQuitWatcher::IdleQuitWatcher(DesktopShell *shell, TaskListSource *tasks, ActionServerHandle *actionServer,
                                 std::unique_ptr<IdleTimer> timer, QuitSequence quit, ErrorSink showError,
                                 QObject *parent)
    : QObject(parent)
    , m_tasks(tasks)
    , m_actionServer(actionServer)
    , m_timer(timer ? std::move(timer) : std::make_unique<QtIdleTimer>())
    , m_quit(std::move(quit))
    , m_showError(std::move(showError))
{
    if (shell)
        watchBackgroundRun(shell);
}

IdleQuitWatcher::~IdleQuitWatcher()
{
    m_timer->cancel();
    for (const auto &connection : m_subscriptions)
        disconnect(connection);
}

QCoro::Task<void> IdleQuitWatcher::watchBackgroundRun(DesktopShell *shell)
{
    // The launch mode arrives after a wait in which the watcher or the shell may be deleted, so
    // both are held weakly and checked before any member is used.
    QPointer<IdleQuitWatcher> self = this;
    QPointer<DesktopShell> watchedShell = shell;
    try {
        const ELaunchMode mode = co_await shell->fetchLaunchMode();
        if (!self || self->m_disposed || !watchedShell || mode != ELaunchMode::background)
            co_return;
        self->m_shell = watchedShell;
        if (self->m_tasks)
            self->m_subscriptions << connect(self->m_tasks, &TaskListSource::tasksChanged, self,
                                             &IdleQuitWatcher::scheduleIdleQuit);
        if (self->m_actionServer)
            self->m_subscriptions << connect(self->m_actionServer, &ActionServerHandle::openConnectionCountChanged,
                                             self, &IdleQuitWatcher::scheduleIdleQuit);
        // No signal need come in a run that starts idle, so the first wait is armed here.
        self->scheduleIdleQuit();
    } catch (const std::exception &error) {
        if (self && self->m_showError)
            self->m_showError(QString::fromUtf8(error.what()));
    }
}

void IdleQuitWatcher::scheduleIdleQuit()
{
    m_timer->cancel();
    if (m_quitting || m_disposed || isAppBusy())
        return;
    QPointer<IdleQuitWatcher> self = this;
    m_timer->start(idleDelay, [self] {
        if (self)
            self->idleQuit();
    });
}

bool IdleQuitWatcher::isAppBusy() const
{
    // Until a background launch is confirmed there is no shell, and reporting busy keeps the timer
    // from being armed.
    if (!m_shell)
        return true;
    if (m_shell->windowCountsAsSeen())
        return true;
    if (m_actionServer && m_actionServer->openConnectionCount() > 0)
        return true;
    if (m_tasks) {
        const auto tasks = m_tasks->currentTasks();
        if (std::any_of(tasks.begin(), tasks.end(), [](const TaskListEntry &task) { return task.isQueuedOrRunning(); }))
            return true;
    }
    return false;
}

QCoro::Task<void> IdleQuitWatcher::idleQuit()
{
    if (m_quitting || m_disposed || isAppBusy())
        co_return;
    // Set before the quit's first wait, so signals sent while it stops the tasks cannot arm the
    // timer again.
    m_quitting = true;
    QPointer<IdleQuitWatcher> self = this;
    // A copy: the quit disposes the services, and this watcher with them.
    QuitSequence quit = m_quit;
    const QString failure = co_await attemptQuit(std::move(quit));
    if (!self || failure.isEmpty())
        co_return;
    // Stay running; the next change of tasks or connections tries again.
    self->m_quitting = false;
    if (self->m_showError)
        self->m_showError(failure);
}

QCoro::Task<void> IdleQuitWatcher::dispose()
{
    // Read by watchBackgroundRun after its wait, so a launch mode that arrives late connects
    // nothing.
    m_disposed = true;
    m_timer->cancel();
    for (const auto &connection : m_subscriptions)
        disconnect(connection);
    m_subscriptions.clear();
    co_return;
}

} // namespace quorvel
