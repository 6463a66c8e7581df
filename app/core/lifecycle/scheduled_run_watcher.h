#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace quorvel {

class ActionServerHandle;
class DailyScanCompletion;
class DesktopShell;
class TaskListSource;

// Ends a run the daily job started ("--scheduled") once the day's scans are complete
// and nothing else goes on: no task queued or running, no command-line client
// connected, and the window never shown.
class ScheduledRunWatcher : public QObject
{
    Q_OBJECT

public:
    using QuitSequence = std::function<QCoro::Task<void>()>;
    using ErrorSink = std::function<void(const QString &text)>;

    // Any source may be null while its subsystem is not there; without the completion
    // check the day counts as never complete. With a shell, the watching starts at
    // once (it stays inert unless the launch mode is scheduled).
    ScheduledRunWatcher(DesktopShell *shell, TaskListSource *tasks, ActionServerHandle *actionServer,
                        DailyScanCompletion *completion, QuitSequence quit, ErrorSink showError,
                        QObject *parent = nullptr);
    ~ScheduledRunWatcher() override;

    QCoro::Task<void> watchScheduledRun(DesktopShell *shell);
    // Quits when the run may end; a failure is shown and the next change tries again.
    QCoro::Task<void> checkScheduledRunDone(DesktopShell *shell);

    bool isWatching() const { return m_watching; }
    bool isQuitting() const { return m_quitting; }

    QCoro::Task<void> dispose();

private:
    bool mayEnd(DesktopShell *shell) const;
    void check();

    QPointer<DesktopShell> m_shell;
    QPointer<TaskListSource> m_tasks;
    QPointer<ActionServerHandle> m_actionServer;
    DailyScanCompletion *m_completion;
    QuitSequence m_quit;
    ErrorSink m_showError;
    bool m_watching = false;
    bool m_quitting = false;
    bool m_disposed = false;
    QList<QMetaObject::Connection> m_subscriptions;
};

} // namespace quorvel
