/*
 * Explains missing numbers by first finding a reason code and then turning it into translated
 * text. For a source's column, numberGapText looks up the source's entry, works out whether it
 * covers the row's market, and lets numberGapOf choose the reason. For a main number the reason
 * already sits in the NumberResult, and mainNumberText joins value, source marks or reason into
 * one short text. The order of the tests in numberGapOf decides which reason wins when several
 * would fit.
 */
#include "app/keywords/numbers/number_gaps.h"

#include "app/keywords/numbers/number_results.h"
#include "app/keywords/numbers/number_source_names.h"
#include "app/sources/markets/market_names.h"
#include "app/sources/routing/source_routing.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel {

namespace {

const QString builtInId = QStringLiteral("ours");
const QString formulaPrefix = QStringLiteral("formula:");

bool hasKind(const SourceNumber &number, NumberKind kind)
{
    return kind == NumberKind::volume ? number.volume.has_value() : number.difficulty.has_value();
}

const NumberResult &resultOf(const NumberResults &results, NumberKind kind)
{
    return kind == NumberKind::volume ? results.volume : results.difficulty;
}

} // namespace

std::optional<ENumberGap> numberGapOf(const KeywordRow &row, const QString &sourceId, NumberKind kind,
                                      bool coversMarket, bool isFile)
{
    // Must come first: the tests below assume that the number is missing and only sort out why.
    if (numberFromSource(row, sourceId, kind))
        return std::nullopt;
    if (sourceId == builtInId)
        return ENumberGap::notSearched;
    if (sourceId.startsWith(formulaPrefix)) {
        // The results are keyed by the bare formula id, so the prefix is cut off: "formula:abc" is
        // looked up as "abc".
        const auto outcome = row.formulaResults.find(sourceId.mid(formulaPrefix.size()));
        if (outcome == row.formulaResults.end())
            return ENumberGap::formulaEmpty;
        const FormulaNumber &number = kind == NumberKind::volume ? outcome->second.volume : outcome->second.difficulty;
        // Such an outcome may hold a value, but one taken over from the built-in numbers.
        // numberFromSource withholds it, so the formula's own column stays empty and needs this
        // reason.
        if (number.builtIn)
            return ENumberGap::formulaLeaves;
        return number.problem ? ENumberGap::formulaFailed : ENumberGap::formulaEmpty;
    }
    // A module's or a file's: what it answered comes first, then whether it could.
    if (const auto stored = row.numbersBySource.find(sourceId);
        stored != row.numbersBySource.end() && !hasKind(stored->second, kind))
        return ENumberGap::notInData;
    // Tested before coverage, so a module with a stale formula is reported as not worked out even
    // where it does not cover the market. Files skip this test.
    if (!isFile && row.staleModuleFormulas.contains(sourceId))
        return ENumberGap::notWorkedOut;
    if (!coversMarket)
        return ENumberGap::notCovered;
    return isFile ? ENumberGap::notImported : ENumberGap::notAsked;
}

std::optional<QString> numberGapText(const KeywordRow &row, const QString &sourceId, NumberKind kind,
                                     const std::vector<NumberSourceChoice> &entries)
{
    const NumberSourceChoice *entry = sourceEntryById(entries, sourceId);
    const QString &market = row.keyword.marketCode;
    // An unknown source, or one without a coverage, covers every market.
    const bool covers =
        !entry || !entry->coverage || moduleServesMarket(entry->coverage->stores, entry->coverage->markets, market);
    // Without an entry the source counts as a module, not a file, so an unknown id that has stored
    // nothing and is not stale ends as notAsked.
    const std::optional<ENumberGap> gap = numberGapOf(row, sourceId, kind, covers, entry && entry->file);
    if (!gap)
        return std::nullopt;
    const auto &texts = texts::currentTranslations().numbers().gaps();
    const QString name = numberSourceName(entries, sourceId);
    switch (*gap) {
    case ENumberGap::notSearched:
        return texts.notSearched();
    case ENumberGap::notInData:
        return texts.notInData({name});
    case ENumberGap::notImported:
        return texts.notImported({name});
    case ENumberGap::notAsked:
        return texts.notAsked({name});
    case ENumberGap::notCovered:
        return texts.notCovered({name, countryDisplayName(market)});
    case ENumberGap::notWorkedOut:
        return texts.notWorkedOut({name});
    case ENumberGap::formulaEmpty:
        return texts.formulaEmpty({name});
    case ENumberGap::formulaFailed: {
        // The entry can be dereferenced without a check, because numberGapOf returns formulaFailed
        // only after finding this same id in formulaResults, and with a problem set for this kind.
        const auto outcome = row.formulaResults.find(sourceId.mid(formulaPrefix.size()));
        const FormulaNumber &number = kind == NumberKind::volume ? outcome->second.volume : outcome->second.difficulty;
        return texts.formulaFailed({name, number.problem.value_or(QString())});
    }
    case ENumberGap::formulaLeaves:
        return texts.formulaLeaves({name});
    }
    // Reached only if the gap holds a value outside the cases above; the switch has no default.
    return std::nullopt;
}

QString sourceGapText(const NumberResult &result, const std::vector<NumberSourceChoice> &entries)
{
    const auto &texts = texts::currentTranslations().numbers().problems();
    if (!result.gap)
        return texts.none();
    const QString name = numberSourceLabel(result.source, entries);
    switch (*result.gap) {
    case ESourceGap::noNumber:
        return texts.noNumber({name});
    case ESourceGap::formulaEmpty:
        return texts.formulaEmpty({name});
    case ESourceGap::formulaFailed:
        return texts.formulaFailed({name, result.error.value_or(QString())});
    case ESourceGap::gone:
        return texts.gone();
    }
    return texts.none();
}

QString sourceShortLabel(const std::vector<NumberSourceChoice> &entries, const QString &id)
{
    if (const NumberSourceChoice *entry = sourceEntryById(entries, id))
        return entry->shortLabel;
    // An id with no entry still gets a mark: "abc" becomes "A".
    return id.isEmpty() ? QStringLiteral("?") : id.left(1).toUpper();
}

std::optional<QString> sourceMarksOf(const NumberResult &result, const std::vector<NumberSourceChoice> &entries)
{
    // A value that fell back to the built-in number has an empty trace, so it shows without marks,
    // for example as plain "54".
    if (!result.value || result.trace.isEmpty())
        return std::nullopt;
    QString marks;
    // Marks follow the order of the trace and have no separator, so a source listed twice there
    // appears twice.
    for (const QString &id : result.trace)
        marks += sourceShortLabel(entries, id);
    return marks;
}

QString mainNumberText(const KeywordRow &row, NumberKind kind, const std::vector<NumberSourceChoice> &entries)
{
    // rowVerdictWithSources leaves numberResults unset when both main sources are built-in, so the
    // built-in number is read directly.
    if (!row.numberResults) {
        const std::optional<int> builtIn = kind == NumberKind::volume ? row.builtIn.volume : row.builtIn.difficulty;
        return builtIn ? QString::number(*builtIn) : QStringLiteral("–");
    }
    const NumberResult &result = resultOf(*row.numberResults, kind);
    if (result.value) {
        const std::optional<QString> marks = sourceMarksOf(result, entries);
        return QString::number(*result.value) + (marks ? QLatin1Char(' ') + *marks : QString());
    }
    // A result with neither value nor gap comes from a missing built-in number, chosen directly or
    // as the fallback; it shows as a dash, not as a sentence.
    return result.gap ? sourceGapText(result, entries) : QStringLiteral("–");
}

} // namespace quorvel
