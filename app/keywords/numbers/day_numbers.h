#pragma once

#include "app/core/records/number_records.h"
#include "app/core/settings/app_settings.h"
#include "app/keywords/numbers/keyword_row.h"

#include <map>
#include <optional>
#include <vector>

namespace quorvel {

// The numbers of one day of a keyword's history.
struct ChosenNumbers
{
    QString day;
    std::optional<int> rank;
    std::optional<int> volume;
    std::optional<int> difficulty;
    std::optional<int> secondVolume; // without the own app, or the volume when that is absent
    bool operator==(const ChosenNumbers &) const = default;
};

// What one phrase in one market has stored besides its built-in numbers.
struct DayNumbersContext
{
    NumberLead volumeSource;
    NumberLead difficultySource;
    std::vector<PhraseNumber> numbers; // every source, every day
    std::vector<FormulaResult> moduleFormulaResults; // every module, every day
    std::map<QString, QString> moduleVersions; // module id, its installed version
    FormulaNumbersById formulaOutcomes; // of the day, by formula id
};

// The newest stored number per source dated on or before the day; of two on the
// same day the one met first.
NumbersBySource latestNumbersBySource(const std::vector<PhraseNumber> &numbers, const QString &day);

// The day's numbers from the chosen sources: a module's results of exactly that
// day count as its numbers when worked out by its installed version; a module
// without a number gives nothing unless it falls back to the built-in one.
ChosenNumbers chosenNumbersOfDay(const ChosenNumbers &builtIn, const DayNumbersContext &context);

} // namespace quorvel
