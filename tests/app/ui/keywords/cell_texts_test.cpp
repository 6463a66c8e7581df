// The texts of a keyword row's cells: why a number is missing, the rank, the "In titles"
// count, the entry floor, the tooltip of a source's number and the source marks.
#include "app/keywords/numbers/number_gaps.h"
#include "app/ui/keywords/keyword_cell_texts.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

NumberSourceChoice entry(const QString &id, const QString &name, const QString &shortLabel, bool file = false,
                         std::optional<StoreScope> coverage = std::nullopt)
{
    NumberSourceChoice made;
    made.kinds = {NumberKind::volume, NumberKind::difficulty};
    made.id = id;
    made.name = name;
    made.shortLabel = shortLabel;
    made.file = file;
    made.coverage = std::move(coverage);
    return made;
}

// The built-in numbers, "Astro" (App Store in Germany only), the file "Sheet" and the
// formula "Blend".
std::vector<NumberSourceChoice> entries()
{
    return {entry("ours", "Built-in", "B"),
            entry("astro", "Astro", "As", false, StoreScope{{EStore::appStore}, {{"de"}}}),
            entry("sheet", "Sheet", "S", true), entry("formula:blend", "Blend", "Bl")};
}

KeywordRow searchedRow()
{
    KeywordRow row;
    row.keyword.uid = "k";
    row.keyword.phrase = "chess";
    row.keyword.marketCode = "us";
    row.editSearch().day = "2026-12-30";
    return row;
}

PhraseNumber stored(const QString &source, std::optional<qint64> volume, std::optional<qint64> difficulty,
                    const QString &day = "2026-12-28")
{
    PhraseNumber number;
    number.source = source;
    number.marketCode = "us";
    number.phrase = "chess";
    number.day = day;
    number.volume = volume;
    number.difficulty = difficulty;
    return number;
}

FormulaNumbers outcome(FormulaNumber volume)
{
    return FormulaNumbers{std::move(volume), FormulaNumber{}};
}

AppCard leader(const QString &id, const QString &name, qint64 ratings, std::optional<qint64> installsBelow = {})
{
    AppCard card;
    card.id = id;
    card.name = name;
    card.ratings = ratings;
    card.installsBelow = installsBelow;
    return card;
}

TEST(CellTexts, WhyANumberIsMissing)
{
    struct Case
    {
        const char *name;
        std::function<void(KeywordRow &)> shape;
        QString source;
        NumberKind kind;
        std::optional<QString> text;
    };
    const Case cases[] = {
        {"a source with the number has no gap",
         [](KeywordRow &r) { r.numbersBySource["sheet"] = stored("sheet", 40, std::nullopt); }, "sheet",
         NumberKind::volume, std::nullopt},
        {"built-in without a value, whatever else is known",
         [](KeywordRow &r) { r.numbersBySource["astro"] = stored("astro", 40, 20); }, "ours", NumberKind::volume,
         "Not searched yet: the app has no numbers of its own"},
        {"answered without the kind, even outside its coverage",
         [](KeywordRow &r) { r.numbersBySource["astro"] = stored("astro", 40, std::nullopt); }, "astro",
         NumberKind::difficulty, "Not in the data of Astro"},
        {"stale formula results before the coverage", [](KeywordRow &r) { r.staleModuleFormulas.insert("astro"); },
         "astro", NumberKind::volume,
         "Not worked out by this version of Astro: «Recount» in «Numbers» → «Modules» under the list"},
        {"outside the module's coverage", [](KeywordRow &) {}, "astro", NumberKind::volume,
         "Astro gives no numbers in United States"},
        {"a file that covers the market", [](KeywordRow &) {}, "sheet", NumberKind::volume, "Not imported from Sheet"},
        {"a module that covers the market", [](KeywordRow &r) { r.keyword.marketCode = "de"; }, "astro",
         NumberKind::volume, "Astro was not asked about it yet: it is asked after a scan"},
        {"a formula that hands back the number, error or not",
         [](KeywordRow &r) {
             r.formulaResults["blend"] = outcome(FormulaNumber{std::nullopt, QString("boom"), {}, true});
         },
         "formula:blend", NumberKind::volume,
         "The formula “Blend” does not work this number out: it is the built-in one here"},
        {"a formula without an outcome", [](KeywordRow &) {}, "formula:blend", NumberKind::volume,
         "The formula “Blend” gave no number"},
        {"a formula outcome without a value or an error",
         [](KeywordRow &r) { r.formulaResults["blend"] = outcome(FormulaNumber{}); }, "formula:blend",
         NumberKind::volume, "The formula “Blend” gave no number"},
        {"a formula that failed",
         [](KeywordRow &r) {
             r.formulaResults["blend"] = outcome(FormulaNumber{std::nullopt, QString("division by zero"), {}, false});
         },
         "formula:blend", NumberKind::volume, "The formula “Blend” failed: division by zero"},
        {"an unknown source counts as covering", [](KeywordRow &) {}, "gone", NumberKind::volume,
         "gone was not asked about it yet: it is asked after a scan"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KeywordRow row = searchedRow();
        c.shape(row);
        EXPECT_EQ(numberGapText(row, c.source, c.kind, entries()), c.text);
    }
}

TEST(CellTexts, WhyAMainNumberIsMissing)
{
    struct Case
    {
        std::optional<ESourceGap> gap;
        NumberLead source;
        std::optional<QString> error;
        QString text;
    };
    const Case cases[] = {
        {ESourceGap::noNumber, NumberLead::source("astro"), std::nullopt,
         "Astro has no number of the phrase in this country"},
        {ESourceGap::formulaEmpty, NumberLead::formula("blend"), std::nullopt, "The formula “Blend” gave no number"},
        {ESourceGap::formulaFailed, NumberLead::formula("blend"), QString("late"), "The formula “Blend” failed: late"},
        {ESourceGap::formulaFailed, NumberLead::formula("blend"), std::nullopt, "The formula “Blend” failed: "},
        {ESourceGap::gone, NumberLead::source("astro"), std::nullopt,
         "What was chosen to lead is gone: choose again in Settings → Numbers"},
        {std::nullopt, NumberLead::source("astro"), std::nullopt, "No number"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        NumberResult result;
        result.source = c.source;
        result.gap = c.gap;
        result.error = c.error;
        EXPECT_EQ(sourceGapText(result, entries()), c.text);
        // In a tooltip line a main number without a gap reads as a dash.
        KeywordRow row = searchedRow();
        row.numberResults = NumberResults{result, NumberResult{}};
        EXPECT_EQ(mainNumberText(row, NumberKind::volume, entries()), c.gap ? c.text : QString("–"));
    }
}

TEST(CellTexts, RankCountFloorTooltipAndMarks)
{
    KeywordRow never;
    never.keyword.marketCode = "us";
    KeywordRow unranked = searchedRow();
    KeywordRow ranked = searchedRow();
    ranked.editSearch().rank = 7;
    EXPECT_EQ(rankText(never), "···");
    EXPECT_EQ(rankText(unranked), "–");
    EXPECT_EQ(rankText(ranked), "#7");

    // Three of ten top apps hold the phrase in their titles; the smallest has 1,200 ratings.
    KeywordRow top = searchedRow();
    std::vector<AppCard> leaders;
    std::vector<double> relevance;
    for (int i = 0; i < 10; ++i) {
        leaders.push_back(leader(QString::number(i), QString("App %1").arg(i), 1200 + i * 1000));
        relevance.push_back(i < 3 ? 0.9 : 0.2);
    }
    top.editSearch().leaders = SharedVector<AppCard>(leaders);
    top.editSearch().leaderRelevance = SharedVector<double>(relevance);
    EXPECT_EQ(rankOfTotalText(never), "···");
    EXPECT_EQ(rankOfTotalText(top), "3/10");

    KeywordRow bounded = top;
    std::vector<AppCard> play = leaders;
    play[4] = leader("small", "Small", 3, 5000);
    bounded.keyword.marketCode = "gp-us";
    bounded.editSearch().leaders = SharedVector<AppCard>(play);
    struct Floor
    {
        const KeywordRow *row;
        QString full;
        QString shortForm;
    };
    const Floor floors[] = {
        {&never, "···", "···"},
        {&unranked, "–", "–"},
        {&top, "1.2K ratings", "1.2K"},
        {&bounded, "under 5.0K installs", "<5.0K"},
    };
    for (const Floor &f : floors) {
        SCOPED_TRACE(f.full.toStdString());
        EXPECT_EQ(entryFloorText(*f.row), f.full);
        EXPECT_EQ(entryFloorShortText(*f.row), f.shortForm);
    }

    KeywordRow numbered = searchedRow();
    numbered.numbersBySource["sheet"] = stored("sheet", 40, 12, "2026-12-07");
    numbered.numbersBySource["astro"] = stored("astro", 40, 12, "");
    EXPECT_EQ(sourceNumberTooltip(numbered, "sheet", NumberKind::volume, entries()), "Sheet, 7 Dec");
    EXPECT_EQ(sourceNumberTooltip(numbered, "astro", NumberKind::volume, entries()), std::nullopt);
    EXPECT_EQ(sourceNumberTooltip(searchedRow(), "sheet", NumberKind::volume, entries()), "Not imported from Sheet");

    NumberResult traced;
    traced.value = 54;
    traced.source = NumberLead::formula("blend");
    traced.trace = {"astro", "sheet", "mystery", ""};
    EXPECT_EQ(sourceMarksOf(traced, entries()), "AsSM?");
    traced.trace = {};
    EXPECT_EQ(sourceMarksOf(traced, entries()), std::nullopt);
    traced.trace = {"astro", "sheet"};
    KeywordRow chosen = searchedRow();
    chosen.numberResults = NumberResults{traced, NumberResult{}};
    EXPECT_EQ(mainNumberText(chosen, NumberKind::volume, entries()), "54 AsS");
    traced.value = std::nullopt;
    EXPECT_EQ(sourceMarksOf(traced, entries()), std::nullopt);
}

} // namespace
