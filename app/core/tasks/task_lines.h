#pragma once

#include "app/core/tasks/task_record.h"

#include <QString>

#include <functional>

namespace quorvel {

class TaskQueueFullError;

namespace texts {
class Translations;
}

// The country a market code names, in the user's language ("gp-de" -> "Germany").
using CountryNameOf = std::function<QString(const QString &marketCode)>;

// The country name from the texts' country table; the code itself when it has none.
QString marketCountryName(const texts::Translations &texts, const QString &marketCode);

// What a task does: its kind, the markets or keywords it covers, its source.
QString taskDetailLine(const TaskRecord &task, const texts::Translations &texts, const CountryNameOf &countryName);
// Where an active task stands: waiting, its progress or step, or when it goes on after
// a source's refusal.
QString taskTitleLine(const TaskRecord &task, const texts::Translations &texts, const CountryNameOf &countryName);
// The step of a listing-draft task in words.
QString draftStepLine(const TaskRecord &task, const texts::Translations &texts);

// Why a task was refused, for screens: the queue-full message of the current language.
QString queueFullText(const TaskQueueFullError &error);

// The same lines in the current language, country names from its table.
QString taskDetailLine(const TaskRecord &task);
QString taskTitleLine(const TaskRecord &task);

} // namespace quorvel
