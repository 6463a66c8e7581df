#pragma once
// The task list over the window: the active tasks (the running ones first) with a stop
// button each, then the finished ones, newest first; an empty state when there are none.
// It follows the shared task list through a keyed builder: rows are kept by task id, so
// the scroll position, focus and a running row's bar survive every change.
#include "app/core/tasks/task_record.h"
#include "app/core/util/reactive_value.h"
#include "app/ui/core/value_builder.h"

#include <QList>

#include <functional>

class QLabel;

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

// The dialog's body, built at its first show and again a turn after each change. Of the
// finished tasks the newest `finishedPage` get rows at first, the next ones each time the
// list is scrolled near its end.
class TaskListView : public ValueBuilder
{
    Q_OBJECT
public:
    static constexpr int dialogWidth = 580;
    static constexpr int dialogHeight = 540;
    static constexpr int finishedPage = 50;

    TaskListView(const ReactiveValue<QList<TaskRecord>> &tasks, TaskListActions actions, QWidget *parent = nullptr);
    ~TaskListView() override;

    // Each null while its part is not shown.
    EmptyState *emptyState() const;
    QLabel *activeHeader() const;
    QLabel *finishedHeader() const;
    // The rows in the order shown, the active section first.
    QList<TaskRow *> rows() const { return m_order; }
    QList<TaskRow *> activeRows() const;
    QList<TaskRow *> finishedRows() const;
    TaskRow *row(const QString &taskId) const;
    bool hasFinished() const { return m_order.size() > m_activeCount; }

signals:
    void finishedPresenceChanged(bool hasFinished);

protected:
    void watchSources() override;
    void build(BuildScope &scope) override;
    void cancelWatches() override;

private:
    const ReactiveValue<QList<TaskRecord>> &m_tasks;
    TaskListActions m_actions;
    void showMoreNearTheEnd();

    QMetaObject::Connection m_watch;
    QMetaObject::Connection m_scrollWatch;
    int m_finishedLimit = finishedPage;
    int m_finishedCount = 0;
    QList<TaskRow *> m_order;
    int m_activeCount = 0;
};

// Opens the task list over the context's window, or brings back the one already open.
DialogLayer *openTaskList(QWidget *context, const ReactiveValue<QList<TaskRecord>> &tasks, TaskListActions actions);

} // namespace quorvel
