/*
 * Checks which number columns a keyword table offers beside its main volume and difficulty, and
 * which of them are shown. The same choices and two rows feed most tests: the rows decide which
 * kinds a source really has, the leads of the store decide which columns are the main ones, and
 * the picks override the default visibility. The later tests cover the list behind a column
 * chooser and how a changed flag is stored. Expected columns follow the order of the choices, with
 * volume before difficulty.
 */
#include "app/keywords/numbers/extra_number_columns.h"
#include "tests/app/keywords/numbers/numbers_fixture.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using test::phraseNumberOf;

const std::set<NumberKind> both{NumberKind::volume, NumberKind::difficulty};

// Built-in, a module with volume and difficulty, a file with volume only, a module
// whose formula results are stale, a module without numbers on these rows, and a
// formula that works out volume and takes difficulty over from the built-in numbers.
std::vector<NumberSourceChoice> choices()
{
    // Each choice claims both kinds, so any narrowing in the expected columns, such as volume
    // alone for the sheet, comes from the rows. Reordering these entries reorders the expected
    // columns too.
    return {
        {both, "ours", false, "B", "Built-in", std::nullopt}, {both, "astro", false, "A", "Astro", std::nullopt},
        {both, "sheet", true, "S", "Sheet", std::nullopt},    {both, "stale", false, "St", "Stale", std::nullopt},
        {both, "quiet", false, "Q", "Quiet", std::nullopt},   {both, "formula:f1", false, "M", "Mix", std::nullopt},
    };
}

// The numbers are split over two rows on purpose: built-in and astro have volume on the first and
// difficulty on the second. A source therefore gets both kinds only if all rows are looked at, not
// just the first.
std::vector<KeywordRow> rows()
{
    KeywordRow first;
    first.keyword.uid = "k1";
    first.builtIn.volume = 40;
    first.numbersBySource["astro"] = phraseNumberOf("astro", "us", "chess", "2026-12-30", 55, std::nullopt);
    first.numbersBySource["sheet"] = phraseNumberOf("sheet", "us", "chess", "2026-12-30", 12, std::nullopt);
    first.formulaResults["f1"].volume = FormulaNumber{61, std::nullopt, {"astro"}, false};
    // The last flag marks the number as taken over from the built-in ones. Its 70 therefore gives
    // the formula no difficulty column, which would only repeat the built-in one.
    first.formulaResults["f1"].difficulty = FormulaNumber{70, std::nullopt, {}, true};
    KeywordRow second;
    second.keyword.uid = "k2";
    second.builtIn.difficulty = 30;
    second.numbersBySource["astro"] = phraseNumberOf("astro", "us", "clock", "2026-12-30", std::nullopt, 20);
    // There is no number for this source on either row. The stale mark alone has to keep both of
    // its columns.
    second.staleModuleFormulas.insert("stale");
    return {first, second};
}

using Column = std::pair<QString, NumberKind>;

// Reduces columns to source and kind, so the column tests compare membership and order without
// repeating names and labels.
std::vector<Column> idsAndKinds(const std::vector<ExtraNumberColumn> &columns)
{
    std::vector<Column> out;
    for (const ExtraNumberColumn &column : columns)
        out.emplace_back(column.sourceId, column.kind);
    return out;
}

TEST(ExtraNumberColumns, KindsWithNumbersPerSource)
{
    const struct
    {
        QString id;
        std::set<NumberKind> kinds;
    } cases[] = {
        {"ours", both}, // volume on the first row, difficulty on the second
        {"astro", both},    {"sheet", {NumberKind::volume}},
        {"stale", both}, // no number, but stale results on a row
        {"quiet", {}},      {"formula:f1", {NumberKind::volume}}, // its difficulty is the built-in one
        {"formula:f9", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sourceKindsWithNumbers(rows(), c.id), c.kinds) << c.id.toStdString();
    // Without rows even the built-in source has no kinds.
    EXPECT_TRUE(sourceKindsWithNumbers({}, "ours").empty());
}

TEST(ExtraNumberColumns, ColumnsByLeadsAndPicks)
{
    const auto V = NumberKind::volume;
    const auto D = NumberKind::difficulty;
    NumberLeads builtInLeads;
    NumberLeads astroVolume;
    // The pair is the volume lead followed by the difficulty lead. Here astro takes over volume,
    // which frees the built-in volume to become an extra column.
    astroVolume.byStore[EStore::appStore] = {NumberLead::source("astro"), NumberLead::ours()};
    NumberLeads formulaBoth;
    formulaBoth.byStore[EStore::appStore] = {NumberLead::formula("f1"), NumberLead::source("astro", true)};
    NumberLeads otherStore;
    // Only the lead of the store asked for counts, so this entry must change nothing for the App
    // Store.
    otherStore.byStore[EStore::googlePlay] = {NumberLead::source("astro"), NumberLead::source("astro")};

    // Holds one flag against the default for each kind of source: a file hidden, the built-in
    // difficulty shown and a formula shown. A source without an entry here follows its default.
    ShownNumbers picks;
    picks["sheet"][V] = false;
    picks["ours"][D] = true;
    picks["formula:f1"][V] = true;

    struct Case
    {
        const char *name;
        NumberLeads leads;
        std::optional<ShownNumbers> picks;
        std::vector<Column> columns;
    };
    const std::vector<Column> allButBuiltIn{{"astro", V}, {"astro", D}, {"sheet", V},
                                            {"stale", V}, {"stale", D}, {"formula:f1", V}};
    // Passing no picks at all differs from passing empty ones. No picks gives every column with
    // numbers, formulas included, and keeps astro volume even while astro leads it. Empty picks
    // apply the defaults, which drops the formula. Once picks are given, a leading column is left
    // out even if picked: the formula volume is flagged true, yet it is missing from the last case
    // because it is the main volume there.
    const Case cases[] = {
        {"built-in leads, no picks", builtInLeads, std::nullopt, allButBuiltIn},
        {"another store's leads count for nothing here", otherStore, std::nullopt, allButBuiltIn},
        {"a module leads volume: built-in volume is a column",
         astroVolume,
         std::nullopt,
         {{"ours", V}, {"astro", V}, {"astro", D}, {"sheet", V}, {"stale", V}, {"stale", D}, {"formula:f1", V}}},
        {"shown by default: modules and files",
         builtInLeads,
         ShownNumbers{},
         {{"astro", V}, {"astro", D}, {"sheet", V}, {"stale", V}, {"stale", D}}},
        {"picks, the main volume left out",
         astroVolume,
         picks,
         {{"astro", D}, {"stale", V}, {"stale", D}, {"formula:f1", V}}},
        {"both leads elsewhere: built-in shown only where picked",
         formulaBoth,
         picks,
         {{"ours", D}, {"astro", V}, {"stale", V}, {"stale", D}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(idsAndKinds(extraNumberColumns(choices(), rows(), c.leads, EStore::appStore, c.picks)), c.columns)
            << c.name;
}

TEST(ExtraNumberColumns, ColumnsCarryTheChoiceNameAndLabel)
{
    const auto columns = extraNumberColumns(choices(), rows(), NumberLeads(), EStore::appStore);
    ASSERT_FALSE(columns.empty());
    // The front column is astro because the built-in source comes first among the choices but
    // leads both kinds here.
    EXPECT_EQ(columns.front(), (ExtraNumberColumn{"astro", "Astro", "A", NumberKind::volume}));
}

// The default depends on the id alone: modules and files are shown, the built-in source and
// formulas are hidden. The formula prefix has to match with its colon.
TEST(ExtraNumberColumns, DefaultShownFlag)
{
    EXPECT_TRUE(columnShownByDefault("astro"));
    EXPECT_FALSE(columnShownByDefault("ours"));
    EXPECT_FALSE(columnShownByDefault("formula:f1"));
    EXPECT_TRUE(columnShownByDefault("formulaic")); // a module id, not a formula
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

// Hidden columns are listed too, with false, so that they can be switched on again. Built-in
// volume is false by default and the sheet by its flag. Built-in difficulty and astro volume are
// missing because they are the main numbers here.
TEST(ExtraNumberColumns, PicksListEveryColumnButTheMainOnesWithTheirFlags)
{
    NumberLeads astroVolume;
    astroVolume.byStore[EStore::appStore] = {NumberLead::source("astro"), NumberLead::ours()};
    ShownNumbers picks;
    picks["sheet"][NumberKind::volume] = false;
    picks["formula:f1"][NumberKind::volume] = true;
    std::vector<std::tuple<QString, NumberKind, bool>> listed;
    for (const NumberColumnPick &pick : numberColumnPicks(choices(), rows(), astroVolume, EStore::appStore, picks))
        listed.emplace_back(pick.column.sourceId, pick.column.kind, pick.shown);
    const auto V = NumberKind::volume;
    const auto D = NumberKind::difficulty;
    EXPECT_EQ(listed,
              (std::vector<std::tuple<QString, NumberKind, bool>>{{"ours", V, false},
                                                                  {"astro", D, true},
                                                                  {"sheet", V, false},
                                                                  {"stale", V, true},
                                                                  {"stale", D, true},
                                                                  {"formula:f1", V, true}}));
}

// A flag is stored only where it differs from the default, so setting a column back to its default
// removes the flag. Showing astro difficulty again removes its only flag and with it the astro
// entry, since an empty entry would make equal picks compare as different.
TEST(ExtraNumberColumns, ShowingAndHidingKeepsOnlyFlagsAgainstTheDefault)
{
    const auto V = NumberKind::volume;
    const auto D = NumberKind::difficulty;
    ShownNumbers start;
    start["astro"][D] = false;
    // A source that no case touches; its flag has to survive every change.
    start["other"][V] = false;
    const struct
    {
        const char *what;
        QString id;
        NumberKind kind;
        bool shown;
        ShownNumbers after;
    } cases[] = {
        {"hiding a module stores false",
         "astro",
         V,
         false,
         {{"astro", {{V, false}, {D, false}}}, {"other", {{V, false}}}}},
        {"showing a module drops its flag, and the source", "astro", D, true, {{"other", {{V, false}}}}},
        {"showing the built-in column stores true",
         "ours",
         V,
         true,
         {{"ours", {{V, true}}}, {"astro", {{D, false}}}, {"other", {{V, false}}}}},
        {"hiding a formula is its default", "formula:f1", V, false, start},
        {"showing a formula stores true",
         "formula:f1",
         D,
         true,
         {{"formula:f1", {{D, true}}}, {"astro", {{D, false}}}, {"other", {{V, false}}}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(withNumberColumnShown(start, c.id, c.kind, c.shown), c.after) << c.what;
}

} // namespace
} // namespace quorvel
