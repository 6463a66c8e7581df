/*
 * Runs formulas over keyword rows and turns the worker's raw outcomes into the numbers or problem
 * texts of each row. The inputs of all rows are built once, then every formula sends them to the
 * runner as a job of its own, and each outcome is read against those inputs again to find the
 * sources it used. The row index ties it together: results, inputs and outcomes all follow the
 * order of the rows.
 */
#include "app/keywords/numbers/formula_batch.h"

#include "app/keywords/numbers/formula_script.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <QRegularExpression>

#include <cmath>

namespace quorvel {

using nlohmann::ordered_json;

namespace {

// A key that has neither a message nor a plain text comes back as its own text, so a problem never
// ends up without words. The error is filled into message entries only.
QString formulaText(const char *key, const QString &error = {})
{
    const auto entry = texts::currentTranslations().translationByKey(key);
    if (entry.isMessage())
        return entry.message()({{QStringLiteral("error"), error}});
    return entry.isText() ? entry.text() : QString::fromUtf8(key);
}

// Whether the identifier stands in the text as a whole word.
bool mentions(const QString &text, const QString &identifier)
{
    // Digits and the underscore count as parts of a word, so astro is not found in astro_2 but is
    // found in (astro+1).
    const QRegularExpression word(QStringLiteral("(^|[^A-Za-z0-9_])") + QRegularExpression::escape(identifier) +
                                  QStringLiteral("($|[^A-Za-z0-9_])"));
    return word.match(text).hasMatch();
}

} // namespace

// The order of the checks decides what a row shows. The built-in case comes first, so a formula
// that gives only a volume still shows the built-in difficulty when its job ran out of time. An
// outcome with no value, no error and no flag gives an empty number without a problem.
FormulaNumber formulaNumberOf(const Formula &formula, NumberKind kind, const FormulaOutcome &outcome,
                              const ordered_json &inputs, const SourceIdentifiers &identifiers,
                              const std::set<NumberKind> &kinds)
{
    FormulaNumber number;
    const bool volume = kind == NumberKind::volume;
    if (outcome.builtIn || !kinds.count(kind)) {
        const ordered_json ours = inputs.value("ours", ordered_json::object());
        const ordered_json value =
            ours.is_object() ? ours.value(volume ? "volume" : "difficulty", ordered_json()) : ordered_json();
        // A missing or null built-in value leaves the number empty, yet it is still marked as
        // built-in.
        if (value.is_number())
            number.value = int(std::llround(value.get<double>()));
        number.builtIn = true;
        return number;
    }
    if (outcome.timedOut) {
        number.problem = formulaText("formulas.late");
        return number;
    }
    // A value that is not finite is no number either, whoever worked it out.
    if (outcome.notNumber || (outcome.value && !std::isfinite(*outcome.value))) {
        number.problem = formulaText("formulas.notNumber");
        return number;
    }
    if (outcome.error) {
        number.problem = formulaText("formulas.failed", *outcome.error);
        return number;
    }
    if (!outcome.value)
        return number;
    // Half away from zero, as module formula answers are rounded.
    number.value = int(std::clamp(std::round(*outcome.value), 0.0, 100.0));
    // An expression is searched for names in the text of its own kind, a script in its whole code.
    // A source counts when it is named there and has a number for this row, so a named source
    // whose input is null is not listed.
    const ordered_json numbers = inputs.value(volume ? "volumes" : "difficulties", ordered_json());
    const QString &text = formula.script ? formula.code : (volume ? formula.volume : formula.difficulty);
    if (numbers.is_object())
        for (const auto &[sourceId, identifier] : identifiers) {
            const auto found = numbers.find(identifier.toStdString());
            if (found != numbers.end() && !found->is_null() && mentions(text, identifier))
                number.sources << sourceId;
        }
    return number;
}

QCoro::Task<FormulaBatchResult> evaluateFormulaBatch(FormulaRunner &runner, std::vector<KeywordRow> rows,
                                                     std::vector<Formula> formulas, std::vector<NumberSource> sources,
                                                     QHash<QString, double> marketScales, BuiltInFormula builtIn,
                                                     bool wholeScripts)
{
    // Without formulas the caller still gets one empty map per row, and the runner is not asked.
    FormulaBatchResult result(rows.size());
    if (formulas.empty() || rows.empty())
        co_return result;
    const SourceIdentifiers identifiers = sourceScriptNames(sources);
    QStringList variables;
    for (const auto &[sourceId, identifier] : identifiers)
        variables << identifier;
    // A market missing from the scales counts with 1.0.
    std::vector<ordered_json> inputs;
    for (const KeywordRow &row : rows)
        inputs.push_back(formulaInputsOf(row, identifiers, marketScales.value(row.keyword.marketCode, 1.0)));

    for (const Formula &formula : formulas) {
        // The built-in functions are added to the sent copy alone. Sources are looked up in the
        // formula as given, so names inside the added functions do not count.
        Formula sent = formula;
        if (formula.script)
            sent.code =
                wholeScripts ? appendMissingBuiltIns(formula.code, builtIn) : scriptWithBuiltIn(formula.code, builtIn);
        // The inputs are copied into the job because they are read again below and by the next
        // formula.
        const std::vector<FormulaOutcomes> outcomes = co_await runner.runFormulaJob(sent, variables, inputs);
        // The kinds of the formula as stored or edited, not of the whole script.
        Formula own = formula;
        if (formula.script && wholeScripts)
            own.code = ownScriptPart(formula.code, builtIn).value_or(formula.code);
        const std::set<NumberKind> kinds = formulaNumberKinds(own, builtIn);
        for (size_t i = 0; i < rows.size() && i < outcomes.size(); ++i)
            result[i][formula.id] = {
                formulaNumberOf(formula, NumberKind::volume, outcomes[i].first, inputs[i], identifiers, kinds),
                formulaNumberOf(formula, NumberKind::difficulty, outcomes[i].second, inputs[i], identifiers, kinds)};
    }
    co_return result;
}

} // namespace quorvel
