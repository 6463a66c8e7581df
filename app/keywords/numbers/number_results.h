#pragma once

#include "app/keywords/numbers/keyword_row.h"

#include <map>
#include <optional>

namespace quorvel {

// "ours", the source's own id, or "formula:" and the formula's id.
QString numberSourceId(const NumberLead &source);
QString formulaNumberSourceId(const QString &formulaId);
// The formula id of a "formula:" source id, else nothing.
std::optional<QString> formulaIdOf(const QString &sourceId);

// The main sources of a store; the built-in one where none is chosen.
NumberLead volumeSourceFor(const NumberLeads &leads, EStore store);
NumberLead difficultySourceFor(const NumberLeads &leads, EStore store);

// The row's number of one kind from one chosen source, saying why when there is none.
NumberResult numberResultOf(const KeywordRow &row, NumberKind kind, const NumberLead &source,
                            const NumbersBySource &numbersBySource, const FormulaNumbersById &formulaResults);
// Whether the value is the row's built-in number.
bool usesBuiltInNumber(const NumberResult &result);

// The row with the numbers of the chosen sources, its verdict and reach judged
// again on them; a row whose sources are both the built-in one keeps its own.
KeywordRow rowVerdictWithSources(const KeywordRow &row, const NumberLead &difficultySource,
                                 const FormulaNumbersById &formulaResults, const NumbersBySource &numbersBySource,
                                 std::optional<double> ownSize, const VerdictRules &rules,
                                 const NumberLead &volumeSource);

} // namespace quorvel

namespace quorvel {

// The row's number of one kind from a source id: the built-in one for "ours", a
// formula's own value (not one it took over from the built-in numbers), or the
// number the source stored for the row.
std::optional<int> numberFromSource(const KeywordRow &row, const QString &sourceId, NumberKind kind);

} // namespace quorvel
