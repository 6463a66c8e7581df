#pragma once

#include "app/core/db/keyword_stores.h"
#include "app/keywords/history/keyword_history_report.h"

#include <QCoroTask>

namespace quorvel {

// The day keys of the history window: today and the days before, oldest first.
QStringList historyDayKeys(const QString &today, int count = 30);

// The app's place for each keyword on each of the 30 days up to today, from the
// reading taken last that day; an app without a store id has an empty history.
// A reading whose ranking does not decode is left out with one log line.
QCoro::Task<KeywordHistory> readKeywordHistory(SnapshotsStore &snapshots, TrackedApp app,
                                               std::vector<TrackedKeyword> keywords, QString today);

} // namespace quorvel
