#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace quorvel {

class ActionServerHandle;
class DesktopShell;
class TaskListSource;

// A one-shot timer that can be swapped for a hand-driven one in tests.
class IdleTimer
{
public:
    virtual ~IdleTimer() = default;
    virtual void start(std::chrono::milliseconds delay, std::function<void()> onTimeout) = 0;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

class QtIdleTimer : public IdleTimer
{
public:
    QtIdleTimer();
    void start(std::chrono::milliseconds delay, std::function<void()> onTimeout) override;
    void cancel() override;
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    QMetaObject::Connection m_connection;
};

// Ends a background run 120 seconds after the app became idle, as long as the user
// never saw its window. Any change of the task list or of the action server's open
// connections starts the wait again from zero, or keeps it off while the app is busy.
class IdleQuitWatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds idleDelay{120};

    using QuitSequence = std::function<QCoro::Task<void>()>;
    using ErrorSink = std::function<void(const QString &text)>;

    // Either source may be null while its subsystem is not there. With a shell, the
    // watching starts at once (it stays inert unless the launch mode is background).
    IdleQuitWatcher(DesktopShell *shell, TaskListSource *tasks, ActionServerHandle *actionServer,
                    std::unique_ptr<IdleTimer> timer, QuitSequence quit, ErrorSink showError,
                    QObject *parent = nullptr);
    ~IdleQuitWatcher() override;

    QCoro::Task<void> watchBackgroundRun(DesktopShell *shell);
    // Cancels the pending wait and starts a new one unless the app is busy or quitting.
    void scheduleIdleQuit();
    bool isAppBusy() const;
    // The timer's action: quits when still idle; a failed quit is shown and retried later.
    QCoro::Task<void> idleQuit();

    bool isWatching() const { return !m_shell.isNull(); }
    bool isQuitting() const { return m_quitting; }
    bool isArmed() const { return m_timer->isActive(); }

    // Stops the timer and every subscription.
    QCoro::Task<void> dispose();

private:
    QPointer<DesktopShell> m_shell;
    QPointer<TaskListSource> m_tasks;
    QPointer<ActionServerHandle> m_actionServer;
    std::unique_ptr<IdleTimer> m_timer;
    QuitSequence m_quit;
    ErrorSink m_showError;
    bool m_quitting = false;
    bool m_disposed = false;
    QList<QMetaObject::Connection> m_subscriptions;
};

} // namespace quorvel
