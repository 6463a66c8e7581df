#pragma once
// The foot of the open sidebar: the task status over the settings row.
#include "app/ui/shell/task_status.h"

#include <QWidget>

#include <functional>

namespace quorvel {

class ShellController;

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
