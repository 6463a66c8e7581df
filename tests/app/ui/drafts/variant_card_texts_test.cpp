// The wordings of a variant's assessment: signed numbers, spots, phrase moves, coverage,
// the verdict against the listing now with its reasons, the rename gain and the
// description's phrase counts, in English and Russian.
#include "app/texts/translation_settings.h"
#include "app/ui/drafts/variant_card_texts.h"
#include "app/ui/drafts/variant_review_section.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// U+2212 is the typographic minus, a different character from the ASCII hyphen, so a text written
// with "-" would not match the expectations built from this constant.
const QString minus = QString(QChar(0x2212));

// Volume and difficulty are fixed because only the two places matter to the cases. With the
// difficulty left empty, the lines for a gained phrase must show a dash in its place, as in
// "(volume 40, difficulty –)".
PhraseMove move(std::optional<PhrasePlace> before, std::optional<PhrasePlace> after)
{
    return {.phrase = QStringLiteral("recipe book"),
            .volume = 40,
            .difficulty = std::nullopt,
            .before = before,
            .after = after};
}

VariantAssessment compared(CoverageComparison comparison, std::vector<PhraseMove> moves = {})
{
    VariantAssessment assessment;
    assessment.comparison = comparison;
    assessment.moves = std::move(moves);
    return assessment;
}

// Each held phrase is put in the name, since the coverage line only counts the phrases and doesn't
// say where they stand.
ListingCoverage coverage(double reach, double winnable, QStringList held)
{
    ListingCoverage result;
    result.reach = reach;
    result.winnable = winnable;
    for (const QString &phrase : held)
        result.places.insert(phrase, PhrasePlace::name);
    return result;
}

// Switches the application language for the life of the object. The language belongs to a shared
// instance, so the destructor must put English back even when a test returns early, or later tests
// would compare their English strings with Russian ones. It sets English outright instead of
// remembering what was there before.
struct RussianTexts
{
    // Setting the language is a coroutine; waiting here means the test body can't start with the
    // old texts still in place.
    RussianTexts() { QCoro::waitFor(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::ru)); }
    ~RussianTexts() { QCoro::waitFor(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::en)); }
};

} // namespace

TEST(VariantCardTexts, SignedNumbersRoundAndUseTheMinusSign)
{
    // The sign follows the rounded number, not the input: -0.4 rounds to 0 and shows no minus,
    // just as 0.4 shows no plus. The half in 2.5 goes up to +3.
    const std::vector<std::pair<double, QString>> cases{{0.4, "0"},  {-0.4, "0"}, {-2.6, minus + "3"},
                                                        {12, "+12"}, {0, "0"},    {2.5, "+3"}};
    for (const auto &[n, text] : cases)
        EXPECT_EQ(signedNumberText(n), text) << n;
}

TEST(VariantCardTexts, SpotsAndPhraseMovesNameTheStoresFields)
{
    struct Case
    {
        const char *name;
        PhraseMove change;
        EStore store;
        QString line;
    };
    // The line's shape depends on which places are set: both give an arrow, only the later one a
    // plus with volume and difficulty, only the earlier one a minus with "was", and neither the
    // bare phrase. The same place can read differently by store: PhrasePlace::field is "keywords"
    // in the App Store and "full description" on Google Play.
    const std::vector<Case> cases{
        {"moved from the name to the subtitle", move(PhrasePlace::name, PhrasePlace::subtitle), EStore::appStore,
         "“recipe book”: name → subtitle"},
        {"gained in the App Store keyword field", move(std::nullopt, PhrasePlace::field), EStore::appStore,
         "+ “recipe book” → keywords (volume 40, difficulty –)"},
        {"the same spot on Google Play is the description", move(std::nullopt, PhrasePlace::field), EStore::googlePlay,
         "+ “recipe book” → full description (volume 40, difficulty –)"},
        {"lost from both lines", move(PhrasePlace::lines, std::nullopt), EStore::googlePlay,
         "− “recipe book” (was: title and short description)"},
        {"no spot on either side", move(std::nullopt, std::nullopt), EStore::appStore, "“recipe book”"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(phraseChangeLine(c.change, c.store), c.line);
    }
}

TEST(VariantCardTexts, CoverageLineStatesDifferencesToTheListingNow)
{
    // The fractions are chosen so that the order of rounding shows. Differences are taken between
    // the rounded numbers: 310.6 and 311.4 both show as 311, so the change is 0, while rounding
    // the raw -0.8 would give a change of one. Reach goes from 1300 to 1234, hence 66 less.
    const ListingCoverage variant = coverage(1234.4, 310.6, {"a", "b", "c"});
    EXPECT_EQ(coverageLine(variant, std::nullopt), "Reach 1234 · within reach 311 · holds 3 phrases");
    EXPECT_EQ(coverageLine(variant, coverage(1300, 311.4, {"a"})),
              "Reach 1234 (" + minus + "66 vs now) · within reach 311 (0) · holds 3 phrases (+2)");
    EXPECT_EQ(coverageLine(coverage(5, 1, {"a"}), std::nullopt), "Reach 5 · within reach 1 · holds 1 phrase");
}

TEST(VariantCardTexts, VersusLineGivesTheVerdictAndItsReasonsInOrder)
{
    struct Case
    {
        const char *name;
        VariantAssessment assessment;
        QString line;
    };
    // Reasons follow a fixed order: phrases lost, phrases weakened, within reach, all reach. When
    // both gains are zero neither is mentioned, but a change in reach alone still brings "within
    // reach the same". "Loses nothing" closes only a better verdict, and a move from the name to
    // the field is enough to drop it, even with both phrase lists empty.
    const std::vector<Case> cases{
        {"no comparison", VariantAssessment{}, ""},
        {"better, nothing else", compared({.verdict = CoverageVerdict::better}),
         "Better than the listing now: loses nothing"},
        {"the same alone", compared({.verdict = CoverageVerdict::same}), "Reaches the same as the listing now"},
        {"worse with within reach unchanged", compared({.verdict = CoverageVerdict::worse, .reachGain = -40}),
         "Worse than the listing now: within reach the same; all reach " + minus + "40"},
        {"every detail", compared({CoverageVerdict::worse, {"a", "b"}, {"c"}, -12, 7}),
         "Worse than the listing now: loses from the top 10: “a”, “b”; weakens in the top 10: “c”; within reach " +
             minus + "12; all reach +7"},
        {"better that moves a phrase to a later spot loses something",
         compared({.verdict = CoverageVerdict::better, .winnableGain = 5},
                  {move(PhrasePlace::name, PhrasePlace::field)}),
         "Better than the listing now: within reach +5"},
        {"better whose moves only gain",
         compared({.verdict = CoverageVerdict::better, .winnableGain = 5},
                  {move(PhrasePlace::field, PhrasePlace::name), move(std::nullopt, PhrasePlace::lines)}),
         "Better than the listing now: within reach +5; loses nothing"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(versusLine(c.assessment), c.line);
    }
}

TEST(VariantCardTexts, RenameGainShowsTheRatioOnlyWhenKnownAndTheBarAsPercent)
{
    const QString over = "A new name: within reach ";
    const QString tail = " over the name now (the better of the listing now and the variants that keep it) — ";
    // The wording after the dash follows the enough flag, not the printed percentage: a ratio of
    // 0.099 rounds to +10 % and looks equal to the bar of 10 %, yet the line says it is under.
    // Without a ratio the brackets disappear altogether.
    EXPECT_EQ(renameGainLine({.gain = 99, .ratio = 0.099, .margin = 0.1, .enough = false}),
              over + "+99 (+10 %)" + tail +
                  "under the bar of 10 %, so it is not recommended (the bar: Settings → Keywords)");
    EXPECT_EQ(renameGainLine({.gain = 150, .ratio = std::nullopt, .margin = 0.15, .enough = true}),
              over + "+150" + tail + "at least the bar of 15 %");
}

TEST(VariantCardTexts, PhraseCountsFallIntoTheirBands)
{
    // The counts sit at the edges of the bands: the tick is there at 2 and 4 and gone at 5, and
    // the stuffing remark is absent at 6 and present at 7. A count of 1 also checks the singular
    // "time".
    const std::vector<std::pair<int, QString>> cases{
        {0, "run — not in the text"},
        {1, "run — 1 time"},
        {2, "run — 2 times ✓"},
        {4, "run — 4 times ✓"},
        {5, "run — 5 times"},
        {6, "run — 6 times"},
        {7, "run — 7 times: reads as stuffing"},
    };
    for (const auto &[count, text] : cases)
        EXPECT_EQ(phraseCountLabel("run", count), text) << count;
}

TEST(VariantCardTexts, RemovedWordsSayWhy)
{
    EXPECT_EQ(removedWordLabel({"diet", ERemovedWhy::repeated}), "diet (in the name or the subtitle)");
    EXPECT_EQ(removedWordLabel({"recipes", ERemovedWhy::doubled}), "recipes (a second form)");
    EXPECT_EQ(removedWordLabel({"best", ERemovedWhy::filler}), "best (only takes room)");
}

TEST(VariantCardTexts, RussianWordings)
{
    // The guard needs a name: an unnamed temporary would be destroyed at the end of this statement
    // and switch back to English before the first check.
    const RussianTexts russian;
    EXPECT_EQ(versusLine(compared({.verdict = CoverageVerdict::better})), "Лучше нынешнего: ничего не теряет");
    EXPECT_EQ(signedNumberText(-2.6), minus + "3");
    // The Russian sentence isn't spelled out here. The checks ask only that the English word is
    // gone and that two separators still divide the line into its three parts.
    const QString line = coverageLine(coverage(10, 2, {"a", "b"}), std::nullopt);
    EXPECT_FALSE(line.contains("Reach"));
    EXPECT_EQ(line.count(" · "), 2);
    EXPECT_FALSE(removedWordLabel({"diet", ERemovedWhy::filler}).contains("only takes room"));
}
