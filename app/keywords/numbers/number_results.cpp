/*
 * Picks a row's volume and difficulty from the chosen sources and judges the row again on them.
 * numberResultOf resolves one kind from one source into a value with its trace, or a gap that says
 * why there is none. rowVerdictWithSources calls it for both kinds, then sets the reach and after
 * it the verdict, which takes the reach as input. numberFromSource answers a narrower question,
 * what a source itself gave, and reads only what the row already stores.
 */
#include "app/keywords/numbers/number_results.h"

#include "app/keywords/numbers/phrase_reach.h"

namespace quorvel {

namespace {

const QString formulaPrefix = QStringLiteral("formula:");

bool isBuiltIn(const NumberLead &source)
{
    return source.kind == NumberLead::Kind::ours;
}

bool isModuleSource(const NumberLead &source)
{
    return source.kind == NumberLead::Kind::source || source.kind == NumberLead::Kind::sourceThenOurs;
}

std::optional<int> builtInOfKind(const BuiltInNumbers &numbers, NumberKind kind)
{
    return kind == NumberKind::volume ? numbers.volume : numbers.difficulty;
}

std::optional<int> phraseNumberOfKind(const SourceNumber &number, NumberKind kind)
{
    const std::optional<qint64> value = kind == NumberKind::volume ? number.volume : number.difficulty;
    if (!value)
        return std::nullopt;
    return int(*value);
}

} // namespace

QString numberSourceId(const NumberLead &source)
{
    switch (source.kind) {
    case NumberLead::Kind::ours:
        return QStringLiteral("ours");
    case NumberLead::Kind::formula:
        return formulaNumberSourceId(source.id);
    case NumberLead::Kind::source:
    case NumberLead::Kind::sourceThenOurs:
        // Both kinds share the source's plain id; whether the built-in number may step in is not
        // part of the id.
        break;
    }
    return source.id;
}

QString formulaNumberSourceId(const QString &formulaId)
{
    return formulaPrefix + formulaId;
}

std::optional<QString> formulaIdOf(const QString &sourceId)
{
    if (!sourceId.startsWith(formulaPrefix))
        return std::nullopt;
    return sourceId.mid(formulaPrefix.size());
}

NumberLead volumeSourceFor(const NumberLeads &leads, EStore store)
{
    return leads.of(store).volume;
}

NumberLead difficultySourceFor(const NumberLeads &leads, EStore store)
{
    return leads.of(store).difficulty;
}

NumberResult numberResultOf(const KeywordRow &row, NumberKind kind, const NumberLead &source,
                            const NumbersBySource &numbersBySource, const FormulaNumbersById &formulaResults)
{
    NumberResult result;
    result.source = source;
    const std::optional<int> builtIn = builtInOfKind(row.builtIn, kind);
    if (isBuiltIn(source)) {
        // A missing built-in number sets no gap, so the result then has neither value nor gap.
        result.value = builtIn;
        return result;
    }
    if (isModuleSource(source)) {
        const auto found = numbersBySource.find(source.id);
        const std::optional<int> value =
            found == numbersBySource.end() ? std::nullopt : phraseNumberOfKind(found->second, kind);
        if (value) {
            // The trace is filled only when the module itself gave the number. usesBuiltInNumber
            // and the reach and verdict steps rely on this to tell it from a fallback.
            result.value = value;
            result.trace = {source.id};
        } else if (source.kind == NumberLead::Kind::sourceThenOurs) {
            result.value = builtIn;
        } else {
            result.gap = ESourceGap::noNumber;
        }
        return result;
    }
    const auto found = formulaResults.find(source.id);
    // No outcome under this id is a different case from an outcome without a value, which is
    // formulaEmpty below.
    if (found == formulaResults.end()) {
        result.gap = ESourceGap::gone;
        return result;
    }
    const FormulaNumber &outcome = kind == NumberKind::volume ? found->second.volume : found->second.difficulty;
    // A problem outranks a value: if an outcome carries both, the value is dropped and the error
    // text kept.
    if (outcome.problem) {
        result.gap = ESourceGap::formulaFailed;
        result.error = outcome.problem;
    } else if (!outcome.value) {
        result.gap = ESourceGap::formulaEmpty;
    } else {
        // Taken even when the outcome is marked builtIn, whereas numberFromSource returns nothing
        // for such an outcome.
        result.value = outcome.value;
        result.trace = outcome.sources;
    }
    return result;
}

bool usesBuiltInNumber(const NumberResult &result)
{
    if (isBuiltIn(result.source))
        return true;
    // Also true when neither the module nor the built-in side had a number, since the trace is
    // empty then too.
    return result.source.kind == NumberLead::Kind::sourceThenOurs && result.trace.isEmpty();
}

KeywordRow rowVerdictWithSources(const KeywordRow &row, const NumberLead &difficultySource,
                                 const FormulaNumbersById &formulaResults, const NumbersBySource &numbersBySource,
                                 std::optional<double> ownSize, const VerdictRules &rules,
                                 const NumberLead &volumeSource)
{
    KeywordRow out = row;
    out.numbersBySource = numbersBySource;
    out.formulaResults = formulaResults;
    const NumberResult volume = numberResultOf(row, NumberKind::volume, volumeSource, numbersBySource, formulaResults);
    const NumberResult difficulty =
        numberResultOf(row, NumberKind::difficulty, difficultySource, numbersBySource, formulaResults);
    // The copy keeps its verdict and reach, and clearing numberResults makes readers go back to
    // the row's built-in numbers. The two source maps set above stay on it.
    if (isBuiltIn(volumeSource) && isBuiltIn(difficultySource)) {
        out.numberResults.reset();
        return out;
    }
    out.numberResults = NumberResults{volume, difficulty};
    // A phrase never searched gets its numbers, but its verdict and reach stay as they were.
    if (!row.day())
        return out;

    // Only a side with a chosen source counts: a missing built-in difficulty beside a module's
    // volume does not make the row noData.
    const bool noData =
        (!isBuiltIn(volumeSource) && !volume.value) || (!isBuiltIn(difficultySource) && !difficulty.value);
    const SourceNumber *moduleNumbers = nullptr;
    // The module's own reach and verdict apply only if the volume really came from it. With
    // sourceThenOurs and no stored volume the trace is empty, so the pointer stays null and both
    // are worked out by the rules.
    if (isModuleSource(volumeSource) && volume.trace.contains(volumeSource.id)) {
        const auto found = numbersBySource.find(volumeSource.id);
        if (found != numbersBySource.end())
            moduleNumbers = &found->second;
    }
    if (moduleNumbers && moduleNumbers->reach)
        out.reach = moduleNumbers->reach;
    else
        out.reach = phraseReach(difficulty.value, ownSize, row.builtIn.topMedian, rules);

    // Missing data is tested first, so it overrides even a verdict supplied by the module.
    if (noData) {
        out.verdict = EStance::noData;
    } else if (moduleNumbers && moduleNumbers->verdict) {
        out.verdict = *moduleNumbers->verdict;
    } else {
        StanceInputs inputs;
        // With a built-in volume, the demand prefers the figure without the own app: a volume of
        // 40 with 31 in volumeWithoutOwn is judged as 31, while the row still shows 40.
        inputs.demand =
            usesBuiltInNumber(volume) && row.builtIn.volumeWithoutOwn ? row.builtIn.volumeWithoutOwn : volume.value;
        inputs.rank = row.rank();
        inputs.difficulty = difficulty.value;
        inputs.inListing = row.spot != EListingSpot::none;
        inputs.reach = out.reach;
        out.verdict = stanceByRules(inputs, rules);
    }
    return out;
}

} // namespace quorvel

namespace quorvel {

std::optional<int> numberFromSource(const KeywordRow &row, const QString &sourceId, NumberKind kind)
{
    if (sourceId == QLatin1String("ours"))
        return kind == NumberKind::volume ? row.builtIn.volume : row.builtIn.difficulty;
    if (const std::optional<QString> formula = formulaIdOf(sourceId)) {
        const auto found = row.formulaResults.find(*formula);
        if (found == row.formulaResults.end())
            return std::nullopt;
        const FormulaNumber &number = kind == NumberKind::volume ? found->second.volume : found->second.difficulty;
        // A value taken over from the built-in numbers is not the formula's own and must not fill
        // its column.
        return number.builtIn ? std::nullopt : number.value;
    }
    const auto found = row.numbersBySource.find(sourceId);
    if (found == row.numbersBySource.end())
        return std::nullopt;
    const std::optional<qint64> value = kind == NumberKind::volume ? found->second.volume : found->second.difficulty;
    return value ? std::optional<int>(int(*value)) : std::nullopt;
}

} // namespace quorvel
