/*
 * Converts formula results and phrase numbers between their database rows and the records the
 * program works with. Most fields are copied straight across; a formula result's verdict and reach
 * are stored as names and go through optionalMember on reading and optionalName on writing, where
 * none stays none.
 */
#include "app/core/records/number_records.h"

namespace quorvel {

namespace {
template <typename E>
std::optional<E> optionalMember(const std::optional<QString> &name)
{
    if (!name)
        return std::nullopt;
    return enumFromName<E>(*name);
}
template <typename E>
std::optional<QString> optionalName(const std::optional<E> &member)
{
    if (!member)
        return std::nullopt;
    return enumName(*member);
}
} // namespace

FormulaResult formulaResultFromRow(const DBFormulaResultItem &row)
{
    // The values are matched by position, so they must follow the member order of FormulaResult.
    // Volume and difficulty have the same type, and swapping them would still compile.
    return FormulaResult{row.module,
                         row.version,
                         row.appId,
                         row.marketCode,
                         row.phrase,
                         row.day,
                         row.volume,
                         row.difficulty,
                         row.why,
                         optionalMember<EStance>(row.verdict),
                         optionalMember<EReach>(row.reach),
                         row.workedAt};
}

DBFormulaResultItem formulaResultToRow(const FormulaResult &r)
{
    return DBFormulaResultItem{r.module,
                               r.version,
                               r.appId,
                               r.marketCode,
                               r.phrase,
                               r.day,
                               r.volume,
                               r.difficulty,
                               r.why,
                               optionalName(r.verdict),
                               optionalName(r.reach),
                               r.workedAt};
}

PhraseNumber phraseNumberFromRow(const DBPhraseNumberItem &row)
{
    // The row supplies no why, verdict or reach, so these stay none in the result.
    PhraseNumber number;
    number.source = row.source;
    number.marketCode = row.marketCode;
    number.phrase = row.phrase;
    number.day = row.day;
    number.volume = row.volume;
    number.difficulty = row.difficulty;
    number.rawVolume = row.rawVolume;
    number.rawDifficulty = row.rawDifficulty;
    number.raw = row.raw;
    number.readAt = row.readAt;
    return number;
}

DBPhraseNumberItem phraseNumberToRow(const PhraseNumber &n)
{
    // Also matched by position. Why, verdict and reach are not written, so a number that carries
    // them does not compare equal after a round trip.
    return DBPhraseNumberItem{n.source,     n.marketCode, n.phrase,        n.day, n.volume,
                              n.difficulty, n.rawVolume,  n.rawDifficulty, n.raw, n.readAt};
}

} // namespace quorvel
