// The formula editor's check in the real formula worker: 45 searched keywords, muted and
// unsearched rows left out, one error shown once, a parse error however long the script,
// a deleted built-in function added back for the check, an endless script ending in its
// time-out, and the example's numbers.
#include "app/keywords/numbers/formula_check.h"
#include "app/keywords/numbers/formula_runner.h"
#include "app/keywords/numbers/formula_script.h"
#include "tests/app/keywords/numbers/numbers_fixture.h"

#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using nlohmann::ordered_json;

// A row counts as searched through the day of its search, so leaving the day out makes it
// unsearched. Built-in numbers are set either way, which means that a row is left out for its
// state and not for lack of numbers.
KeywordRow checkRow(const QString &phrase, bool searched = true, bool muted = false)
{
    test::Snapshot snapshot(phrase, {test::cardOf("a", "Chess Clock", 40'000), test::cardOf("b", "Chess", 900)});
    KeywordRow row;
    row.keyword.phrase = phrase;
    row.keyword.marketCode = "gb";
    row.keyword.muted = muted;
    if (searched)
        row.editSearch().day = "2026-12-30";
    row.builtIn = test::numbersOf(snapshot, test::shippedRules());
    return row;
}

Formula scriptOf(const QString &code)
{
    Formula formula;
    formula.id = "edited";
    formula.name = "Edited";
    formula.script = true;
    formula.code = code;
    return formula;
}

Formula expressionOf(const QString &volume, const QString &difficulty = {})
{
    Formula formula;
    formula.id = "edited";
    formula.name = "Edited";
    formula.volume = volume;
    formula.difficulty = difficulty;
    return formula;
}

// Waits for the check to end and returns its result. The scale of 2.5 is set for the one market
// the rows use, and there are no named sources.
FormulaCheckResult check(FormulaRunner &runner, std::vector<KeywordRow> rows, const Formula &formula)
{
    return test::awaitTask(
        checkFormulaOnRows(runner, std::move(rows), formula, {}, {{"gb", 2.5}}, readShippedBuiltInKit().formula));
}

TEST(FormulaCheck, OnlySearchedKeywordsThatAreNotMutedAreTried)
{
    FormulaRunner runner;
    std::vector<KeywordRow> rows;
    for (int i = 0; i < 45; ++i)
        rows.push_back(checkRow(QStringLiteral("phrase %1").arg(i)));
    // The two rows go in among the first ones, so a check that merely took the first 45 of the 47
    // rows would include them. After filtering, phrase 3 is back at index 3.
    rows.insert(rows.begin() + 3, checkRow("never searched", false));
    rows.insert(rows.begin() + 7, checkRow("muted", true, true));
    const FormulaCheckResult result = check(runner, rows, expressionOf("40 + 2"));
    ASSERT_EQ(result.rows.size(), 45u);
    ASSERT_EQ(result.numbers.size(), 45u);
    EXPECT_EQ(result.rows[3].keyword.phrase, "phrase 3") << "in table order, the unsearched row left out";
    EXPECT_EQ(rowsWithFormulaNumbers(result.numbers), 45);
    EXPECT_EQ(result.numbers.front().volume.value, 42);
    ASSERT_TRUE(result.inputs);
    EXPECT_EQ((*result.inputs)["phrase"], "phrase 0");
    EXPECT_EQ((*result.inputs)["marketScale"], 2.5) << "the scale of the first row's market";

    // With no row left to try there is no first row to take example inputs from, so the inputs
    // stay empty.
    const FormulaCheckResult none = check(runner, {checkRow("a", false), checkRow("b", true, true)}, expressionOf("1"));
    EXPECT_TRUE(none.rows.empty());
    EXPECT_FALSE(none.inputs);
}

TEST(FormulaCheck, AnErrorOnEveryRowIsOneProblemAndTheEndlessScriptRunsOutOfTime)
{
    FormulaRunner runner;
    const std::vector<KeywordRow> rows{checkRow("a"), checkRow("b"), checkRow("c")};
    const FormulaCheckResult failing = check(runner, rows, expressionOf("nothing.here + 1", "1 / 0"));
    EXPECT_EQ(rowsWithFormulaNumbers(failing.numbers), 0);
    // Three rows with two failing kinds give six problems but only two distinct texts. The volume
    // problem comes before the difficulty one, so index 1 is the division by zero.
    const QStringList problems = formulaCheckProblems(failing.numbers);
    ASSERT_EQ(problems.size(), 2) << problems.join(" | ").toStdString();
    EXPECT_EQ(problems[1], "the formula gave something that is not a number");

    // Only the volume function loops, yet the time-out is the single problem for the whole check.
    const FormulaCheckResult endless =
        check(runner, rows, scriptOf("fun volume(k) { while (true) {} }\nfun difficulty(k) => 1;\n"));
    EXPECT_EQ(formulaCheckProblems(endless.numbers), QStringList{"the formula ran out of time"});
    // The worker comes back for the next check.
    EXPECT_EQ(check(runner, rows, expressionOf("7")).numbers.front().volume.value, 7);
}

// A script that does not read gives its parse error on the first line of the check, the
// line of the fault named; a script of a megabyte too, within the suite's one limit.
TEST(FormulaCheck, AScriptThatDoesNotReadGivesItsParseError)
{
    QString large;
    const QString filler = QStringLiteral("fun helper%1(k) => k.words * %1;\n");
    // Each pass adds one line with a function name of its own, so the text has no clashing names
    // and its newline count gives the line of whatever is appended next.
    for (int i = 0; large.size() < 1024 * 1024; ++i)
        large += filler.arg(i);
    const int largeLines = int(large.count(QLatin1Char('\n')));
    struct Case
    {
        const char *name;
        QString code;
        int line;
    };
    const std::vector<Case> cases{
        {"a missing bracket", QStringLiteral("fun volume(k) => (k.words + 1;\nfun difficulty(k) => 1;\n"), 1},
        {"a stray word on the second line", QStringLiteral("fun volume(k) => 1;\nfun difficulty(k) => 1 1;\n"), 2},
        {"a megabyte of functions and then a bracket short", large + QStringLiteral("fun volume(k) => (1;\n"),
         largeLines + 1},
    };
    FormulaRunner runner;
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        // Lives outside the coroutine, which writes to it by reference, and has to stay alive
        // until the wait below is over.
        std::optional<FormulaCheckResult> result;
        auto checking = checkFormulaOnRows(runner, {checkRow("a"), checkRow("b")}, scriptOf(each.code), {},
                                           {{"gb", 2.5}}, readShippedBuiltInKit().formula);
        // The task is moved into a parameter and so is kept in the coroutine's own frame while it
        // is suspended. The lambda captures nothing, because the closure is gone once this
        // statement ends. A wait by condition is used here, so a check that never ends fails the
        // test at the assertion.
        [](QCoro::Task<FormulaCheckResult> task, std::optional<FormulaCheckResult> &out) -> QCoro::Task<void> {
            out = co_await std::move(task);
        }(std::move(checking), result);
        ASSERT_TRUE(test::spinUntil([&] { return result.has_value(); }));
        EXPECT_EQ(rowsWithFormulaNumbers(result->numbers), 0);
        const QStringList problems = formulaCheckProblems(result->numbers);
        ASSERT_EQ(problems.size(), 1) << problems.join(" | ").toStdString();
        EXPECT_TRUE(problems.front().startsWith(QStringLiteral("formula error: %1: ").arg(each.line)))
            << problems.front().left(200).toStdString();
    }
}

TEST(FormulaCheck, AScriptWithABuiltInFunctionDeletedGetsItBackForTheCheck)
{
    FormulaRunner runner;
    const BuiltInFormula builtIn = readShippedBuiltInKit().formula;
    QString script = builtInScriptTemplate(builtIn);
    const QString clamp = "fun clamp(x, low, high) => x < low ? low : x > high ? high : x;";
    // Removing text that is not there does nothing, so without this assertion a reworded built-in
    // script would let the test pass with the function still in place.
    ASSERT_TRUE(script.contains(clamp));
    script.remove(clamp);
    const FormulaCheckResult result = check(runner, {checkRow("chess clock")}, scriptOf(script));
    EXPECT_TRUE(formulaCheckProblems(result.numbers).isEmpty())
        << formulaCheckProblems(result.numbers).join(" | ").toStdString();
    // An equal difficulty shows that the function put back does the same work as the deleted one,
    // beyond the script merely running.
    EXPECT_EQ(result.numbers.front().difficulty.value, result.rows.front().builtIn.difficulty);
}

// Whole reals lose their decimals, so 3.0 is written as 3, while 2.5 becomes 2.50. Nested values
// get their path, as in ours.volume, and the order of the inputs is kept, which is why they are an
// ordered object. A null is left out at either level.
TEST(FormulaCheck, TheExampleWritesRealsWithTwoDecimalsOrNoneAndLeavesOutNullsAndTraces)
{
    const ordered_json inputs = {
        {"phrase", "chess"},  {"words", 1},
        {"marketScale", 2.5}, {"titleShare", 3.0},
        {"rank", nullptr},    {"ours", {{"volume", 42}, {"difficulty", nullptr}, {"volumeTrace", {{"curve", 1.0}}}}},
        {"brand", false}};
    EXPECT_EQ(formulaExampleText(inputs),
              "phrase = \"chess\"\nwords = 1\nmarketScale = 2.50\ntitleShare = 3\n"
              "ours.volume = 42\nbrand = false");
}

// Problems are collected row by row, volume before difficulty. Here that gives b and a, skips the
// second b, adds c and stops, so d and e are never listed.
TEST(FormulaCheck, ProblemsAreDistinctInOrderAndAtMostThree)
{
    auto numbersWith = [](std::optional<QString> volume, std::optional<QString> difficulty) {
        FormulaNumbers numbers;
        numbers.volume.problem = std::move(volume);
        numbers.difficulty.problem = std::move(difficulty);
        return numbers;
    };
    const std::vector<FormulaNumbers> numbers{numbersWith("b", "a"), numbersWith("b", std::nullopt),
                                              numbersWith("c", "d"), numbersWith("e", "a")};
    EXPECT_EQ(formulaCheckProblems(numbers), (QStringList{"b", "a", "c"}));
}

} // namespace
} // namespace quorvel
