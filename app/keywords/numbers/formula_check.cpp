/*
 * Tries an edited formula on the rows that can be checked and prepares what is shown of the
 * outcome. The check filters the rows, has the batch run the formula over them, and lines up the
 * numbers with the kept rows by index. The remaining functions work on that result: they count the
 * rows with values, gather the problems and write the inputs of the first row as text.
 */
#include "app/keywords/numbers/formula_check.h"

#include "app/keywords/numbers/formula_batch.h"
#include "app/keywords/numbers/formula_inputs.h"
#include "app/keywords/numbers/formula_runner.h"

#include <cmath>

namespace quorvel {

namespace {

bool hasValue(const FormulaNumbers &numbers)
{
    return numbers.volume.value.has_value() || numbers.difficulty.value.has_value();
}

QString valueText(const nlohmann::ordered_json &value)
{
    if (value.is_string())
        return QLatin1Char('"') + QString::fromStdString(value.get<std::string>()) + QLatin1Char('"');
    // 42.0 is shown as 42 and 0.3333 as 0.33. The fixed format also keeps a large value such as
    // 1000000 from turning into 1e+06.
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::isfinite(number) && number == std::floor(number))
            return QString::number(number, 'f', 0);
        return QString::number(number, 'f', 2);
    }
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    // Integers end up here and keep their JSON form.
    return QString::fromStdString(value.dump());
}

} // namespace

std::vector<KeywordRow> checkableRows(const std::vector<KeywordRow> &rows)
{
    std::vector<KeywordRow> kept;
    for (const KeywordRow &row : rows)
        if (!row.keyword.muted && row.day())
            kept.push_back(row);
    return kept;
}

QCoro::Task<FormulaCheckResult> checkFormulaOnRows(FormulaRunner &runner, std::vector<KeywordRow> rows, Formula formula,
                                                   std::vector<NumberSource> sources,
                                                   std::map<QString, double> marketScales, BuiltInFormula builtIn)
{
    FormulaCheckResult result;
    // The filtered rows are stored before the run, so that one index means the same row in rows,
    // batch and numbers.
    result.rows = checkableRows(rows);
    QHash<QString, double> scales;
    for (auto each = marketScales.begin(); each != marketScales.end(); ++each)
        scales.insert(each->first, each->second);
    std::vector<Formula> formulas(1, formula);
    // The last argument says that script code is a whole script. With no checkable row the batch
    // returns before it reaches the runner.
    const FormulaBatchResult batch =
        co_await evaluateFormulaBatch(runner, result.rows, formulas, sources, scales, builtIn, true);
    for (std::size_t index = 0; index < result.rows.size(); ++index) {
        FormulaNumbers numbers;
        if (index < batch.size())
            if (auto found = batch[index].find(formula.id); found != batch[index].end())
                numbers = found->second;
        result.numbers.push_back(numbers);
    }
    // Built with the same source names and the same fallback scale as in the batch, so the example
    // shows what the first row really gave the formula. Without rows the inputs stay unset.
    if (!result.rows.empty()) {
        const KeywordRow &first = result.rows.front();
        const auto scale = marketScales.find(first.keyword.marketCode);
        result.inputs =
            formulaInputsOf(first, sourceScriptNames(sources), scale != marketScales.end() ? scale->second : 1.0);
    }
    co_return result;
}

int rowsWithFormulaNumbers(const std::vector<FormulaNumbers> &numbers)
{
    return int(std::count_if(numbers.begin(), numbers.end(), hasValue));
}

QStringList formulaCheckProblems(const std::vector<FormulaNumbers> &numbers, int limit)
{
    // Equal texts are merged across rows and kinds: if both numbers of twenty rows ran out of
    // time, the forty equal problems make one entry.
    QStringList problems;
    for (const FormulaNumbers &row : numbers)
        for (const FormulaNumber *number : {&row.volume, &row.difficulty})
            if (number->problem && !problems.contains(*number->problem) && problems.size() < limit)
                problems.append(*number->problem);
    return problems;
}

QString formulaExampleText(const nlohmann::ordered_json &inputs)
{
    QStringList lines;
    for (const auto &[name, value] : inputs.items()) {
        const QString key = QString::fromStdString(name);
        if (value.is_null())
            continue;
        // Maps are opened one level deep: volumes holding astro with 42 gives the line
        // "volumes.astro = 42", and an empty map gives no line.
        if (value.is_object()) {
            for (const auto &[entry, inner] : value.items())
                if (!inner.is_null() && !inner.is_object())
                    lines.append(key + QLatin1Char('.') + QString::fromStdString(entry) + QStringLiteral(" = ") +
                                 valueText(inner));
            continue;
        }
        lines.append(key + QStringLiteral(" = ") + valueText(value));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace quorvel
