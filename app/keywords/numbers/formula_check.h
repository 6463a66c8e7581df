#pragma once

// The formula editor's check: the edited formula tried on an app's searched keywords in
// the formula worker, and what the check shows of it.

#include "app/keywords/numbers/builtin_kit.h"
#include "app/keywords/numbers/keyword_row.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace quorvel {

class FormulaRunner;

struct FormulaCheckResult
{
    std::optional<nlohmann::ordered_json> inputs; // what the first tried row gives a formula
    std::vector<KeywordRow> rows;
    std::vector<FormulaNumbers> numbers; // one per row
};

// The rows a check tries: searched and not muted, in table order.
std::vector<KeywordRow> checkableRows(const std::vector<KeywordRow> &rows);

// Runs the formula as edited (a script whole, the built-in functions it lacks added)
// over the checkable rows in the worker. A row without a result gets empty numbers.
// Fails as a whole only when the worker does.
QCoro::Task<FormulaCheckResult> checkFormulaOnRows(FormulaRunner &runner, std::vector<KeywordRow> rows, Formula formula,
                                                   std::vector<NumberSource> sources,
                                                   std::map<QString, double> marketScales, BuiltInFormula builtIn);

// How many rows got a volume or a difficulty value.
int rowsWithFormulaNumbers(const std::vector<FormulaNumbers> &numbers);
// The distinct problems, row by row, volume before difficulty, at most `limit`.
QStringList formulaCheckProblems(const std::vector<FormulaNumbers> &numbers, int limit = 3);
// One line per input ("phrase = \"chess\"", "ours.volume = 42"), maps entry by entry,
// nulls and nested maps left out; reals whole without decimals, else with two.
QString formulaExampleText(const nlohmann::ordered_json &inputs);

} // namespace quorvel
