/*
 * Runs formulas over keyword rows and checks the numbers, sources and problems that come back. The
 * first test sends a batch of expressions and one script through a real runner; its result has one
 * entry per row, each keyed by formula id. The second test skips the runner and hands finished
 * outcomes to the conversion, which reaches failures such as a time-out without having to cause
 * them. Both hold to one rule: a kind that the formula does not give is the built-in number,
 * marked as such.
 */
#include "app/keywords/numbers/formula_batch.h"
#include "app/keywords/numbers/formula_script.h"
#include "tests/app/keywords/numbers/numbers_fixture.h"

#include "tests/support/await_task.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorvel {
namespace {

using nlohmann::ordered_json;

// Builds a row whose built-in numbers are worked out from a snapshot under the shipped rules, so
// the tests compare against the row and not against fixed figures. Without an astro value the
// source gets no entry at all, which is what the formula then sees as null.
KeywordRow searchedRow(const QString &phrase, std::optional<int> astro)
{
    test::Snapshot snapshot(phrase, {test::cardOf("a", "Chess Clock", 40'000), test::cardOf("b", "Chess", 900)});
    KeywordRow row;
    row.keyword.phrase = phrase;
    row.keyword.marketCode = "us";
    row.keyword.proof = "confirmed";
    row.editSearch().day = "2026-12-30";
    row.builtIn = test::numbersOf(snapshot, test::shippedRules());
    if (astro) {
        PhraseNumber number;
        number.volume = *astro;
        row.numbersBySource["astro-id"] = number;
    }
    return row;
}

// An empty difficulty means that the formula does not give this kind, so the built-in difficulty
// stands in.
Formula expression(const QString &id, const QString &volume, const QString &difficulty = {})
{
    Formula formula;
    formula.id = id;
    formula.name = id;
    formula.volume = volume;
    formula.difficulty = difficulty;
    return formula;
}

TEST(FormulaBatch, EachFormulaGivesItsNumbersOrLeavesThemBuiltIn)
{
    FormulaRunner runner;
    const BuiltInFormula builtIn = readShippedBuiltInKit().formula;
    const std::vector<KeywordRow> rows{searchedRow("chess clock", 55), searchedRow("chess", std::nullopt)};
    Formula script;
    script.id = "s";
    script.name = "Spread";
    script.script = true;
    // Only the built-in share changes: the volume is the formula's, the difficulty built in.
    QString whole = builtInScriptTemplate(builtIn);
    // Halves the cap on the spread share from 1.0 to 0.5. The volume can then fall or stay but not
    // rise, which is what the later comparison with the built-in volume relies on.
    whole.replace("Math.min(spread / t.fullSpread, 1.0)", "Math.min(spread / t.fullSpread, 0.5)");
    // Keeps only what differs from the built-in script, as a stored formula does here. The whole
    // text is needed again for the check at the end.
    script.code = *ownScriptPart(whole, builtIn);
    // The pair 100.4 and -3 tests both ends of the range: they come back as 100 and 0. A division
    // by zero is not pulled to the upper end but reported as a problem.
    const std::vector<Formula> formulas{
        expression("e", "astro ?? ours.volume"),
        expression("clamped", "100.4", "-3"),
        expression("infinite", "1 / 0"),
        expression("unused", "astro_2 ?? 1"),
        script,
    };
    // Both sources have the same name, so the second one is called astro_2 in formulas. The ids
    // stay distinct, and results name sources by id.
    const std::vector<NumberSource> sources{{"astro-id", "Astro", ENumbersKind::module},
                                            {"other", "Astro", ENumbersKind::module}};
    const FormulaBatchResult result =
        test::awaitTask(evaluateFormulaBatch(runner, rows, formulas, sources, {{"us", 1.0}}, builtIn));
    ASSERT_EQ(result.size(), 2u);
    const FormulaNumbers &first = result[0].at("e");
    EXPECT_EQ(first.volume.value, 55);
    // The source is named because it gave the 55, not merely because the formula mentions it.
    EXPECT_EQ(first.volume.sources, QStringList{"astro-id"});
    EXPECT_TRUE(first.difficulty.builtIn);
    EXPECT_EQ(first.difficulty.value, rows[0].builtIn.difficulty);
    // Where the source has no number the built-in volume stands, and no source is named.
    EXPECT_EQ(result[1].at("e").volume.value, rows[1].builtIn.volume);
    EXPECT_TRUE(result[1].at("e").volume.sources.isEmpty());
    EXPECT_EQ(result[0].at("clamped").volume.value, 100);
    EXPECT_EQ(result[0].at("clamped").difficulty.value, 0);
    EXPECT_FALSE(result[0].at("infinite").volume.value);
    EXPECT_EQ(result[0].at("infinite").volume.problem, "the formula gave something that is not a number");
    // astro_2 is the second source, not a mention of astro.
    EXPECT_TRUE(result[0].at("unused").volume.sources.isEmpty());

    const FormulaNumbers &spread = result[0].at("s");
    EXPECT_FALSE(spread.volume.builtIn);
    EXPECT_TRUE(spread.difficulty.builtIn);
    EXPECT_EQ(spread.difficulty.value, rows[0].builtIn.difficulty);
    // Stops the test before an empty volume is read below.
    ASSERT_TRUE(spread.volume.value);
    EXPECT_LE(*spread.volume.value, *rows[0].builtIn.volume);

    // The editor's check sends the whole edited script.
    Formula edited = script;
    edited.code = whole;
    const FormulaBatchResult checked =
        test::awaitTask(evaluateFormulaBatch(runner, rows, {edited}, sources, {}, builtIn, true));
    // The last argument of the call says that the code is the whole script. Both forms must give
    // equal numbers, or the editor would show something other than the batch.
    EXPECT_EQ(checked[0].at("s"), spread);
}

TEST(FormulaBatch, ProblemsTravelOnTheNumbers)
{
    // The inputs carry the built-in volume of 40, which the last check gets back. They list no
    // source numbers.
    const ordered_json inputs{{"ours", {{"volume", 40}, {"difficulty", nullptr}}}, {"volumes", ordered_json::object()}};
    const Formula formula = expression("f", "1", "2");
    const std::set<NumberKind> both{NumberKind::volume, NumberKind::difficulty};
    FormulaOutcome late;
    late.timedOut = true;
    FormulaOutcome notNumber;
    notNumber.notNumber = true;
    FormulaOutcome failed;
    failed.error = "3: boom";
    // Infinity and NaN arrive as ordinary values without any error flag, so the conversion has to
    // catch them itself and give the same problem as a result that is not a number.
    FormulaOutcome infinite;
    infinite.value = std::numeric_limits<double>::infinity();
    FormulaOutcome nan;
    nan.value = std::numeric_limits<double>::quiet_NaN();
    const std::pair<FormulaOutcome, std::string> cases[] = {
        {late, "the formula ran out of time"},
        {notNumber, "the formula gave something that is not a number"},
        {failed, "formula error: 3: boom"},
        {infinite, "the formula gave something that is not a number"},
        {nan, "the formula gave something that is not a number"},
    };
    for (const auto &[outcome, problem] : cases) {
        // Both kinds are named as given by the formula, so the outcome is used and the built-in 40
        // must not hide its problem.
        const FormulaNumber number = formulaNumberOf(formula, NumberKind::volume, outcome, inputs, {}, both);
        EXPECT_EQ(number.problem.value_or("none").toStdString(), problem);
        EXPECT_FALSE(number.value);
    }
    // A kind the formula does not give is the built-in number, whatever the outcome.
    const FormulaNumber built =
        formulaNumberOf(formula, NumberKind::volume, late, inputs, {}, {NumberKind::difficulty});
    EXPECT_TRUE(built.builtIn);
    EXPECT_EQ(built.value, 40);
}

} // namespace
} // namespace quorvel
