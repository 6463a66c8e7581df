/*
 * Chooses which source's volume and difficulty stand for one day of a keyword's history.
 * chosenNumbersOfDay first gathers the newest stored number of each source, lays the day's module
 * results over them, and then picks volume and difficulty separately, each by its own lead. The
 * day and the rank are carried over from the built-in numbers.
 */
#include "app/keywords/numbers/day_numbers.h"

namespace quorvel {

namespace {

struct DayNumber
{
    std::optional<int> value;
    // Set when the built-in number was used, even if that number is absent; it decides where
    // secondVolume comes from.
    bool builtIn = false;
};

std::optional<int> wholeNumber(const std::optional<qint64> &value)
{
    if (!value)
        return std::nullopt;
    return static_cast<int>(*value);
}

DayNumber pickDayNumber(const NumberLead &source, NumberKind kind, const std::optional<int> &builtIn,
                        const NumbersBySource &numbersBySource, const FormulaNumbersById &formulaOutcomes)
{
    switch (source.kind) {
    case NumberLead::Kind::ours:
        return {builtIn, true};
    case NumberLead::Kind::source:
    case NumberLead::Kind::sourceThenOurs: {
        const auto found = numbersBySource.find(source.id);
        if (found != numbersBySource.end()) {
            const SourceNumber &number = found->second;
            const std::optional<int> value =
                wholeNumber(kind == NumberKind::volume ? number.volume : number.difficulty);
            if (value)
                return {value, false};
        }
        // Reached both when the source has no entry and when its entry lacks this kind, so a
        // source with a volume alone can still fall back for the difficulty.
        if (source.kind == NumberLead::Kind::sourceThenOurs)
            return {builtIn, true};
        return {};
    }
    case NumberLead::Kind::formula: {
        const auto found = formulaOutcomes.find(source.id);
        if (found == formulaOutcomes.end())
            return {};
        const FormulaNumber &number = kind == NumberKind::volume ? found->second.volume : found->second.difficulty;
        return {number.value, false};
    }
    }
    return {};
}

} // namespace

NumbersBySource latestNumbersBySource(const std::vector<PhraseNumber> &numbers, const QString &day)
{
    NumbersBySource latest;
    for (const PhraseNumber &number : numbers) {
        // The days are compared as text, so the day format must sort in date order.
        if (number.day > day)
            continue;
        const auto kept = latest.find(number.source);
        if (kept == latest.end())
            latest.emplace(number.source, number);
        else if (number.day > kept->second.day)
            kept->second = number;
    }
    return latest;
}

ChosenNumbers chosenNumbersOfDay(const ChosenNumbers &builtIn, const DayNumbersContext &context)
{
    NumbersBySource numbersBySource = latestNumbersBySource(context.numbers, builtIn.day);
    // Runs after the stored numbers are gathered, so a matching result replaces the module's whole
    // entry. A kind the result leaves empty is not filled from the older stored number.
    for (const FormulaResult &result : context.moduleFormulaResults) {
        if (result.day != builtIn.day)
            continue;
        const auto version = context.moduleVersions.find(result.module);
        if (version == context.moduleVersions.end() || version->second != result.version)
            continue;
        numbersBySource[result.module] = SourceNumber(result);
    }

    const DayNumber volume = pickDayNumber(context.volumeSource, NumberKind::volume, builtIn.volume, numbersBySource,
                                           context.formulaOutcomes);
    const DayNumber difficulty = pickDayNumber(context.difficultySource, NumberKind::difficulty, builtIn.difficulty,
                                               numbersBySource, context.formulaOutcomes);

    ChosenNumbers chosen;
    chosen.day = builtIn.day;
    chosen.rank = builtIn.rank;
    chosen.volume = volume.value;
    chosen.difficulty = difficulty.value;
    // The volume without the own app exists only for the built-in source. If a formula gives 40,
    // both volumes are 40.
    chosen.secondVolume = volume.builtIn ? builtIn.secondVolume : volume.value;
    return chosen;
}

} // namespace quorvel
