#pragma once
// The task status of the sidebar: a turning ring and the count of active tasks with the
// first one's app and step while work runs, else a bolt and the plain tasks title; in the
// open sidebar a row, on the folded rail a square button. A tap on either opens the task
// list.
#include "app/core/tasks/task_record.h"
#include "app/ui/controls/pressable_control.h"
#include "app/ui/tasks/task_sections.h"

#include <QList>

#include <optional>

namespace quorvel {

namespace texts {
class Translations;
}

class BusySpinner;
class HoverHint;
class ShellController;

// What the task status says about a task list.
struct TaskStatusLines
{
    bool busy = false;
    QString title;
    std::optional<QString> detail; // the first active task: its app, " · ", its step
    bool operator==(const TaskStatusLines &) const = default;
};

TaskStatusLines taskStatusLines(const QList<TaskRecord> &tasks, const texts::Translations &texts);

// Opens the task list of the shell's tasks over the widget's window; its stop and clear
// go to the shell's task queue.
void openShellTaskList(QWidget *context, ShellController *shell);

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

// The folded rail's form: the ring or the bolt alone, the lines in its hint.
class RailTasksButton : public PressableControl
{
    Q_OBJECT
public:
    static constexpr double side = 32;

    explicit RailTasksButton(ShellController *shell, QWidget *parent = nullptr);

    TaskStatusLines lines() const { return m_lines; }
    BusySpinner *spinner() const { return m_spinner; }
    HoverHint *hint() const { return m_hint; }
    QSize sizeHint() const override;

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

} // namespace quorvel
