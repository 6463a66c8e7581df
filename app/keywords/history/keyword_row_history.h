#pragma once
// One keyword's past, day by day: the app's place on each scanned day and the numbers
// that lead, as the detail panel, the history chart and the agent's history read them.
#include "app/core/db/local_database.h"
#include "app/core/settings/app_settings.h"
#include "app/keywords/export/keyword_export_json.h"
#include "app/keywords/numbers/day_numbers.h"
#include "app/keywords/numbers/formula_batch.h"
#include "app/keywords/numbers/keyword_row.h"
#include "app/keywords/numbers/verdict_rules.h"
#include "app/keywords/table/keyword_table.h"

#include <qcoro/qcorotask.h>

#include <QHash>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quorvel {

class NumbersStore;
class ServiceContainer;

// What a read of past points is told and tells: a stop asked for, and keywords done of all.
struct PastPointsControl
{
    std::function<bool()> stopped;
    std::function<void(int done, int total)> progress;
};

// By keyword uid, the points of its phrase's stored searches, oldest day first (from the
// first day on, when one is given): the app's place and the built-in numbers. Phrases go
// 40 to a group (the stop is looked at before each), read in statements of 400 and worked
// out on the worker "past" over a copy of what was read, up to four groups at once while
// the next is read; the progress is told as each group is done, in order.
QCoro::Task<QHash<QString, std::vector<ChosenNumbers>>>
pastPointsOf(LocalDatabase &database, std::optional<QString> firstDay, std::vector<TrackedKeyword> keywords,
             std::map<QString, double> scales, std::optional<QString> storeId, VerdictRules rules,
             PastPointsControl control = {});

// The points worked out again with the chosen sources' numbers (every source, every day;
// the formula modules' results of a day by their installed version), so each point's
// volume and difficulty are the leading ones (none on a day the leading source has none
// and does not fall back); unchanged while the built-in numbers lead both. The app's place stays on every point unless `withRank` is off (an idea).
// With `dayOutcomes` (one per point) each day's user formula numbers lead where a formula
// is chosen.
std::vector<KeywordHistoryDay> keywordHistoryPoints(const std::vector<ChosenNumbers> &points,
                                                    const DayNumbersContext &context, bool withRank,
                                                    const FormulaBatchResult *dayOutcomes = nullptr);

// The keyword's row as it stood on each day: that day's built-in numbers and the sources'
// numbers stored up to it; the top apps are the row's own.
std::vector<KeywordRow> keywordRowsOfDays(const KeywordRow &row, const std::vector<ChosenNumbers> &points,
                                          const std::vector<PhraseNumber> &numbers);

// The keyword's row as it stood on each day its phrase was searched, oldest first: that
// day's built-in numbers and place under the table's market scale of its market (1 when
// none), the sources' numbers stored up to the day; the rest is the row's own, the app's
// audience size among it. A keyword never searched gives none.
QCoro::Task<std::vector<KeywordRow>> keywordRowsOfPastDays(LocalDatabase *database, NumbersStore *numbers,
                                                           VerdictRules rules, KeywordTable table, KeywordRow row);

// Where one keyword's history is read from.
struct RowHistorySources
{
    LocalDatabase *database = nullptr;
    NumbersStore *numbers = nullptr;
    std::function<VerdictRules()> rules;
    std::function<AppSettings()> settings; // the leads of each store
    // The installed version of each number module that works out formulas for the store.
    std::function<std::map<QString, QString>(EStore)> formulaModules;
    // Where a user formula leads: the worker that runs formulas, what they read.
    FormulaRunner *runner = nullptr;
    std::function<std::vector<NumberSource>()> numberSources;
    std::function<BuiltInFormula()> builtInFormula;
    // Set once the services are being disposed: a read that resumes then stops before it
    // touches them.
    std::shared_ptr<const bool> servicesDisposed;
};

// The sources as the services hold them: the database, the numbers store, the rules and
// settings in force, and the loaded number modules.
RowHistorySources rowHistorySources(ServiceContainer &container);

// The history of the keyword in its market for the open app: every stored search of its
// phrase (from the first day on, when given), with the store's chosen sources applied.
// A keyword never searched gives an empty list without reading.
QCoro::Task<std::vector<KeywordHistoryDay>> readRowHistory(RowHistorySources sources, TrackedApp app, KeywordRow row,
                                                           double scale,
                                                           std::optional<QString> firstDay = std::nullopt);

} // namespace quorvel
