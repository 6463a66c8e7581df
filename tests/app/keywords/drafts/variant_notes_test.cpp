// Notes of a written variant, the rewrite it gets and the order of two variants.
#include "app/keywords/drafts/variant_notes.h"
#include "tests/app/keywords/drafts/draft_fixtures.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// The weights the missing phrases are sorted by fit a straight fall from 1 at nearDifficulty to 0
// at hardDifficulty: difficulty 40 gives (60 - 40) / 40 = 0.5 and difficulty 55 gives 0.125. A
// change to either value can swap the order NotesOfAVariantAlone expects.
VerdictRules notesRules()
{
    VerdictRules rules;
    rules.topRank = 10;
    rules.hardDifficulty = 60;
    rules.calibration.nearDifficulty = 20;
    rules.calibration.reachNear = 1.0;
    rules.calibration.reachFar = 0.25;
    return rules;
}

CoverageComparison comparisonOf(CoverageVerdict verdict, qint64 winnable = 0, qint64 reach = 0, QStringList lost = {},
                                QStringList weakened = {})
{
    CoverageComparison comparison;
    comparison.verdict = verdict;
    comparison.winnableGain = winnable;
    comparison.reachGain = reach;
    comparison.lost = std::move(lost);
    comparison.weakened = std::move(weakened);
    return comparison;
}

// Length and limit are taken as given and never measured from a text, so a case can report a name
// of 34 characters although scored() always uses the short "Habit Garden".
ListingFinding violationIn(EListingField field, int length, int limit)
{
    ListingFinding finding;
    finding.kind = EListingIssueKind::overLimit;
    finding.severity = EListingSeverity::violation;
    finding.field = field;
    finding.length = length;
    finding.limit = limit;
    return finding;
}

// The notes are filled in by hand instead of being computed by variantNotes. With the defaults
// there is nothing to compare with, no idle word, no finding and a full keyword field, so each
// case states only what differs. "streak" would leave plenty of room, yet free = 0 stands.
ScoredVariant scored(std::optional<CoverageComparison> comparison, QStringList idle = {}, int free = 0,
                     QList<ListingFinding> findings = {})
{
    ScoredVariant s;
    s.variant = test::variantOf("v1", EDraftGoal::reach, "Habit Garden", "Daily tracker", "streak");
    // The comparison goes into both the assessment and the notes, so the two never disagree. That
    // is why it is copied here and not moved.
    s.assessment.comparison = comparison;
    s.assessment.findings = std::move(findings);
    s.notes.comparison = comparison;
    s.notes.idleWords = std::move(idle);
    s.notes.freeCharacters = free;
    return s;
}

TEST(VariantNotes, NotesOfAVariantAlone)
{
    ListingDraft draft;
    draft.appId = QStringLiteral("app-1");
    draft.marketCode = QStringLiteral("us");
    // "mood journal" stands before the Japanese phrase on purpose: the result must come out the
    // other way round, which shows sorting by weight and not by input order.
    draft.evidence = {test::planPhrase("habit tracker", 60, 40), test::planPhrase("mood journal", 50, 55),
                      test::planPhrase("zero volume", 0), test::planPhrase("no volume", std::nullopt),
                      test::planPhrase("習慣 トラッカー", 30, 40)};
    const DraftVariant variant =
        test::variantOf("v1", EDraftGoal::reach, "Habit Garden", "Daily tracker", QString(90, QLatin1Char('k')));
    VariantAssessment assessment;
    // The moves need not fit the variant's text. "mood journal" is gained in the name here, yet it
    // is still expected among the missing phrases, because no field contains its words.
    PhraseMove weakened{"habit tracker", 60, 40, PhrasePlace::name, PhrasePlace::lines};
    PhraseMove gained{"mood journal", 50, 55, std::nullopt, PhrasePlace::name};
    PhraseMove silent{"zero volume", 0, 40, PhrasePlace::name, std::nullopt};
    assessment.moves = {weakened, gained, silent};
    const VariantNotes notes = variantNotes(variant, assessment, draft, notesRules());
    // Only the weakened move is a loss: the gained one had no place before, and the silent one
    // left the name but has volume 0. The assert also guards the index below.
    ASSERT_EQ(notes.losses.size(), 1u);
    EXPECT_EQ(notes.losses[0].phrase, "habit tracker");
    // 90 characters are used here and the count is 0, while 80 used give 20 further down, so a
    // small remainder is not reported.
    EXPECT_EQ(notes.freeCharacters, 0);
    // "habit tracker" is covered by one word from the name and one from the subtitle. The phrases
    // with zero or no volume are left out, which leaves two.
    ASSERT_EQ(notes.missing.size(), 2u);
    // 50 x 0.125 weighs less than 30 x 0.5.
    EXPECT_EQ(notes.missing[0].phrase.phrase, "習慣 トラッカー");
    // The Japanese phrase is reported whole in spite of its space, while "mood journal" is split
    // into its words.
    EXPECT_EQ(notes.missing[0].lacking, QStringList{"習慣 トラッカー"});
    EXPECT_EQ(notes.missing[1].lacking, (QStringList{"mood", "journal"}));

    const DraftVariant short80 =
        test::variantOf("v1", EDraftGoal::reach, "Habit Garden", "Daily tracker", QString(80, QLatin1Char('k')));
    EXPECT_EQ(variantNotes(short80, assessment, draft, notesRules()).freeCharacters, 20);
    // Only the market code changes, so the drop from 20 to 0 comes from the market and not from
    // the text.
    draft.marketCode = QStringLiteral("gp-us");
    EXPECT_EQ(variantNotes(short80, assessment, draft, notesRules()).freeCharacters, 0);
}

TEST(VariantNotes, RewriteRequests)
{
    struct Case
    {
        const char *name;
        ScoredVariant variant;
        std::optional<bool> keepNameAndSubtitle; // none: no rewrite
        QStringList notes;
    };
    // The name and subtitle are kept when the notes concern the keyword field alone, and released
    // for a violation in the name or a verdict of worse or same. Notes have a fixed order, with
    // violations before idle words and the verdict before the dropped or weakened phrases. Gains
    // are worded by sign: -12 reads "12 less", 0 "the same" and 7 "7 more".
    const std::vector<Case> cases{
        {"better, full field", scored(comparisonOf(CoverageVerdict::better)), std::nullopt, {}},
        {"better, 20 free",
         scored(comparisonOf(CoverageVerdict::better), {}, 20),
         true,
         {"the keyword field has 20 characters free"}},
        {"no listing now, idle words",
         scored(std::nullopt, {"zen"}),
         true,
         {"words of the keyword field that complete no measured phrase: \"zen\""}},
        {"a violation while better",
         scored(comparisonOf(CoverageVerdict::better, 5, 5), {"zen"}, 0, {violationIn(EListingField::name, 34, 30)}),
         false,
         {"the name is 34 characters, the limit is 30",
          "words of the keyword field that complete no measured phrase: \"zen\""}},
        {"worse",
         scored(comparisonOf(CoverageVerdict::worse, -12, 0, {"habit tracker"})),
         false,
         {"it is worse than the current listing: the phrases the app can win count 12 less, all phrases together "
          "count the same",
          "it drops phrases the app is in the top 10 for: \"habit tracker\""}},
        {"same",
         scored(comparisonOf(CoverageVerdict::same, 0, 7, {}, {"mood"})),
         false,
         {"it is no better than the current listing: the phrases the app can win count the same, all phrases "
          "together count 7 more",
          "it moves phrases the app is in the top 10 for to a weaker place: \"mood\""}},
    };
    for (const Case &c : cases) {
        const std::optional<VariantRewrite> rewrite = rewriteRequest(EStore::appStore, c.variant);
        // A mismatch ends the whole test here, since the lines below dereference both optionals.
        ASSERT_EQ(rewrite.has_value(), c.keepNameAndSubtitle.has_value()) << c.name;
        if (!rewrite)
            continue;
        EXPECT_EQ(rewrite->keepNameAndSubtitle, *c.keepNameAndSubtitle) << c.name;
        EXPECT_EQ(rewrite->notes, c.notes) << c.name;
    }
}

TEST(VariantNotes, WhichVariantBeats)
{
    struct Case
    {
        const char *name;
        ScoredVariant first;
        ScoredVariant second;
        bool beats;
    };
    ScoredVariant moreWinnable = scored(std::nullopt);
    moreWinnable.assessment.coverage.winnable = 40;
    ScoredVariant lessWinnable = scored(std::nullopt);
    lessWinnable.assessment.coverage.winnable = 30;
    // The larger reach must not help: 40 winnable beats 30 even against a reach of 100.
    lessWinnable.assessment.coverage.reach = 100;
    ScoredVariant moreReach = scored(std::nullopt);
    // 50.4 and 49.6 both round to 50, so neither variant wins on reach.
    moreReach.assessment.coverage.reach = 50.4;
    ScoredVariant lessReach = scored(std::nullopt);
    lessReach.assessment.coverage.reach = 49.6;
    // Weakened phrases count as lost top phrases too, so one lost beats one lost plus one
    // weakened. A full tie gives false, which keeps the order strict, and the last case repeats
    // the winnable pair swapped.
    const std::vector<Case> cases{
        {"fewer violations", scored(std::nullopt),
         scored(std::nullopt, {}, 0, {violationIn(EListingField::name, 1, 0)}), true},
        {"better verdict", scored(comparisonOf(CoverageVerdict::same)), scored(comparisonOf(CoverageVerdict::worse)),
         true},
        {"fewer lost top phrases", scored(comparisonOf(CoverageVerdict::same, 0, 0, {"a"})),
         scored(comparisonOf(CoverageVerdict::same, 0, 0, {"a"}, {"b"})), true},
        {"more winnable", moreWinnable, lessWinnable, true},
        {"reach ties when rounded", moreReach, lessReach, false},
        {"fewer idle words", scored(std::nullopt, {"a"}), scored(std::nullopt, {"a", "b"}), true},
        {"fewer free characters", scored(std::nullopt, {}, 5), scored(std::nullopt, {}, 6), true},
        {"a full tie", scored(std::nullopt, {}, 5), scored(std::nullopt, {}, 5), false},
        {"worse loses", lessWinnable, moreWinnable, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(variantBeats(c.first, c.second), c.beats) << c.name;
}

} // namespace
} // namespace quorvel
