/*
 * Builds the next record of a task and names the lane it runs in. A change set is laid over a copy
 * field by field, so the caller's record stays as it was. The lane is a plain string that serves
 * as a key, and tasks with equal strings take turns.
 */
#include "app/core/tasks/task_record.h"

namespace quorvel {

namespace {
template <typename T>
void take(T &field, const std::optional<T> &value)
{
    if (value)
        field = *value;
}

template <typename T>
void takeOptional(std::optional<T> &field, const std::optional<T> &value)
{
    if (value)
        field = value;
}
} // namespace

TaskRecord copyTaskWith(const TaskRecord &record, const TaskChanges &changes)
{
    TaskRecord copy = record;
    take(copy.state, changes.state);
    take(copy.done, changes.done);
    take(copy.total, changes.total);
    take(copy.step, changes.step);
    takeOptional(copy.draftStep, changes.draftStep);
    takeOptional(copy.searchStep, changes.searchStep);
    take(copy.marketIndex, changes.marketIndex);
    takeOptional(copy.retryAfter, changes.retryAfter);
    // Must stay below the retryAfter line above: in the other order a new time given along with
    // the flag would survive.
    if (changes.clearRetryAfter)
        copy.retryAfter.reset();
    take(copy.count, changes.count);
    take(copy.issues, changes.issues);
    takeOptional(copy.issue, changes.issue);
    takeOptional(copy.error, changes.error);
    take(copy.refused, changes.refused);
    take(copy.noKeywords, changes.noKeywords);
    takeOptional(copy.aiTrouble, changes.aiTrouble);
    takeOptional(copy.moduleTrouble, changes.moduleTrouble);
    takeOptional(copy.ideaName, changes.ideaName);
    takeOptional(copy.ideaCategory, changes.ideaCategory);
    takeOptional(copy.endedAt, changes.endedAt);
    return copy;
}

TaskChanges withState(ETaskState state)
{
    TaskChanges changes;
    changes.state = state;
    return changes;
}

bool taskAsksSource(ETaskKind kind)
{
    return kind == ETaskKind::scan || kind == ETaskKind::charts || kind == ETaskKind::checkKeywords ||
        kind == ETaskKind::numbers;
}

TaskLane taskLane(const TaskRecord &record)
{
    // Two scans of source "a" both get "source:a" and take turns, while a scan of "b" may run
    // beside them.
    if (taskAsksSource(record.kind))
        return record.sourceId ? QStringLiteral("source:") + *record.sourceId : QStringLiteral("no-source");
    if (record.kind == ETaskKind::meanings || record.kind == ETaskKind::bringKeywords)
        return QStringLiteral("ai:translation");
    // Any kind not named above lands here, a newly added one too.
    return QStringLiteral("ai:smart");
}

} // namespace quorvel
