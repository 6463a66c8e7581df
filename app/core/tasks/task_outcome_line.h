#pragma once

#include "app/core/tasks/task_lines.h"
#include "app/core/tasks/task_record.h"

namespace quorvel {

// Why a whole-app scan had nothing to search, in the texts' language; empty when it had
// something.
QString scanNeedLine(EScanNeed need, const texts::Translations &texts);

// One sentence that says what a finished task did, in the texts' language; the
// country of its first market from `countryName`.
QString taskOutcomeLine(const TaskRecord &task, const texts::Translations &texts, const CountryNameOf &countryName);
// The same in the current language, country names from its table.
QString taskOutcomeLine(const TaskRecord &task);

} // namespace quorvel
