/*
 * Runs formulas inside the worker and sends back one result per row for volume and difficulty. The
 * entry point first hands the app a port for jobs; each job message is then answered with one
 * message that repeats its id. A formula is compiled once into its own interpreter and found again
 * in the cache by later jobs. Failures become error texts in the results, for the whole formula
 * when it cannot be read or compiled and for a single number when a call throws.
 */
#include "app/keywords/numbers/formula_worker.h"

#include "app/core/settings/settings_json.h"
#include "app/keywords/numbers/formula_inputs.h"
#include "platform/worker/worker.h"

#include <cmath>
#include <map>

namespace quorvel {

using nlohmann::ordered_json;
using worker::Message;

namespace {

constexpr size_t formulaMemoryLimit = size_t(256) << 20;

std::unique_ptr<dava::Interpreter> freshInterpreter()
{
    auto interpreter = std::make_unique<dava::Interpreter>(QStringLiteral("/formula"));
    // The limit is 256 × 2^20 = 268435456 and is set on each interpreter, so every cached formula
    // has its own.
    interpreter->setMemoryLimit(formulaMemoryLimit);
    interpreter->setStopFlag(worker::Worker::currentStopFlag());
    return interpreter;
}

// The line break before the closing bracket matters: an expression that ends in a "//" comment
// would otherwise swallow it. The user's first line becomes the third line of the wrapper, which
// is why formulaErrorText leaves line numbers out for expressions.
QString wrapperOf(const char *kind, const QString &parameters, const QString &expression)
{
    return QStringLiteral("fun __") + QLatin1String(kind) + QLatin1Char('(') + parameters +
        QStringLiteral(") {\nreturn (\n") + expression.trimmed() + QStringLiteral("\n)\n}\n");
}

struct CacheEntry
{
    Formula formula;
    QStringList identifiers;
    CompiledFormula compiled;
};

struct WorkerState
{
    worker::SendPort app;
    std::map<QString, CacheEntry> cache;
};

// Holds one entry per formula id, and a changed formula or identifier list replaces it. A failed
// compilation is cached too, so a broken formula is not compiled again for each job. The reference
// is good until the entry of that id is replaced.
CompiledFormula &compiledFor(WorkerState &state, const Formula &formula, const QStringList &identifiers)
{
    auto found = state.cache.find(formula.id);
    if (found != state.cache.end() && found->second.formula == formula && found->second.identifiers == identifiers)
        return found->second.compiled;
    CacheEntry entry{formula, identifiers, compileFormula(formula, identifiers)};
    return state.cache.insert_or_assign(formula.id, std::move(entry)).first->second.compiled;
}

ordered_json outcomeOf(dava::Interpreter &in, const Formula &formula, const char *kind, const ordered_json &row,
                       const QStringList &identifiers)
{
    try {
        dava::Value result;
        if (formula.script) {
            result = in.call(QLatin1String(kind), {in.fromJson(row)});
        } else {
            std::vector<dava::Value> arguments;
            // The arguments must follow the order of the parameters in compileFormula: the fixed
            // variables, then the identifiers. A value the row lacks is passed as null, so the
            // later ones keep their places.
            for (const QString &name : formulaVariableNames())
                arguments.push_back(in.fromJson(row.value(name.toStdString(), ordered_json())));
            const ordered_json &numbers =
                row.value(std::strcmp(kind, "volume") == 0 ? "volumes" : "difficulties", ordered_json::object());
            for (const QString &identifier : identifiers)
                arguments.push_back(in.fromJson(numbers.value(identifier.toStdString(), ordered_json())));
            result = in.call(QStringLiteral("__") + QLatin1String(kind), std::move(arguments));
        }
        const ordered_json plain = in.toPlain(in.waitFor(result));
        // Infinity and NaN (1 / 0, 0 / 0) are no number a row can hold: the formula
        // failed for this row, it did not say "no data".
        if (plain.is_null() || (plain.is_number() && std::isfinite(plain.get<double>())))
            return {{"value", plain}};
        return {{"notNumber", true}};
    } catch (...) {
        return {{"error", formulaErrorText(std::current_exception(), formula.script).toStdString()}};
    }
}

void answerJob(WorkerState &state, const ordered_json &job)
{
    ordered_json results = ordered_json::array();
    const auto rows = job.value("rows", ordered_json::array());
    std::optional<Formula> formula;
    std::optional<QString> unreadable;
    try {
        formula = formulaFromJson(job.value("formula", ordered_json()));
    } catch (const std::exception &error) {
        unreadable = QString::fromUtf8(error.what());
    }
    QStringList identifiers;
    for (const auto &name : job.value("variables", ordered_json::array()))
        if (name.is_string())
            identifiers << QString::fromStdString(name.get<std::string>());
    // Null only when the formula could not be read; the loop below tests unreadable first and so
    // never follows the null pointer.
    CompiledFormula *compiled = formula ? &compiledFor(state, *formula, identifiers) : nullptr;
    for (const auto &row : rows) {
        ordered_json entry = ordered_json::object();
        for (const char *kind : {"volume", "difficulty"}) {
            const QString expression = !formula    ? QString()
                : std::strcmp(kind, "volume") == 0 ? formula->volume
                                                   : formula->difficulty;
            if (unreadable)
                entry[kind] = {{"error", unreadable->toStdString()}};
            else if (!formula->script && expression.trimmed().isEmpty())
                entry[kind] = {{"builtIn", true}};
            else if (compiled->error)
                entry[kind] = {{"error", compiled->error->toStdString()}};
            else
                entry[kind] = outcomeOf(*compiled->interpreter, *formula, kind, row, identifiers);
        }
        results.push_back(std::move(entry));
    }
    state.app.send(Message::of({{"id", job.value("id", ordered_json())}, {"results", std::move(results)}}));
}

} // namespace

// Exactly one of the two fields is set: the interpreter is moved in only after its source ran
// without throwing. Both expressions are evaluated as one source, so an error in one of them also
// fails the other.
CompiledFormula compileFormula(const Formula &formula, const QStringList &identifiers)
{
    CompiledFormula compiled;
    try {
        auto interpreter = freshInterpreter();
        if (formula.script) {
            interpreter->evaluate(QStringLiteral("/formula/script.ht"), formula.code);
        } else {
            const QString parameters = (formulaVariableNames() + identifiers).join(QStringLiteral(", "));
            QString source;
            if (!formula.volume.trimmed().isEmpty())
                source += wrapperOf("volume", parameters, formula.volume);
            if (!formula.difficulty.trimmed().isEmpty())
                source += wrapperOf("difficulty", parameters, formula.difficulty);
            if (!source.isEmpty())
                interpreter->evaluate(QStringLiteral("/formula/expressions.ht"), source);
        }
        compiled.interpreter = std::move(interpreter);
    } catch (...) {
        compiled.error = formulaErrorText(std::current_exception(), formula.script);
    }
    return compiled;
}

QString formulaErrorText(std::exception_ptr thrown, bool script)
{
    try {
        std::rethrow_exception(thrown);
    } catch (const dava::Error &error) {
        if (!error.isInterpreterError())
            return error.message();
        if (script && error.line() > 0)
            return QString::number(error.line()) + QStringLiteral(": ") + error.message();
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void formulaWorkerMain(const Message &start)
{
    // The listener's copy of the pointer keeps the cache and the app's port alive after this
    // function returns.
    auto state = std::make_shared<WorkerState>();
    state->app = start.port();
    auto *port = new worker::ReceivePort(QStringLiteral("formula jobs"));
    port->listen([state](const Message &message) {
        if (message.isMap())
            answerJob(*state, message.data);
    });
    // Sent last, when the listener is in place, because the app can send jobs only once it has
    // this port.
    state->app.send(Message::ofPort(port->sendPort()));
}

} // namespace quorvel
