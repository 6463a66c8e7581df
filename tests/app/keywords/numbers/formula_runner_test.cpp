/*
 * Runs formulas over rows of inputs on the runner's worker and checks two outcomes for each row,
 * volume and difficulty. A formula is either a pair of expressions or a script, and an outcome is
 * a value, the built-in number, no data, not a number, an error or a timeout. The runner keeps its
 * worker and compiled formulas from job to job, which the worker start counts and a counting
 * script make visible. Jobs are taken in turn, and a job that runs over its time costs the runner
 * its worker.
 */
#include "app/keywords/numbers/builtin_numbers.h"
#include "app/keywords/numbers/formula_runner.h"
#include "app/sources/calls/wait_clock.h"

#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

namespace quorvel {
namespace {

using nlohmann::ordered_json;

// An empty difficulty leaves that number to the built-in formula, so its outcomes come back as
// builtIn.
Formula expressionFormula(QString volume, QString difficulty = {})
{
    Formula formula;
    formula.id = "f1";
    formula.name = "Mine";
    formula.volume = std::move(volume);
    formula.difficulty = std::move(difficulty);
    return formula;
}

Formula scriptFormula(QString code)
{
    Formula formula;
    formula.id = "s1";
    formula.name = "Script";
    formula.script = true;
    formula.code = std::move(code);
    return formula;
}

// The inputs of a row whose built-in volume is 12 and which has no traces.
ordered_json rowWith(int hints, double titleShare, std::optional<int> astro = std::nullopt)
{
    BuiltInNumbers ours;
    ours.volume = 12;
    return {{"ours", builtInNumbersJson(ours)},
            {"volumes", {{"astro", astro ? ordered_json(*astro) : ordered_json()}}},
            {"difficulties", {{"astro", nullptr}}},
            {"hints", hints},
            {"rank", nullptr},
            {"listing", "absent"},
            {"spot", "none"},
            {"titleShare", titleShare},
            {"answerSize", 0},
            {"marketScale", 1.0},
            {"phrase", "chess"},
            {"words", 1},
            {"market", "us"},
            {"store", "appStore"},
            {"day", nullptr}};
}

FormulaOutcome valueOf(double value)
{
    FormulaOutcome outcome;
    outcome.value = value;
    return outcome;
}

FormulaOutcome builtIn()
{
    FormulaOutcome outcome;
    outcome.builtIn = true;
    return outcome;
}

FormulaOutcome errorOf(const QString &text)
{
    FormulaOutcome outcome;
    outcome.error = text;
    return outcome;
}

TEST(FormulaRunner, OutcomesOfExpressionsAndScripts)
{
    FormulaRunner runner;
    const std::vector<ordered_json> rows{rowWith(1, 0.5, 70), rowWith(0, 1.0)};
    // An expression over the inputs and a source; no difficulty: the built-in one.
    const auto expressions = test::awaitTask(
        runner.runFormulaJob(expressionFormula("40 * hints + 30 * titleShare + (astro ?? 0) / 10"), {"astro"}, rows));
    ASSERT_EQ(expressions.size(), 2u);
    // Row one is 40 * 1 + 30 * 0.5 + 70 / 10 = 62. Row two is 0 + 30 + 0 = 30, as astro is null
    // there.
    EXPECT_EQ(expressions[0], FormulaOutcomes(valueOf(62), builtIn()));
    EXPECT_EQ(expressions[1], FormulaOutcomes(valueOf(30), builtIn()));

    // Texts are no numbers, null is no data, a throw fails its row only.
    const auto scripts = test::awaitTask(runner.runFormulaJob(
        scriptFormula("fun volume(k) => k.hints == 1 ? 'many' : null;\n"
                      "fun difficulty(k) { if (k.hints == 0) throw 'no hints'; return k.ours.volume; }\n"),
        {}, rows));
    FormulaOutcome notNumber;
    notNumber.notNumber = true;
    // The 12 is read from k.ours.volume, so a bad volume leaves the other number of the same row
    // alone. A default FormulaOutcome, with nothing set, stands for no data.
    EXPECT_EQ(scripts[0], FormulaOutcomes(notNumber, valueOf(12)));
    EXPECT_EQ(scripts[1], FormulaOutcomes(FormulaOutcome(), errorOf("no hints")));

    // A script that does not compile: every number carries the error and its line.
    const auto broken = test::awaitTask(
        runner.runFormulaJob(scriptFormula("fun volume(k) => 1;\n\nfun difficulty(k) => ;\n"), {}, rows));
    ASSERT_TRUE(broken[1].first.error);
    EXPECT_TRUE(broken[1].first.error->startsWith("3: ")) << broken[1].first.error->toStdString();
    EXPECT_EQ(broken[1].second.error, broken[1].first.error);
    // An expression's wrapper lines mean nothing to the user: the message alone.
    const auto badExpression = test::awaitTask(runner.runFormulaJob(expressionFormula("hints +"), {}, rows));
    ASSERT_TRUE(badExpression[0].first.error);
    EXPECT_FALSE(badExpression[0].first.error->front().isDigit()) << badExpression[0].first.error->toStdString();
    EXPECT_TRUE(test::awaitTask(runner.runFormulaJob(expressionFormula("1"), {}, {})).empty());
    // Compile errors and throws leave the worker running, so these jobs all share the first one.
    EXPECT_EQ(runner.workerStarts(), 1);
}

TEST(FormulaRunner, BadFormulasFailTheirNumbersOnly)
{
    FormulaRunner runner;
    const std::vector<ordered_json> rows{rowWith(1, 0.5), rowWith(0, 0.25)};
    struct Case
    {
        const char *what;
        Formula formula;
        std::string volume; // what the first row's volume outcome holds
    };
    // The first row has hints 1, so titleShare / (hints - 1) is 0.5 / 0 and infinite. Its ours was
    // built without traces: comparing volumeTrace with null works and leads to no data, while
    // reading a member of it is an error.
    const Case cases[] = {
        {"a reserved word", expressionFormula("class"), "error"},
        // Infinity and NaN are the formula's failure for the row, not "no data".
        {"not a number", expressionFormula("0 / 0"), "notNumber"},
        {"infinite", expressionFormula("1 / 0"), "notNumber"},
        {"minus infinite", expressionFormula("-1 / 0"), "notNumber"},
        {"infinite from an input", expressionFormula("titleShare / (hints - 1)"), "notNumber"},
        {"a script's not a number", scriptFormula("fun volume(k) => 0 / 0;\nfun difficulty(k) => 0;"), "notNumber"},
        {"a script's infinity", scriptFormula("fun volume(k) => 1 / 0;\nfun difficulty(k) => 0;"), "notNumber"},
        {"a script's minus infinity",
         scriptFormula("fun volume(k) { var v = -1 / 0; return v; }\nfun difficulty(k) => 0;"), "notNumber"},
        {"a text", expressionFormula("'high'"), "notNumber"},
        {"a list", expressionFormula("[1, 2]"), "notNumber"},
        {"null traces",
         scriptFormula("fun volume(k) => k.ours.volumeTrace == null ? null : 1;\nfun difficulty(k) => 0;"), "null"},
        {"a member of null", expressionFormula("ours.volumeTrace.wholeMass"), "error"},
    };
    for (const Case &c : cases) {
        const auto outcomes = test::awaitTask(runner.runFormulaJob(c.formula, {}, rows));
        ASSERT_EQ(outcomes.size(), 2u) << c.what;
        const FormulaOutcome &first = outcomes[0].first;
        const std::string got = first.error ? "error" : first.notNumber ? "notNumber" : first.value ? "value" : "null";
        EXPECT_EQ(got, c.volume) << c.what;
    }
    // 20,000 rows in one job answer well inside their time.
    const std::vector<ordered_json> many(20'000, rowWith(1, 0.5));
    const auto outcomes =
        test::awaitTask(runner.runFormulaJob(expressionFormula("40 * hints + 30 * titleShare"), {}, many));
    ASSERT_EQ(outcomes.size(), many.size());
    EXPECT_EQ(outcomes.back().first.value, 55);
    EXPECT_EQ(runner.workerStarts(), 1);
}

TEST(FormulaRunner, CompiledFormulasAreKeptUntilTheyChange)
{
    FormulaRunner runner;
    // The variable calls lives as long as the compiled script, so the returned count tells whether
    // a job reused it: 1 after a fresh compile, 2 on the second use.
    const QString counting = "var calls = 0;\nfun volume(k) { calls++; return calls; }\nfun difficulty(k) => null;\n";
    Formula formula = scriptFormula(counting);
    auto volumeOf = [&](const Formula &f, QStringList identifiers = {}) {
        return test::awaitTask(runner.runFormulaJob(f, identifiers, {rowWith(1, 0)}))[0].first.value;
    };
    EXPECT_EQ(volumeOf(formula), 1);
    EXPECT_EQ(volumeOf(formula), 2);
    // More than the code decides whether a compiled script is reused: a new name or a new list of
    // identifiers also starts the count again at 1.
    formula.name = "Renamed";
    EXPECT_EQ(volumeOf(formula), 1);
    EXPECT_EQ(volumeOf(formula, {"astro"}), 1);
    EXPECT_EQ(volumeOf(formula, {"astro"}), 2);
}

TEST(FormulaRunner, AnEndlessFormulaTimesOutAndTheNextJobGetsAFreshWorker)
{
    // The clock is moved by hand from 1,000,000 microseconds, so the test decides when the time
    // limit is reached. The former clock returns at the end, after the inner block has destroyed
    // the runner.
    auto clock = std::make_shared<ManualWaitClock>(1'000'000);
    const auto previous = setWaitClock(clock);
    {
        FormulaRunner runner;
        const std::vector<ordered_json> rows(10, rowWith(1, 0));
        std::optional<std::vector<FormulaOutcomes>> endless;
        std::optional<std::vector<FormulaOutcomes>> after;
        // The lambda captures nothing and takes the formula and rows by value, so they live in the
        // coroutine's frame while it is suspended. The runner and out are references and must
        // outlive the job.
        auto run = [](FormulaRunner &runner, Formula formula, std::vector<ordered_json> rows,
                      std::optional<std::vector<FormulaOutcomes>> &out) -> QCoro::Task<void> {
            out = co_await runner.runFormulaJob(std::move(formula), QStringList(), std::move(rows));
        };
        run(runner, scriptFormula("fun volume(k) { while (true) {} }\nfun difficulty(k) => 1;\n"), rows, endless);
        // Sent back to back: the second waits for the first to end.
        run(runner, expressionFormula("7"), {rowWith(0, 0)}, after);
        ASSERT_TRUE(test::spinUntil([&] { return clock->pendingWaits() > 0; }));
        // The limit for these ten rows falls 2,020,000 microseconds after the start, at 3,020,000.
        // The steps below go to one microsecond before it and then onto it.
        EXPECT_EQ(clock->nextMoment(), 1'000'000 + 2'020'000);
        // Real time passes while the manual clock stands still, and neither job may end: the
        // endless one has not reached its limit and the other is queued behind it.
        QTest::qWait(200);
        EXPECT_FALSE(endless);
        EXPECT_FALSE(after);
        clock->advance(std::chrono::microseconds(2'019'999));
        QCoreApplication::processEvents();
        EXPECT_FALSE(endless);
        clock->advance(std::chrono::microseconds(1));
        ASSERT_TRUE(test::spinUntil([&] { return endless.has_value(); }));
        FormulaOutcome late;
        late.timedOut = true;
        // The whole job times out, so the ten rows lose their difficulty as well, though that
        // function just returns 1.
        EXPECT_EQ(*endless, std::vector<FormulaOutcomes>(10, {late, late}));
        ASSERT_TRUE(test::spinUntil([&] { return after.has_value(); }));
        EXPECT_EQ(*after, std::vector<FormulaOutcomes>(1, {valueOf(7), builtIn()}));
        // The worker stuck in the loop was given up, and the second job ran on a new one.
        EXPECT_EQ(runner.workerStarts(), 2);
    }
    setWaitClock(previous);
}

} // namespace
} // namespace quorvel
