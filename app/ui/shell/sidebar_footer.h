#pragma once
// The foot of the open sidebar: the task status over the settings row. The task status
// shows a turning ring and the count of active tasks with the first one's app and step
// while work runs, else a bolt and the plain tasks title. Until the task list has its
// screen the entry opens nothing, and its hint says so.
#include "app/core/tasks/task_record.h"
#include "app/ui/controls/pressable_control.h"

#include <QList>

#include <functional>
#include <optional>

namespace quorvel {

namespace texts {
class Translations;
}

class BusySpinner;
class HoverHint;
class ShellController;

// The active tasks, the running ones first, each group in list order.
QList<TaskRecord> activeTasksInOrder(const QList<TaskRecord> &tasks);

// What the task status says about a task list.
struct TaskStatusLines
{
    bool busy = false;
    QString title;
    std::optional<QString> detail; // the first active task: its app, " · ", its step
    bool operator==(const TaskStatusLines &) const = default;
};

TaskStatusLines taskStatusLines(const QList<TaskRecord> &tasks, const texts::Translations &texts);

class SidebarTasksEntry : public PressableControl
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 44;

    explicit SidebarTasksEntry(ShellController *shell, QWidget *parent = nullptr);

    TaskStatusLines lines() const { return m_lines; }
    BusySpinner *spinner() const { return m_spinner; }
    HoverHint *hint() const { return m_hint; }
    QSize sizeHint() const override { return {200, rowHeight}; }

protected:
    SurfaceShape boxShape() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    ShellController *m_shell;
    TaskStatusLines m_lines;
    BusySpinner *m_spinner;
    HoverHint *m_hint;
};

class SidebarFooter : public QWidget
{
    Q_OBJECT
public:
    // The settings action closes the drawer first when the panel lies in it.
    SidebarFooter(ShellController *shell, std::function<void()> openSettings, QWidget *parent = nullptr);

    SidebarTasksEntry *tasksEntry() const { return m_tasks; }
    PressableControl *settingsButton() const { return m_settings; }

private:
    SidebarTasksEntry *m_tasks;
    PressableControl *m_settings;
};

} // namespace quorvel
