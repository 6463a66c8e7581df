/*
 * Describes a task as a JSON object for readers outside the task list, and follows a set of tasks
 * until none of them is active. Keys whose value would say nothing are mostly left out, so a
 * reader must treat them as optional. TaskWait is fed list by list and signals completion once,
 * whether the tasks end or the stream does.
 */
#include "app/core/tasks/task_json.h"

#include "app/core/tasks/task_lines.h"
#include "app/core/tasks/task_outcome_line.h"
#include "app/core/util/enum_names.h"

namespace quorvel {

namespace {
std::string utf8(const QString &text)
{
    return text.toStdString();
}
} // namespace

// Converts to UTC first, so times from different zones come out in one comparable form.
QString isoUtcMillis(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

nlohmann::ordered_json taskToJson(const TaskRecord &task)
{
    nlohmann::ordered_json json;
    json["id"] = utf8(task.id);
    json["kind"] = utf8(enumName(task.kind));
    json["app"] = utf8(task.app);
    json["appId"] = utf8(task.appId);
    if (!task.markets.isEmpty()) {
        auto markets = nlohmann::ordered_json::array();
        for (const auto &market : task.markets)
            markets.push_back(utf8(market));
        json["markets"] = markets;
    }
    json["state"] = utf8(enumName(task.state));
    // Without a planned total, both keys are left out, so a reader never meets a count out of 0.
    if (task.total > 0) {
        json["done"] = task.done;
        json["total"] = task.total;
    }
    // The detail line comes first, then the title while the task is active or its outcome
    // afterwards.
    json["text"] = utf8(taskDetailLine(task) + QStringLiteral(" \u2014 ") +
                        (task.isActive() ? taskTitleLine(task) : taskOutcomeLine(task)));
    if (task.retryAfter)
        json["retryAfter"] = utf8(isoUtcMillis(*task.retryAfter));
    // Results are written only for a finished task; count appears even when it is 0, while the
    // others need something to tell.
    if (task.isFinished()) {
        json["count"] = task.count;
        if (task.issues > 0)
            json["issues"] = task.issues;
        const std::pair<const char *, const std::optional<QString> *> texts[] = {{"issue", &task.issue},
                                                                                 {"error", &task.error}};
        // The table holds pointers to the optionals, so the first star tests for a value's
        // presence and the two stars fetch its text.
        for (const auto &[key, value] : texts)
            if (*value)
                json[key] = utf8(**value);
        if (task.refused)
            json["refused"] = true;
        if (task.noKeywords)
            json["noKeywords"] = true;
        const std::pair<const char *, const std::optional<QString> *> more[] = {{"aiTrouble", &task.aiTrouble},
                                                                                {"moduleTrouble", &task.moduleTrouble},
                                                                                {"ideaName", &task.ideaName},
                                                                                {"ideaCategory", &task.ideaCategory}};
        for (const auto &[key, value] : more)
            if (*value)
                json[key] = utf8(**value);
    }
    if (task.origin)
        json["origin"] = utf8(enumName(*task.origin));
    return json;
}

TaskWait::TaskWait(QSet<QString> ids, Report report, Complete complete)
    : m_ids(std::move(ids))
    , m_report(std::move(report))
    , m_complete(std::move(complete))
{}

QList<TaskRecord> TaskWait::tasksOfIds(const QList<TaskRecord> &list) const
{
    QList<TaskRecord> found;
    for (const auto &task : list)
        if (m_ids.contains(task.id))
            found << task;
    return found;
}

// Each list is taken as the full current state. The first active task in list order is reported
// and ends the pass; when none of the awaited ids is active, which includes ids absent from the
// list, the wait completes.
void TaskWait::onTaskList(const QList<TaskRecord> &list)
{
    if (m_completed)
        return;
    for (const auto &task : tasksOfIds(list))
        if (task.isActive()) {
            if (m_report)
                m_report(task);
            return;
        }
    completeOnce();
}

// With no further lists to come, the wait completes even if tasks were still active in the last
// one.
void TaskWait::onStreamEnd()
{
    completeOnce();
}

void TaskWait::completeOnce()
{
    if (m_completed)
        return;
    // Set before the callback runs, so a list or stream end arriving from inside it cannot
    // complete the wait a second time.
    m_completed = true;
    if (m_complete)
        m_complete();
}

} // namespace quorvel
