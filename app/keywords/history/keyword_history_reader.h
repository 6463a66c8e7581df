#pragma once

#include "app/core/db/keyword_stores.h"
#include "app/core/db/local_database.h"
#include "app/keywords/history/keyword_history_report.h"

#include <QCoroTask>

namespace quorvel {

// The rows' bytes the history read takes through one mapping of the file before it lets the
// mapping go: the file's pages a read touches stay the process's while mapped, several times
// the rows' own bytes (the rows' other columns lie on them too).
inline constexpr qint64 historyMappingBudget = 16 * 1024 * 1024;

// The day keys of the history window: today and the days before, oldest first.
QStringList historyDayKeys(const QString &today, int count = 30);

// The app's place for each keyword on each of the 30 days up to today, from the
// reading taken last that day; an app without a store id has an empty history.
// A reading whose ranking does not decode is left out with one log line.
// Read on the database worker a page of phrases at a time and handed over once, the
// rankings looked into where SQLite holds them: the file mapped, the mapping let go after
// the page that passes the budget and set again for the next.
QCoro::Task<KeywordHistory> readKeywordHistory(LocalDatabase &database, TrackedApp app,
                                               std::vector<TrackedKeyword> keywords, QString today);

} // namespace quorvel
