#pragma once

#include "app/keywords/numbers/builtin_kit.h"
#include "app/keywords/numbers/formula_inputs.h"
#include "app/keywords/numbers/formula_runner.h"

#include <QHash>

#include <map>
#include <set>

namespace quorvel {

// Per row, formula id to the two numbers of that formula.
using FormulaBatchResult = std::vector<FormulaNumbersById>;

// Runs every formula over the rows, one job after another. With wholeScripts the
// script formulas' code is a whole edited script (the editor's check), else the
// own part as stored. A job that fails as a whole fails the batch.
QCoro::Task<FormulaBatchResult> evaluateFormulaBatch(FormulaRunner &runner, std::vector<KeywordRow> rows,
                                                     std::vector<Formula> formulas, std::vector<NumberSource> sources,
                                                     QHash<QString, double> marketScales, BuiltInFormula builtIn,
                                                     bool wholeScripts = false);

// One number of a formula for a row from its outcome: a problem text, a value
// rounded half away from zero and held in 0-100 with the sources it used, or the
// row's built-in number where the formula leaves the kind to it.
FormulaNumber formulaNumberOf(const Formula &formula, NumberKind kind, const FormulaOutcome &outcome,
                              const nlohmann::ordered_json &inputs, const SourceIdentifiers &identifiers,
                              const std::set<NumberKind> &kinds);

} // namespace quorvel
