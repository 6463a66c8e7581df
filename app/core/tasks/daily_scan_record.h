#pragma once

#include "app/core/tasks/precise_time.h"
#include "app/core/tasks/task_record.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <map>
#include <optional>

namespace quorvel {

class PreferencesAccess;

// How the day's automatic scan went, kept as the preference "dailyScan".
struct DailyScanRecord
{
    QString day; // the scan day's key
    PreciseTime endedAt; // when the day's last scan task ended
    int searched = 0; // phrases searched, summed over the day's tasks
    int failed = 0; // phrases that failed, summed
    std::optional<QString> issue; // the day's first failure text
    std::map<QString, QString> unfinished; // app id to why its scan did not finish

    bool operator==(const DailyScanRecord &) const = default;
};

// {"day", "endedAt" (ISO 8601 to the microsecond), "searched", "failed", "issue" (text or
// null), "unfinished" (object of texts)}, in that order.
nlohmann::ordered_json dailyScanToJson(const DailyScanRecord &record);
// Throws JsonReadError when a key is missing or of another type.
DailyScanRecord dailyScanFromJson(const nlohmann::ordered_json &value);

// The stored record, or nothing when none is stored. Throws JsonReadError when the
// stored text is not JSON or not of the record's shape.
std::optional<DailyScanRecord> readDailyScanRecord(const PreferencesAccess &preferences);
// Throws PreferenceError when the write fails; the stored record stays.
void saveDailyScanRecord(PreferencesAccess &preferences, const DailyScanRecord &record);

// One ended scan task of the day folded into the record: counts summed, the end time
// taken, the stored issue kept (else the task's first failure), and the app's entry in
// `unfinished` replaced by `unfinishedReason` (removed when there is none).
DailyScanRecord mergeDailyScanTask(const DailyScanRecord &record, const QString &appId, int searched,
                                   const PreciseTime &endedAt, const std::optional<QString> &unfinishedReason,
                                   const std::optional<QString> &firstFailure, int failed);

// Whether a daily scan task ended unfinished: it failed, or it planned phrases and every
// one of them failed. The one rule for both sides: such an app is listed in the record's
// `unfinished`, and the next tick of the same day queues it again. A task stopped by the
// user is not unfinished, however many of its phrases failed before the stop.
bool isDailyTaskUnfinished(const TaskRecord &task);
// Why an unfinished task did not finish: its error, else its issue (an empty text when it
// has neither); nothing for a task that finished.
std::optional<QString> unfinishedReasonOf(const TaskRecord &task);

// The record after a daily scan task of `day` ended: from the stored record when it is
// of that day, else from a fresh one, with the app's entry in `unfinished` set by
// unfinishedReasonOf.
DailyScanRecord recordAfterDailyTask(const std::optional<DailyScanRecord> &stored, const QString &day,
                                     const TaskRecord &task, const QDateTime &now);

} // namespace quorvel
