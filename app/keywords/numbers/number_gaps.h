#pragma once
// Why a number is missing, in the user's words: a source's own column (`ENumberGap`), a
// main number (`ESourceGap`), and the short text of a main number in a tooltip line.
#include "app/core/util/enums.h"
#include "app/keywords/numbers/keyword_row.h"
#include "app/keywords/numbers/number_source_choices.h"

#include <optional>
#include <vector>

namespace quorvel {

QUORVEL_ENUM(ENumberGap, notSearched, notInData, notImported, notAsked, notCovered, notWorkedOut, formulaEmpty,
             formulaFailed, formulaLeaves)

// Why the source's column of the kind has no number for the row; none when it has one.
std::optional<ENumberGap> numberGapOf(const KeywordRow &row, const QString &sourceId, NumberKind kind,
                                      bool coversMarket, bool isFile);
// The gap's text over the list of sources; none when the source has the number.
std::optional<QString> numberGapText(const KeywordRow &row, const QString &sourceId, NumberKind kind,
                                     const std::vector<NumberSourceChoice> &entries);
// Why a main number is missing; "No number" without a gap.
QString sourceGapText(const NumberResult &result, const std::vector<NumberSourceChoice> &entries);
// The short labels of the sources the value came through, run together ("AB"); none
// without a value or a trace.
std::optional<QString> sourceMarksOf(const NumberResult &result, const std::vector<NumberSourceChoice> &entries);
// The short label of a source: its entry's, else the id's first character in upper case
// ("?" for an empty id).
QString sourceShortLabel(const std::vector<NumberSourceChoice> &entries, const QString &id);
// A row's main number of the kind in a tooltip line: "54 AB", "–", or why it is missing.
QString mainNumberText(const KeywordRow &row, NumberKind kind, const std::vector<NumberSourceChoice> &entries);

} // namespace quorvel
