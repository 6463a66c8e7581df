#pragma once

#include "app/core/tasks/task_record.h"

#include <nlohmann/json.hpp>

#include <QList>
#include <QSet>

#include <functional>

namespace quorvel {

// A task as the agent actions and the command line read it, keys in a fixed order:
// id, kind, app, appId, markets, state, done, total, text, retryAfter, the outcome
// fields of a finished task, origin.
nlohmann::ordered_json taskToJson(const TaskRecord &task);

// UTC with milliseconds and a final Z: "2026-03-01T09:30:00.250Z".
QString isoUtcMillis(const QDateTime &time);

// One wait for a set of tasks: each published list reports the first of them still
// active and completes the wait when none is; the end of the stream completes it too.
// It completes once, whatever arrives after.
class TaskWait
{
public:
    using Report = std::function<void(const TaskRecord &active)>;
    using Complete = std::function<void()>;

    TaskWait(QSet<QString> ids, Report report, Complete complete);

    QList<TaskRecord> tasksOfIds(const QList<TaskRecord> &list) const;
    void onTaskList(const QList<TaskRecord> &list);
    void onStreamEnd();
    bool isCompleted() const { return m_completed; }

private:
    void completeOnce();

    QSet<QString> m_ids;
    Report m_report;
    Complete m_complete;
    bool m_completed = false;
};

} // namespace quorvel
