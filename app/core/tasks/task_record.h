#pragma once

#include "app/core/util/enums.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// The step of a listing-draft task.
QUORVEL_ENUM(EDraftStep, reading, choosing, measuring, writing, checking)
// The step of a find-keywords task in one market.
QUORVEL_ENUM(ESearchStep, thinking, asking, choosing)
// Who queued a task through an agent action.
QUORVEL_ENUM(EActionOrigin, chat, console, agent)

// One task of the queue as it stands: what it does, for which app, and how far it got.
// Records never change; each change of a task puts a new record in its place.
struct TaskRecord
{
    // Set when the task is queued, never changed afterwards.
    QString id;
    ETaskKind kind = ETaskKind::scan;
    QString appId;
    QString app;
    QString appIcon;
    EStore store = EStore::appStore;
    EAppKind appKind = EAppKind::mine;
    std::optional<QString> sourceId;
    std::optional<QString> sourceName;
    QStringList markets; // empty: the whole app
    std::optional<QString> fromMarket;
    QStringList keywordIds; // empty: not limited
    std::optional<QString> waitsFor;
    bool automatic = false;
    std::optional<EActionOrigin> origin;

    // Where the task stands.
    ETaskState state = ETaskState::queued;
    int done = 0;
    int total = 0; // 0: not known
    QString step;
    std::optional<EDraftStep> draftStep;
    std::optional<ESearchStep> searchStep;
    int marketIndex = 0;
    std::optional<QDateTime> retryAfter;

    // What the work handed back.
    int count = 0;
    int issues = 0;
    std::optional<QString> issue;
    std::optional<QString> error;
    bool refused = false;
    // A whole-app scan that found no keyword of its markets to search.
    bool noKeywords = false;
    std::optional<QString> aiTrouble;
    std::optional<QString> moduleTrouble;
    std::optional<QString> ideaName;
    std::optional<QString> ideaCategory;

    QDateTime createdAt;
    std::optional<QDateTime> endedAt;

    bool isActive() const { return state == ETaskState::queued || state == ETaskState::running; }
    bool isFinished() const { return !isActive(); }

    bool operator==(const TaskRecord &) const = default;
};

// The fields a copy may set. A field left empty keeps the record's value, so a copy can
// set but not empty a field; only `clearRetryAfter` empties one, and it wins over a new
// `retryAfter` given with it.
struct TaskChanges
{
    std::optional<ETaskState> state;
    std::optional<int> done;
    std::optional<int> total;
    std::optional<QString> step;
    std::optional<EDraftStep> draftStep;
    std::optional<ESearchStep> searchStep;
    std::optional<int> marketIndex;
    std::optional<QDateTime> retryAfter;
    bool clearRetryAfter = false;
    std::optional<int> count;
    std::optional<int> issues;
    std::optional<QString> issue;
    std::optional<QString> error;
    std::optional<bool> refused;
    std::optional<bool> noKeywords;
    std::optional<QString> aiTrouble;
    std::optional<QString> moduleTrouble;
    std::optional<QString> ideaName;
    std::optional<QString> ideaCategory;
    std::optional<QDateTime> endedAt;
};

TaskRecord copyTaskWith(const TaskRecord &record, const TaskChanges &changes);
// The changes that set only the state.
TaskChanges withState(ETaskState state);

// What a task's work returns. The empty outcome has both counts 0 and no texts.
struct TaskOutcome
{
    int count = 0;
    int issues = 0;
    std::optional<QString> issue;
    std::optional<QString> error;
    bool refused = false;
    bool noKeywords = false;
    std::optional<QString> aiTrouble;
    std::optional<QString> moduleTrouble;
    std::optional<QString> ideaName;
    std::optional<QString> ideaCategory;

    bool operator==(const TaskOutcome &) const = default;
};

// Tasks in one lane run one at a time; tasks in different lanes run side by side.
using TaskLane = QString;

// Scans, chart reads, keyword checks and numbers ask a data source.
bool taskAsksSource(ETaskKind kind);
// "source:<id>" (or "no-source") for tasks that ask a source, else the AI role's lane.
TaskLane taskLane(const TaskRecord &record);

} // namespace quorvel

Q_DECLARE_METATYPE(quorvel::TaskRecord)
