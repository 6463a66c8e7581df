// formula_probe run FORMULA.json ROWS.json
//   Runs one job on the real formula worker: FORMULA is the six-key formula
//   object (a script formula's missing built-in declarations are added), ROWS a
//   list of formula inputs. Prints one {"volume", "difficulty"} outcome a row.
// formula_probe builtin CASES.json
//   Each case is a search ({"phrase", "store", "leaders": [{"id", "name",
//   "subtitle", "ratings", "installs", "installsBelow"}], "ranking", "own",
//   "marketScale"}); prints the app's own estimate beside the shipped built-in
//   formula run on the worker, and exits 1 when any differ.
// formula_probe kit [FILE]
//   Reads a kit (the shipped one without FILE): "kit ok" or its fault, exit 1.
#include "app/core/settings/settings_json.h"
#include "app/core/util/parse_functions.h"
#include "app/keywords/numbers/builtin_kit.h"
#include "app/keywords/numbers/builtin_numbers.h"
#include "app/keywords/numbers/formula_inputs.h"
#include "app/keywords/numbers/formula_runner.h"
#include "app/keywords/numbers/formula_script.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <iostream>

namespace {

using namespace quorvel;
using nlohmann::ordered_json;

// Both an unreadable file and broken JSON end in a FormatError, so callers need no checks of their
// own; the handlers further up turn it into a message and exit code 1.
ordered_json readJsonFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FormatError("cannot read " + path.toStdString());
    const auto decoded = ordered_json::parse(file.readAll().toStdString(), nullptr, false);
    if (decoded.is_discarded())
        throw FormatError(path.toStdString() + " is no JSON");
    return decoded;
}

// Writes one key per outcome, and the order of the tests decides which: a set flag or an error
// wins over the value. An outcome with none of them and no number becomes {"value": null}, which
// differs from a failed one.
ordered_json outcomeJson(const FormulaOutcome &outcome)
{
    if (outcome.timedOut)
        return {{"timedOut", true}};
    if (outcome.builtIn)
        return {{"builtIn", true}};
    if (outcome.notNumber)
        return {{"notNumber", true}};
    if (outcome.error)
        return {{"error", outcome.error->toStdString()}};
    return {{"value", outcome.value ? ordered_json(*outcome.value) : ordered_json()}};
}

// A missing key and an explicit null both mean "unknown". A value that is no number, such as "12"
// in quotes, makes get throw instead of counting as unknown.
std::optional<qint64> optionalInteger(const ordered_json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    return found->get<qint64>();
}

// Only a missing key gives the empty text; a key that is present with null or a number throws.
QString text(const ordered_json &object, const char *key)
{
    return QString::fromStdString(object.value(key, std::string()));
}

// The app's own numbers of one case.
BuiltInNumbers numbersOfCase(const ordered_json &c, const VerdictRules &rules)
{
    std::vector<AppCard> leaders;
    QStringList ranking;
    for (const auto &leader : c.value("leaders", ordered_json::array())) {
        AppCard card;
        card.id = text(leader, "id");
        card.name = text(leader, "name");
        card.subtitle = text(leader, "subtitle");
        // An absent ratings count becomes 0, while absent installs stay unset and so remain
        // distinguishable from zero.
        card.ratings = optionalInteger(leader, "ratings").value_or(0);
        card.installs = optionalInteger(leader, "installs");
        card.installsBelow = optionalInteger(leader, "installsBelow");
        leaders.push_back(card);
    }
    // A given ranking is used as it stands, even when empty. Without one the leaders' own order
    // serves: leaders a and b give the ranking a, b.
    if (c.contains("ranking"))
        for (const auto &id : c["ranking"])
            ranking << QString::fromStdString(id.get<std::string>());
    else
        for (const AppCard &card : leaders)
            ranking << card.id;
    // A missing or unknown store name quietly means the App Store, so a misspelt one does not stop
    // the case.
    const auto store = tryEnumFromName<EStore>(text(c, "store")).value_or(EStore::appStore);
    std::optional<QString> own;
    if (c.contains("own") && c["own"].is_string())
        own = text(c, "own");
    // A new cache for each case, so no match is carried from one phrase to the next.
    PhraseMatchCache cache;
    return computeBuiltInNumbers(cache, leaders, own, text(c, "phrase"), ranking, store, c.value("marketScale", 1.0),
                                 rules);
}

// Takes the arguments by value because a coroutine copies its parameters into its frame, where
// they survive each suspension. Its result is the process exit code: 0 done, 1 fault or
// difference, 2 wrong usage. Exceptions outside the kit branch travel to main.
QCoro::Task<int> run(QStringList arguments)
{
    const QString command = arguments.value(0);
    FormulaRunner runner;
    if (command == QLatin1String("kit")) {
        // Reading is the whole check, so the kit itself is dropped. A fault is this command's
        // answer and goes to standard output like "kit ok".
        try {
            if (arguments.size() > 1)
                readBuiltInKit(readJsonFile(arguments[1]));
            else
                readShippedBuiltInKit();
        } catch (const std::exception &error) {
            std::cout << error.what() << "\n";
            co_return 1;
        }
        std::cout << "kit ok\n";
        co_return 0;
    }
    if (command == QLatin1String("run") && arguments.size() == 3) {
        Formula formula = formulaFromJson(readJsonFile(arguments[1]));
        const BuiltInFormula builtIn = readShippedBuiltInKit().formula;
        if (formula.script)
            formula.code = appendMissingBuiltIns(formula.code, builtIn);
        std::vector<ordered_json> rows;
        for (const auto &row : readJsonFile(arguments[2]))
            rows.push_back(row);
        const auto outcomes = co_await runner.runFormulaJob(formula, QStringList(), rows);
        for (const auto &[volume, difficulty] : outcomes)
            std::cout << ordered_json{{"volume", outcomeJson(volume)}, {"difficulty", outcomeJson(difficulty)}}.dump()
                      << "\n";
        co_return 0;
    }
    if (command == QLatin1String("builtin") && arguments.size() == 2) {
        // Both sides of the comparison come from this one kit: its calibration feeds the app's
        // estimate and its formula the script run on the worker.
        const BuiltInKit kit = readShippedBuiltInKit();
        const VerdictRules rules = verdictRulesOf(VerdictBars(), kit.calibration);
        Formula formula;
        formula.id = "builtin";
        formula.name = "Built-in";
        formula.script = true;
        formula.code = builtInScriptTemplate(kit.formula);
        std::vector<BuiltInNumbers> ours;
        std::vector<ordered_json> rows;
        for (const auto &c : readJsonFile(arguments[1])) {
            // The estimate is stored first because the row is built from it. Both lists grow
            // together, so index i means the same case in each.
            ours.push_back(numbersOfCase(c, rules));
            rows.push_back({{"ours", builtInNumbersJson(ours.back())}});
        }
        const auto outcomes = co_await runner.runFormulaJob(formula, QStringList(), rows);
        int differing = 0;
        // An unset number becomes null, the same form outcomeJson gives a formula that answered
        // nothing, so two missing numbers count as equal.
        auto shown = [](const std::optional<int> &value) { return value ? ordered_json(*value) : ordered_json(); };
        for (size_t i = 0; i < outcomes.size(); ++i) {
            const ordered_json estimate{shown(ours[i].volume), shown(ours[i].difficulty)};
            // An outcome without a "value" key becomes the text "failed", which equals neither a
            // number nor null. A volume of 40 with a timed-out difficulty gives [40,"failed"] and
            // is reported as differing.
            const ordered_json formulaGave{outcomeJson(outcomes[i].first).value("value", ordered_json("failed")),
                                           outcomeJson(outcomes[i].second).value("value", ordered_json("failed"))};
            const bool same = estimate == formulaGave;
            differing += !same;
            std::cout << i + 1 << "\t" << estimate.dump() << "\t" << formulaGave.dump() << (same ? "" : "\tDIFFERS")
                      << "\n";
        }
        co_return differing > 0 ? 1 : 0;
    }
    std::cerr << "usage: formula_probe run FORMULA.json ROWS.json | builtin CASES.json | kit [FILE]\n";
    co_return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int exitCode = 2;
    // Started from a zero timer so that the event loop is already running: run can finish without
    // suspending, and a quit() issued before exec() would have no effect, leaving the tool
    // hanging.
    QTimer::singleShot(0, &app, [&] {
        // The lambda captures nothing and gets everything as parameters, since the closure is
        // destroyed at the end of this statement while the coroutine may still be suspended. The
        // exitCode reference stays valid because main waits in exec().
        [](QStringList arguments, int &exitCode) -> QCoro::Task<void> {
            // Exceptions are caught inside the coroutine so that quit() below is reached on
            // failure too; otherwise exec() would not return.
            try {
                exitCode = co_await run(std::move(arguments));
            } catch (const std::exception &error) {
                std::cout << error.what() << "\n";
                exitCode = 1;
            }
            QCoreApplication::quit();
        }(app.arguments().mid(1), exitCode);
    });
    app.exec();
    return exitCode;
}
