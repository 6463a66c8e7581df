// The numbers section's records: the rows of the sources with their main kinds, the gone
// sources of the tallies, the formula summaries; the formula saved through the settings
// store over a real settings file, and the changes behind "Delete…" and "Forget".
#include "app/core/prefs/preference_store.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/core/util/operation_error.h"
#include "app/keywords/numbers/formula_save.h"
#include "app/keywords/numbers/formula_script.h"
#include "app/keywords/numbers/numbers_section_rows.h"

#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// The name is derived from the id, so a row that shows a bare id as its name did not get it from
// here.
NumberSourceChoice choiceOf(const QString &id, std::set<NumberKind> kinds, bool file = false,
                            std::optional<StoreScope> coverage = std::nullopt)
{
    NumberSourceChoice choice;
    choice.id = id;
    choice.name = id + QStringLiteral(" name");
    choice.kinds = std::move(kinds);
    choice.file = file;
    choice.coverage = std::move(coverage);
    return choice;
}

// The id doubles as the name, and an empty expression leaves that number unset.
Formula simpleFormula(const QString &id, const QString &volume, const QString &difficulty = {})
{
    Formula formula;
    formula.id = id;
    formula.name = id;
    formula.volume = volume;
    formula.difficulty = difficulty;
    return formula;
}

const std::set<NumberKind> both{NumberKind::volume, NumberKind::difficulty};

TEST(NumbersSectionRows, KindsMainSourcesAndGoneRows)
{
    AppSettings settings;
    settings.formulas = {simpleFormula("f1", "1", "2")};
    // The first lead of a pair is for volume, the second for difficulty. In the App Store f1 leads
    // the volume and astro the difficulty. Google Play has no pair here, so the built-in numbers
    // lead both there.
    settings.leads.byStore[EStore::appStore] = {NumberLead::formula("f1"), NumberLead::source("astro", true)};
    // rs-only is set to lead the volume in RuStore, yet its entry below covers Google Play alone.
    // This lead must not count, and the built-in volume steps in.
    settings.leads.byStore[EStore::ruStore] = {NumberLead::source("rs-only"), NumberLead::ours()};
    const std::vector<NumberSourceChoice> entries{
        choiceOf("ours", both),
        choiceOf("astro", both),
        choiceOf("rs-only", {NumberKind::volume}, false, StoreScope{{EStore::googlePlay}, std::nullopt}),
        choiceOf("file-1", {NumberKind::volume}, true),
        choiceOf("formula:f1", both),
    };
    // astro has an entry and a tally, while removed has a tally without an entry, which is what
    // makes a gone row.
    const std::vector<SourceTally> tallies{{"astro", 3, "2026-03-01"}, {"removed", 12, "2026-02-11"}};

    const auto rows = numberSourceRows(entries, settings, tallies);
    // Five entries and one gone row. The assert ends the test on a wrong size, because the checks
    // below index the rows.
    ASSERT_EQ(rows.size(), 6u);
    // The entries keep their order and the gone row follows them.
    const std::vector<SourceRowKind> kinds{SourceRowKind::builtIn, SourceRowKind::module,  SourceRowKind::module,
                                           SourceRowKind::file,    SourceRowKind::formula, SourceRowKind::gone};
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].kind, kinds[i]) << rows[i].id.toStdString();
    // The built-in numbers lead the volume of Google Play and RuStore still.
    EXPECT_EQ(rows[0].mainKinds, both);
    EXPECT_EQ(rows[1].mainKinds, std::set<NumberKind>{NumberKind::difficulty}) << "a falling-back lead counts";
    EXPECT_TRUE(rows[2].mainKinds.empty()) << "it leads only in a store it does not cover";
    EXPECT_EQ(rows[4].mainKinds, std::set<NumberKind>{NumberKind::volume});
    // The entry's id is formula:f1, while the settings and the row's formula use the bare f1.
    ASSERT_TRUE(rows[4].formula);
    EXPECT_EQ(rows[4].formula->id, "f1");
    // astro has a tally and file-1 has none. The second call below shows that astro loses the
    // offer when no tallies are given.
    EXPECT_TRUE(rows[1].offersForget);
    EXPECT_FALSE(rows[3].offersForget);
    EXPECT_EQ(rows[5].id, "removed");
    // A tally carries neither a name nor kinds, so the gone row falls back on the id.
    EXPECT_EQ(rows[5].name, "removed");
    EXPECT_TRUE(rows[5].kinds.empty());
    EXPECT_TRUE(rows[5].offersForget);
    EXPECT_EQ(rows[5].tally->phrases, 12);

    // nullopt says that the tallies have not arrived; an empty list, as in the next test, says
    // that there are none.
    const auto before = numberSourceRows(entries, settings, std::nullopt);
    EXPECT_EQ(before.size(), 5u) << "no gone row before the tallies arrive";
    EXPECT_FALSE(before[1].offersForget);
}

TEST(NumbersSectionRows, TheBuiltInVolumeStopsBeingMainOnceEveryStoreHasAnother)
{
    AppSettings settings;
    // All three stores must be set: with one left out, the built-in numbers would lead its volume,
    // and volume would stay among their main kinds.
    for (EStore store : {EStore::appStore, EStore::googlePlay, EStore::ruStore})
        settings.leads.byStore[store] = {NumberLead::source("astro"), NumberLead::ours()};
    const auto rows = numberSourceRows({choiceOf("ours", both)}, settings, std::vector<SourceTally>{});
    EXPECT_EQ(rows[0].mainKinds, std::set<NumberKind>{NumberKind::difficulty});
    // numbersShown holds explicit choices. A source without one falls back on a default, which
    // differs between the built-in numbers and a module.
    EXPECT_FALSE(columnShown(settings.numbersShown, "ours", NumberKind::volume)) << "off by default";
    settings.numbersShown["ours"][NumberKind::volume] = true;
    EXPECT_TRUE(columnShown(settings.numbersShown, "ours", NumberKind::volume));
    EXPECT_TRUE(columnShown(settings.numbersShown, "astro", NumberKind::volume)) << "a module shows by default";
}

TEST(FormulaSummaries, WhatTheFormulaIsGivesAndLeads)
{
    const BuiltInFormula builtIn = readShippedBuiltInKit().formula;
    // f leads the volume in both stores but the difficulty in RuStore alone, so the first summary
    // below must list the stores for each number separately.
    NumberLeads leads;
    leads.byStore[EStore::appStore] = {NumberLead::formula("f"), NumberLead::ours()};
    leads.byStore[EStore::ruStore] = {NumberLead::formula("f"), NumberLead::formula("f")};
    Formula script;
    script.id = "s";
    script.script = true;
    // boost is the script's own function, while volume stands in for a built-in one, so the
    // summary is expected to name boost alone.
    script.code = "fun boost(x) => x * 2;\nfun volume(k) => boost(1);";
    struct Case
    {
        Formula formula;
        QString summary;
    };
    // The formulas with the id g have no place in the leads and get no part about main numbers.
    // Two empty expressions equal the built-in formula, which gives both numbers, so that summary
    // names both.
    const std::vector<Case> cases{
        {simpleFormula("f", "1", "2"),
         "Simple · the demand and the difficulty · the main volume in App Store, RuStore · the main difficulty in "
         "RuStore"},
        {simpleFormula("g", "1"), "Simple · the demand only"},
        {simpleFormula("g", "", "2"), "Simple · the difficulty only"},
        {simpleFormula("g", ""), "Simple · the demand and the difficulty"},
        {script, "Script · Own functions: boost"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formulaSummary(c.formula, leads, builtIn), c.summary) << c.summary.toStdString();
}

TEST(FormulaStorage, WhatTheSettingsKeepOfAnEditedFormula)
{
    const BuiltInFormula builtIn = readShippedBuiltInKit().formula;
    const QString whole = builtInScriptTemplate(builtIn);
    QString changed = whole;
    // The edit replaces text in the shipped template. If the template no longer held this
    // expression, the code would stay as it was and storedFormulaOf would refuse it as unchanged,
    // so a rewording of the template must be followed here.
    changed.replace("Math.min(spread / t.fullSpread, 1.0)", "Math.min(spread / t.fullSpread, 0.5)");
    Formula script;
    script.id = "s";
    script.name = "  Spread  ";
    script.script = true;
    script.code = changed;
    // A script formula does not use the expressions; this text checks that a leftover is cleared
    // on storing.
    script.volume = "left over";
    const Formula stored = storedFormulaOf(script, builtIn);
    EXPECT_EQ(stored.name, "Spread");
    // Only the changed declaration, with the comment above it.
    EXPECT_TRUE(stored.code.trimmed().endsWith("fun share(spread, t) => Math.min(spread / t.fullSpread, 0.5);"))
        << stored.code.toStdString();
    // One declaration out of the whole template is kept. The rest stays with the built-in formula,
    // and scriptWithBuiltIn puts the two together again when the script is opened.
    EXPECT_EQ(stored.code.count("fun "), 1) << stored.code.toStdString();
    EXPECT_TRUE(stored.volume.isEmpty());
    // Opened again, the whole script shows with the change in place.
    EXPECT_TRUE(scriptWithBuiltIn(stored.code, builtIn).contains("Math.min(spread / t.fullSpread, 0.5)"));

    // For a formula made of expressions the outer spaces and the line break go, and an expression
    // of spaces alone becomes empty.
    const Formula simple = storedFormulaOf(simpleFormula("e", "  astro ?? ours.volume \n", " "), builtIn);
    EXPECT_EQ(simple.volume, "astro ?? ours.volume");
    EXPECT_TRUE(simple.difficulty.isEmpty());
    EXPECT_TRUE(simple.code.isEmpty());

    struct Refused
    {
        const char *name;
        Formula formula;
        QString message;
    };
    // This copy and the next start from the edited script, so the code is the one thing that
    // differs from the formula accepted above.
    Formula unchanged = script;
    unchanged.code = whole;
    Formula broken = script;
    broken.code = "fun volume(k) => (1 + ;";
    const std::vector<Refused> refused{
        {"the template unchanged", unchanged, "Same as the built-in formula: change something to keep it."},
        {"two empty expressions", simpleFormula("e", "  ", ""),
         "Same as the built-in formula: change something to keep it."},
        {"a script that does not parse", broken, "The script does not read — line "},
    };
    // The message is compared by its start, since the parse error goes on with a line number.
    // ADD_FAILURE records a formula that was kept and lets the remaining cases run.
    for (const Refused &c : refused) {
        try {
            storedFormulaOf(c.formula, builtIn);
            ADD_FAILURE() << "kept: " << c.name;
        } catch (const OperationError &error) {
            EXPECT_TRUE(error.message().startsWith(c.message)) << c.name << ": " << error.message().toStdString();
        }
    }
}

// The members are built in the order written and destroyed in reverse. The home must exist before
// the preferences load a file from it, and the settings store is given a pointer to the notices,
// so it comes after them.
class FormulaSettingsTest : public ::testing::Test
{
protected:
    test::ScopedHome home;
    std::shared_ptr<PreferencesAccess> preferences =
        std::make_shared<PreferencesAccess>(std::make_shared<PreferenceStore>(
            PreferenceStore::load(home.filePath(QString::fromLatin1(PreferenceStore::fileName)))));
    NoticeService notices;
    SettingsStore settings{preferences, &notices};
};

TEST_F(FormulaSettingsTest, SavingReplacesTheFormulaOfItsIdOrAppendsIt)
{
    const BuiltInFormula builtIn = readShippedBuiltInKit().formula;
    // The third save uses the id a again: it must change the first entry in place and leave b
    // second, not append a third.
    test::awaitTask(saveFormula(settings, simpleFormula("a", "1"), builtIn));
    test::awaitTask(saveFormula(settings, simpleFormula("b", "2"), builtIn));
    test::awaitTask(saveFormula(settings, simpleFormula("a", "3"), builtIn));
    ASSERT_EQ(settings.current().formulas.size(), 2u);
    EXPECT_EQ(settings.current().formulas[0].volume, "3");
    EXPECT_EQ(settings.current().formulas[1].id, "b");
    // A second store over the same preferences shows that the formulas were written there and not
    // just held in memory by the first store.
    SettingsStore reread(preferences, &notices);
    EXPECT_EQ(reread.current().formulas, settings.current().formulas);
    // The empty formula is refused with an exception, and the list must come out of that with its
    // two entries.
    EXPECT_THROW(test::awaitTask(saveFormula(settings, simpleFormula("c", ""), builtIn)), OperationError);
    EXPECT_EQ(settings.current().formulas.size(), 2u);
}

TEST(FormulaDeletion, ItsLeadsGoBackToBuiltInAndItsColumnsGo)
{
    AppSettings settings;
    settings.formulas = {simpleFormula("f", "1"), simpleFormula("g", "2")};
    // f leads the App Store volume and the RuStore difficulty, so both halves of a pair are
    // covered.
    settings.leads.byStore[EStore::appStore] = {NumberLead::formula("f"), NumberLead::ours()};
    settings.leads.byStore[EStore::ruStore] = {NumberLead::source("astro"), NumberLead::formula("f")};
    settings.numbersShown["formula:f"][NumberKind::volume] = true;
    settings.numbersShown["formula:g"][NumberKind::volume] = true;
    EXPECT_EQ(formulaLeadPlaces(settings.leads, "f"), (QStringList{"App Store — Volume", "RuStore — Difficulty"}));
    EXPECT_TRUE(formulaLeadPlaces(settings.leads, "g").isEmpty());

    const AppSettings next = settingsWithoutFormula(settings, "f");
    ASSERT_EQ(next.formulas.size(), 1u);
    EXPECT_EQ(next.formulas.front().id, "g");
    // Without f the App Store pair would be built-in for both numbers, which is the same as having
    // no pair, so the entry goes. RuStore still has astro and keeps its pair.
    EXPECT_FALSE(next.leads.byStore.contains(EStore::appStore));
    EXPECT_EQ(next.leads.byStore.at(EStore::ruStore),
              (NumberLeadPair{NumberLead::source("astro"), NumberLead::ours()}));
    // The columns are keyed formula:f while the formula's id is f, so the prefix has to be added
    // to find them.
    EXPECT_EQ(next.numbersShown, (ShownNumbers{{"formula:g", {{NumberKind::volume, true}}}}));
}

TEST(NumberFileForgetting, TheFileGoesWithItsLeadsAndColumnsAModuleKeepsItsSettings)
{
    AppSettings settings;
    settings.numberFiles = {{"file-1", "Export", ENumbersKind::file}};
    // The flag for falling back makes no difference here: the file's lead is found by its id.
    settings.leads.byStore[EStore::googlePlay] = {NumberLead::source("file-1", true), NumberLead::source("astro")};
    // A column hidden by choice is an entry like a shown one and must go as well.
    settings.numbersShown["file-1"][NumberKind::volume] = false;
    const AppSettings next = settingsWithoutNumberFile(settings, "file-1");
    EXPECT_TRUE(next.numberFiles.empty());
    // The pair stays, since astro still leads the difficulty.
    EXPECT_EQ(next.leads.byStore.at(EStore::googlePlay),
              (NumberLeadPair{NumberLead::ours(), NumberLead::source("astro")}));
    EXPECT_TRUE(next.numbersShown.empty());
}

} // namespace
} // namespace quorvel
