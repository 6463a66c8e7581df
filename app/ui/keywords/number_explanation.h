#pragma once
// The explanation of a keyword row's main volume or difficulty, shown on hover: which
// source gave the number shown, what every other source says about the phrase, and how
// the built-in number was counted from the store's search results.
#include "app/keywords/numbers/keyword_row.h"
#include "app/keywords/numbers/number_source_choices.h"
#include "app/ui/marks/hover_hint.h"

#include <vector>

namespace quorvel {

namespace texts {
class Translations;
}

// The tooltip's parts for the row's number of the kind, over the open app's sources in
// their list order; the store words the listing's fields and counts ratings or installs.
HintContent numberExplanationContent(const KeywordRow &row, NumberKind kind,
                                     const std::vector<NumberSourceChoice> &sources, EStore store);

// A fraction as a percentage: whole from 10 % on, below that with one decimal ("5.0").
QString sharePercentText(double fraction, const texts::Translations &texts);

// Gives the cell the explanation as its hover hint, opening below it.
HoverHint *attachNumberExplanation(QWidget *cell, const KeywordRow &row, NumberKind kind,
                                   std::vector<NumberSourceChoice> sources, EStore store);

} // namespace quorvel
