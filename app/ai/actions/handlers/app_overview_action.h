#pragma once

#include "app/ai/actions/run_action.h"
#include "app/core/db/local_database.h"
#include "app/keywords/history/keyword_history_report.h"

#include <optional>
#include <vector>

namespace quorvel {

// The places history of an app: by keyword uid and day, its place that day.
using AppPlaces = KeywordHistory;

// One row of the places query.
struct PlaceOnDay
{
    QString phrase;
    QString day;
    std::optional<int> place; // none: not in that day's results
    bool operator==(const PlaceOnDay &) const = default;
};

// The days a places history covers: today and the 29 before.
constexpr int placesHistoryDays = 30;

// The statement of one batch of phrases: the app's place is found inside SQLite, in the
// stored ranking text, so no ranking is decoded here.
QString placesStatement(qsizetype phraseCount);

// The app's place on each day from the first day on, of the reading taken last that day,
// for the phrases (400 to a statement) in the market.
QCoro::Task<std::vector<PlaceOnDay>> placesByDay(LocalDatabase &database, QString firstDay, QString marketCode,
                                                 QStringList phrases, QString storeId);

// The places of the keywords from the first day on, one market after another.
QCoro::Task<AppPlaces> readAppPlaces(LocalDatabase &database, QString firstDay, std::vector<TrackedKeyword> keywords,
                                     QString storeId);

// The places of all of the app's keywords over the history's days; none without a store id.
QCoro::Task<AppPlaces> loadAppPlaces(const ActionRegistry &registry, TrackedApp app);

// app_overview.
QCoro::Task<ActionAnswer> appOverviewAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);

} // namespace quorvel
