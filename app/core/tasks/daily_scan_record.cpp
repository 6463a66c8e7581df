/*
 * Keeps one day's scan totals as a JSON preference and folds each ended task into them. When a
 * task ends, recordAfterDailyTask picks the starting record, unfinishedReasonOf judges the task
 * and mergeDailyScanTask combines the two. Reading is strict: a damaged value throws with the path
 * of the offending key instead of falling back to defaults.
 */
#include "app/core/tasks/daily_scan_record.h"

#include "platform/json/bounded_json.h"

#include "app/core/prefs/preferences_access.h"
#include "app/core/util/json_reader.h"

namespace quorvel {

namespace {
const QString preferenceKey = QStringLiteral("dailyScan");

QString keyPath(const char *key)
{
    return QStringLiteral("dailyScan.") + QString::fromUtf8(key);
}

// Throws for an absent key, so the readers built on it treat every key as required. The reference
// points into the given object and is valid only as long as that object is.
const nlohmann::ordered_json &member(const nlohmann::ordered_json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end())
        throw JsonReadError(keyPath(key), QStringLiteral("missing"));
    return *found;
}

QString textOf(const nlohmann::ordered_json &value, const QString &path)
{
    if (!value.is_string())
        throw JsonReadError(path, QStringLiteral("not a text"));
    return QString::fromStdString(value.get<std::string>());
}

// Accepts only JSON integers: 3 passes, while 3.0 and "3" throw.
int integerOf(const nlohmann::ordered_json &object, const char *key)
{
    const auto &value = member(object, key);
    if (!value.is_number_integer())
        throw JsonReadError(keyPath(key), QStringLiteral("not a number"));
    return value.get<int>();
}
} // namespace

nlohmann::ordered_json dailyScanToJson(const DailyScanRecord &record)
{
    nlohmann::ordered_json unfinished = nlohmann::ordered_json::object();
    for (const auto &[appId, reason] : record.unfinished)
        unfinished[appId.toStdString()] = reason.toStdString();
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["day"] = record.day.toStdString();
    json["endedAt"] = preciseIsoText(record.endedAt).toStdString();
    json["searched"] = record.searched;
    json["failed"] = record.failed;
    // A record without an issue still writes the key, as null, because dailyScanFromJson throws
    // when the key is absent.
    json["issue"] = record.issue ? nlohmann::ordered_json(record.issue->toStdString()) : nlohmann::ordered_json();
    json["unfinished"] = std::move(unfinished);
    return json;
}

DailyScanRecord dailyScanFromJson(const nlohmann::ordered_json &value)
{
    if (!value.is_object())
        throw JsonReadError(QStringLiteral("dailyScan"), QStringLiteral("not an object"));
    DailyScanRecord record;
    record.day = textOf(member(value, "day"), keyPath("day"));
    const auto endedAt = parsePreciseIso(textOf(member(value, "endedAt"), keyPath("endedAt")));
    if (!endedAt)
        throw JsonReadError(keyPath("endedAt"), QStringLiteral("not a time"));
    record.endedAt = *endedAt;
    record.searched = integerOf(value, "searched");
    record.failed = integerOf(value, "failed");
    const auto &issue = member(value, "issue");
    if (!issue.is_null())
        record.issue = textOf(issue, keyPath("issue"));
    const auto &unfinished = member(value, "unfinished");
    if (!unfinished.is_object())
        throw JsonReadError(keyPath("unfinished"), QStringLiteral("not an object"));
    // The app id becomes part of the path, so an error names the entry whose reason is not a text.
    for (const auto &[appId, reason] : unfinished.items())
        record.unfinished[QString::fromStdString(appId)] =
            textOf(reason, keyPath("unfinished.") + QString::fromStdString(appId));
    return record;
}

std::optional<DailyScanRecord> readDailyScanRecord(const PreferencesAccess &preferences)
{
    const std::optional<QString> text = preferences.jsonTextValue(preferenceKey);
    if (!text)
        return std::nullopt;
    nlohmann::ordered_json value;
    try {
        // Parse errors are turned into JsonReadError, so callers meet one exception type for both
        // broken JSON and a wrong shape.
        value = parseStoredJson(*text);
    } catch (const BoundedJsonError &) {
        throw JsonReadError(QStringLiteral("dailyScan"), QStringLiteral("not JSON"));
    }
    return dailyScanFromJson(value);
}

void saveDailyScanRecord(PreferencesAccess &preferences, const DailyScanRecord &record)
{
    preferences.setJsonText(preferenceKey, QString::fromStdString(dailyScanToJson(record).dump()));
}

// Works on a copy and leaves the given record as it was. With 10 searched and 2 failed so far, a
// task with 5 and 1 gives 15 and 3.
DailyScanRecord mergeDailyScanTask(const DailyScanRecord &record, const QString &appId, int searched,
                                   const PreciseTime &endedAt, const std::optional<QString> &unfinishedReason,
                                   const std::optional<QString> &firstFailure, int failed)
{
    DailyScanRecord merged = record;
    merged.endedAt = endedAt;
    merged.searched += searched;
    merged.failed += failed;
    // The first failure of the day wins; a later task's text is used only while none is stored.
    if (!merged.issue)
        merged.issue = firstFailure;
    // The old entry goes first, so an app that failed earlier and has now finished leaves the
    // list, while one that failed again gets its new reason.
    merged.unfinished.erase(appId);
    if (unfinishedReason)
        merged.unfinished[appId] = *unfinishedReason;
    return merged;
}

bool isDailyTaskUnfinished(const TaskRecord &task)
{
    // The test for a total of at least 1 keeps a task that planned nothing from counting as
    // unfinished, since 0 issues >= 0 total would hold. With a total of 5, 5 issues mean
    // unfinished and 4 do not.
    return task.state == ETaskState::failed || (task.total >= 1 && task.issues >= task.total);
}

std::optional<QString> unfinishedReasonOf(const TaskRecord &task)
{
    if (!isDailyTaskUnfinished(task))
        return std::nullopt;
    // The empty text still counts as a reason, so an unfinished task without error or issue is
    // listed all the same.
    return task.error.value_or(task.issue.value_or(QString()));
}

DailyScanRecord recordAfterDailyTask(const std::optional<DailyScanRecord> &stored, const QString &day,
                                     const TaskRecord &task, const QDateTime &now)
{
    DailyScanRecord start;
    // A record of another day is not carried over: its counts, issue and unfinished apps are left
    // behind and the sums start from zero.
    if (stored && stored->day == day) {
        start = *stored;
    } else {
        start.day = day;
        start.endedAt = PreciseTime::fromDateTime(now);
    }
    // The task's count is added to the searched phrases and its issues to the failed ones; a task
    // without an end time is taken to have ended now.
    return mergeDailyScanTask(start, task.appId, task.count, PreciseTime::fromDateTime(task.endedAt.value_or(now)),
                              unfinishedReasonOf(task), task.issue, task.issues);
}

} // namespace quorvel
