/*
 * Works out which number a row gets from a chosen source, why one is missing, and what verdict
 * follows. numberResultOf turns a choice into a value or a gap, and rowVerdictWithSources judges
 * the row on the chosen volume and difficulty. The shared searched row has a stored verdict and
 * reach that differ from what a fresh judgement would give, so a recalculated row can be told from
 * an untouched one.
 */
#include "app/keywords/numbers/number_results.h"
#include "tests/app/keywords/numbers/numbers_fixture.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// A searched row: built-in volume 40 (30 without the own app), difficulty 70,
// ranked 15, not in the listing, reach stretch, built-in verdict target.
KeywordRow searchedRow()
{
    KeywordRow row;
    row.keyword.uid = "k1";
    row.keyword.marketCode = "us";
    row.keyword.phrase = "chess clock";
    row.editSearch().day = "2026-12-30";
    row.editSearch().rank = 15;
    row.builtIn.volume = 40;
    row.builtIn.volumeWithoutOwn = 30;
    row.builtIn.difficulty = 70;
    row.builtIn.topMedian = 1000;
    row.reach = EReach::stretch;
    row.verdict = EStance::target;
    return row;
}

// Market, phrase and day match searchedRow, so the number belongs to that row. When verdict and
// reach are left out they stay absent, and the row is judged by the rules.
PhraseNumber moduleNumber(std::optional<qint64> volume, std::optional<qint64> difficulty,
                          std::optional<EStance> verdict = {}, std::optional<EReach> reach = {})
{
    PhraseNumber number;
    number.source = "astro";
    number.marketCode = "us";
    number.phrase = "chess clock";
    number.day = "2026-12-30";
    number.volume = volume;
    number.difficulty = difficulty;
    number.verdict = verdict;
    number.reach = reach;
    return number;
}

TEST(NumberResults, EachSourceKindGivesItsValueOrItsGap)
{
    const KeywordRow row = searchedRow();
    const NumbersBySource numbers{{"astro", moduleNumber(55, std::nullopt)}};
    FormulaNumbersById formulas;
    // f1 has a volume with its trace and a difficulty that failed with an error, while f2 has
    // neither value nor error. f9 is not in the map at all, which reads as a formula that is gone.
    formulas["f1"].volume = FormulaNumber{61, std::nullopt, {"astro"}, false};
    formulas["f1"].difficulty = FormulaNumber{std::nullopt, QString("Ran out of time"), {}, false};
    formulas["f2"].volume = FormulaNumber{};
    struct Case
    {
        NumberKind kind;
        NumberLead source;
        std::optional<int> value;
        QStringList trace;
        std::optional<ESourceGap> gap;
        bool builtIn;
    };
    // The flag in a source lead asks for the built-in number when the source has none. Astro has a
    // volume of 55, so the flag changes nothing there. It has no difficulty, so the built-in 70 is
    // used with the flag, and a noNumber gap is left without it.
    const Case cases[] = {
        {NumberKind::volume, NumberLead::ours(), 40, {}, std::nullopt, true},
        {NumberKind::difficulty, NumberLead::ours(), 70, {}, std::nullopt, true},
        {NumberKind::volume, NumberLead::source("astro"), 55, {"astro"}, std::nullopt, false},
        {NumberKind::volume, NumberLead::source("astro", true), 55, {"astro"}, std::nullopt, false},
        {NumberKind::difficulty, NumberLead::source("astro"), std::nullopt, {}, ESourceGap::noNumber, false},
        {NumberKind::difficulty, NumberLead::source("astro", true), 70, {}, std::nullopt, true},
        {NumberKind::volume, NumberLead::source("gone"), std::nullopt, {}, ESourceGap::noNumber, false},
        {NumberKind::volume, NumberLead::formula("f1"), 61, {"astro"}, std::nullopt, false},
        {NumberKind::difficulty, NumberLead::formula("f1"), std::nullopt, {}, ESourceGap::formulaFailed, false},
        {NumberKind::volume, NumberLead::formula("f2"), std::nullopt, {}, ESourceGap::formulaEmpty, false},
        {NumberKind::volume, NumberLead::formula("f9"), std::nullopt, {}, ESourceGap::gone, false},
    };
    for (const Case &c : cases) {
        const NumberResult result = numberResultOf(row, c.kind, c.source, numbers, formulas);
        const std::string label = (numberLeadText(c.source) + " " + enumName(c.kind)).toStdString();
        EXPECT_EQ(result.value, c.value) << label;
        EXPECT_EQ(result.trace, c.trace) << label;
        EXPECT_EQ(result.gap, c.gap) << label;
        // The result names the source that was asked for even where the built-in number stood in,
        // and usesBuiltInNumber tells the two apart.
        EXPECT_EQ(result.source, c.source) << label;
        EXPECT_EQ(usesBuiltInNumber(result), c.builtIn) << label;
        EXPECT_EQ(result.error.has_value(), c.gap == ESourceGap::formulaFailed) << label;
    }
}

TEST(NumberResults, VerdictWithTheChosenSources)
{
    VerdictRules rules = test::shippedRules(); // low 10, solid 20, hold 3, top 10, hard 60
    FormulaNumbersById failing;
    failing["f1"].difficulty = FormulaNumber{std::nullopt, QString("not a number"), {}, false};
    struct Case
    {
        const char *what;
        NumberLead volume;
        NumberLead difficulty;
        NumbersBySource numbers;
        FormulaNumbersById formulas;
        EStance verdict;
        EReach reach;
        bool results;
    };
    // With both sources built-in the stored target and stretch stay, and no results are attached.
    // In the second case volume falls back to 30, above the solid 20, but difficulty 70 is over
    // the hard 60, so the verdict is hard. A volume of 12 lies between low 10 and solid 20 and is
    // a maybe even at difficulty 70, so volume is weighed before the hard bar. A chosen source or
    // formula that leaves its number missing, with no fall-back, gives noData.
    const Case cases[] = {
        {"both built-in keep the row's own",
         NumberLead::ours(),
         NumberLead::ours(),
         {},
         {},
         EStance::target,
         EReach::stretch,
         false},
        {"a falling-back source without a number judges on the volume without the own app",
         NumberLead::source("astro", true),
         NumberLead::ours(),
         {},
         {},
         EStance::hard,
         EReach::far,
         true},
        {"a source without a number and no fall-back",
         NumberLead::source("astro"),
         NumberLead::ours(),
         {},
         {},
         EStance::noData,
         EReach::far,
         true},
        {"the module's own verdict and reach",
         NumberLead::source("astro"),
         NumberLead::ours(),
         {{"astro", moduleNumber(80, 10, EStance::push, EReach::near)}},
         {},
         EStance::push,
         EReach::near,
         true},
        {"module volume, failed formula difficulty",
         NumberLead::source("astro"),
         NumberLead::formula("f1"),
         {{"astro", moduleNumber(80, 10)}},
         failing,
         EStance::noData,
         EReach::far,
         true},
        {"module volume of 12 is a maybe",
         NumberLead::source("astro"),
         NumberLead::ours(),
         {{"astro", moduleNumber(12, 10)}},
         {},
         EStance::maybe,
         EReach::far,
         true},
        {"difficulty from the module, easy",
         NumberLead::ours(),
         NumberLead::source("astro"),
         {{"astro", moduleNumber(std::nullopt, 5)}},
         {},
         EStance::target,
         EReach::far,
         true},
    };
    // The own app is far smaller than the top (0 against 1000): reach is far unless a module says otherwise.
    for (const Case &c : cases) {
        const KeywordRow out =
            rowVerdictWithSources(searchedRow(), c.difficulty, c.formulas, c.numbers, 0.0, rules, c.volume);
        EXPECT_EQ(out.verdict, c.verdict) << c.what << ": " << enumName(out.verdict).toStdString();
        EXPECT_EQ(out.reach, c.reach) << c.what;
        EXPECT_EQ(out.numberResults.has_value(), c.results) << c.what;
        EXPECT_EQ(out.numbersBySource, c.numbers) << c.what;
    }
}

TEST(NumberResults, BuiltInDifficultyMissingCountsAsFiftyAgainstTheHardBar)
{
    VerdictRules rules = test::shippedRules();
    KeywordRow row = searchedRow();
    // The judgement then uses 50, and the bar is strict: 50 is over 49 and gives hard, but it is
    // not over 50, so the volume of 80 makes the row a target.
    row.builtIn.difficulty.reset();
    row.builtIn.topMedian.reset();
    const NumbersBySource numbers{{"astro", moduleNumber(80, std::nullopt)}};
    rules.hardDifficulty = 49;
    EXPECT_EQ(
        rowVerdictWithSources(row, NumberLead::ours(), {}, numbers, std::nullopt, rules, NumberLead::source("astro"))
            .verdict,
        EStance::hard);
    rules.hardDifficulty = 50;
    EXPECT_EQ(
        rowVerdictWithSources(row, NumberLead::ours(), {}, numbers, std::nullopt, rules, NumberLead::source("astro"))
            .verdict,
        EStance::target);
}

TEST(NumberResults, ARowNeverSearchedStaysUncheckedWithItsResultsKept)
{
    // No search data is set, which outweighs the module's push verdict. The module's volume of 80
    // is still kept in the results.
    KeywordRow row;
    row.keyword.uid = "k2";
    const NumbersBySource numbers{{"astro", moduleNumber(80, 10, EStance::push)}};
    const KeywordRow out = rowVerdictWithSources(row, NumberLead::source("astro"), {}, numbers, std::nullopt,
                                                 test::shippedRules(), NumberLead::source("astro"));
    EXPECT_EQ(out.verdict, EStance::unchecked);
    EXPECT_FALSE(out.reach);
    ASSERT_TRUE(out.numberResults);
    EXPECT_EQ(out.numberResults->volume.value, 80);
}

TEST(NumberResults, SourceIdsAndMainSources)
{
    EXPECT_EQ(numberSourceId(NumberLead::ours()), "ours");
    // The id leaves out the fall-back flag, so both forms of astro share one id. Formula ids carry
    // a prefix that keeps them apart from other sources, and formulaIdOf gives nothing without it.
    EXPECT_EQ(numberSourceId(NumberLead::source("astro", true)), "astro");
    EXPECT_EQ(numberSourceId(NumberLead::formula("f1")), "formula:f1");
    EXPECT_EQ(formulaIdOf("formula:f1"), "f1");
    EXPECT_EQ(formulaIdOf("astro"), std::nullopt);
    NumberLeads leads;
    // The pair holds volume first and difficulty second. A store without an entry, here the App
    // Store, gets the built-in source for both.
    leads.byStore[EStore::googlePlay] = {NumberLead::source("astro"), NumberLead::formula("f1")};
    EXPECT_EQ(volumeSourceFor(leads, EStore::appStore), NumberLead::ours());
    EXPECT_EQ(difficultySourceFor(leads, EStore::appStore), NumberLead::ours());
    EXPECT_EQ(volumeSourceFor(leads, EStore::googlePlay), NumberLead::source("astro"));
    EXPECT_EQ(difficultySourceFor(leads, EStore::googlePlay), NumberLead::formula("f1"));
}

} // namespace
} // namespace quorvel
