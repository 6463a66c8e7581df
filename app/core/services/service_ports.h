#pragma once

// What the container holds of the areas that bring their own services: the task
// queue, the scan engine's daily-scan test, the action server and the root screen.
// Each is registered from what the start-up is given; where none is given the
// container holds none and the start-up and quit flow go on without it.

#include "app/core/util/enums.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QString>

class QWidget;

namespace quorvel {

// One task of the background queue, as the quit question and the idle test see it.
struct TaskListEntry
{
    ETaskState state = ETaskState::queued;
    QString targetLabel; // the app or market the task works on
    QString kindLabel; // "Scan", "Chart read", ...
    QString progressText; // "12 of 40 phrases"

    bool isQueuedOrRunning() const { return state == ETaskState::queued || state == ETaskState::running; }
};

// The task queue as the desktop side needs it.
class TaskListSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    virtual QList<TaskListEntry> currentTasks() const = 0;
    // Stops every queued and running task and waits until none runs any more.
    virtual QCoro::Task<void> stopAllAndWait() = 0;

signals:
    void tasksChanged();
};

// The local action server that the command line and the MCP server reach.
class ActionServerHandle : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    // Opens the server and publishes "quorvel.channel" in the support folder.
    virtual QCoro::Task<void> start() = 0;
    // Closes every connection and the listening socket, deletes the channel file.
    virtual QCoro::Task<void> stop() = 0;
    virtual int openConnectionCount() const = 0;

signals:
    void openConnectionCountChanged(int count);
};

// The scan engine's answer to whether a scheduled start has a daily scan to run.
class DailyScanCheck
{
public:
    virtual ~DailyScanCheck() = default;
    virtual QCoro::Task<bool> isDailyScanNeeded() = 0;
};

// Makes the app's root screen.
class RootViewFactory
{
public:
    virtual ~RootViewFactory() = default;
    virtual QWidget *makeRootView() = 0;
};

} // namespace quorvel
