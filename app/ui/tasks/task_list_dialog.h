#pragma once
// The task list over the window: the active tasks (the running ones first) with a stop
// button each, then the finished ones, newest first; an empty state when there are none.
// It follows the shared task list in place: rows are kept by task id, so the scroll
// position, focus and a running row's bar survive every change.
#include "app/core/tasks/task_record.h"
#include "app/core/util/reactive_value.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class DialogLayer;
class EmptyState;
class PillButton;
class TaskRow;

// What the list changes, through the task queue.
struct TaskListActions
{
    std::function<void(const QString &taskId)> stopTask;
    std::function<void()> clearFinishedTasks;
};

// The dialog's body.
class TaskListView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int dialogWidth = 580;
    static constexpr int dialogHeight = 540;

    TaskListView(const ReactiveValue<QList<TaskRecord>> &tasks, TaskListActions actions, QWidget *parent = nullptr);

    EmptyState *emptyState() const { return m_empty; }
    QLabel *activeHeader() const { return m_activeHeader; }
    QLabel *finishedHeader() const { return m_finishedHeader; }
    // The rows in the order shown, the active section first.
    QList<TaskRow *> rows() const { return m_order; }
    QList<TaskRow *> activeRows() const;
    QList<TaskRow *> finishedRows() const;
    TaskRow *row(const QString &taskId) const { return m_rows.value(taskId); }
    bool hasFinished() const { return !finishedRows().isEmpty(); }
    // How many times the rows were laid out anew (a change of order or of the set).
    int relayouts() const { return m_relayouts; }

signals:
    void finishedPresenceChanged(bool hasFinished);

private:
    void refresh();

    const ReactiveValue<QList<TaskRecord>> &m_tasks;
    TaskListActions m_actions;
    QVBoxLayout *m_column;
    EmptyState *m_empty;
    QLabel *m_activeHeader;
    QLabel *m_finishedHeader;
    QHash<QString, TaskRow *> m_rows;
    QList<TaskRow *> m_order;
    int m_activeCount = 0;
    int m_relayouts = 0;
};

// Opens the task list over the context's window, or brings back the one already open.
DialogLayer *openTaskList(QWidget *context, const ReactiveValue<QList<TaskRecord>> &tasks, TaskListActions actions);

} // namespace quorvel
