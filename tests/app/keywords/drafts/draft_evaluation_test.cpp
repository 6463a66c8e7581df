/*
 * Checks how listing drafts are weighed, from single phrases up to the recommendation. A phrase
 * gets a chance and a place in the listing, these add up to reach and winnable sums, and two such
 * sums are compared into a verdict. The evaluation applies this to each variant against the
 * present listing, then marks repeats, similar texts and the state of fixes, and recommends one
 * variant. The later tests start from sevenPhraseDraft and change a few fields, so their expected
 * values depend on its volumes, ranks and difficulties. The last test runs a chain of edits with
 * and without a memo and demands equal results.
 */
#include "app/keywords/drafts/draft_evaluation.h"
#include "app/keywords/drafts/phrase_coverage.h"

#include "app/sources/markets/listing_locales.h"

#include "tests/app/keywords/drafts/draft_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace quorvel {
namespace {

// With these bars the chance falls in a straight line from 1 at difficulty 20 to 0 at difficulty
// 60, so 40 gives (60 - 40) / (60 - 20) = 0.5. The expected numbers throughout the tests are
// derived from these values; changing one here shifts them.
VerdictRules draftRules()
{
    VerdictRules rules;
    rules.topRank = 10;
    rules.hardDifficulty = 60;
    rules.calibration.nearDifficulty = 20;
    rules.calibration.reachNear = 1.0;
    rules.calibration.reachFar = 0.25;
    return rules;
}

// The default market and the app id match those of sevenPhraseDraft, and the keywords, the third
// field, stay empty unless a test needs them.
StoreListing listingOf(const QString &name, const QString &subtitle, const QString &keywords = {},
                       const QString &market = QStringLiteral("us"))
{
    StoreListing listing;
    listing.appId = QStringLiteral("app-1");
    listing.marketCode = market;
    listing.name = name;
    listing.subtitle = subtitle;
    listing.keywords = keywords;
    return listing;
}

TEST(PhraseCoverage, ChanceCases)
{
    struct Case
    {
        const char *name;
        std::optional<int> difficulty, rank;
        // When present and above 0 the ratio decides in place of the difficulty: 95 alone would
        // give 0. On the log scale between 0.25 and 1.0, a ratio of 0.5 lies at log(0.5 / 0.25) /
        // log(1.0 / 0.25) = 0.5.
        std::optional<double> sizeRatio;
        // Varied per case to reach the bars that do not rise. With near and hard both at 60 the
        // slope would divide by zero, so the chance becomes a step: 1 up to the hard bar, 0 above
        // it. With near at 70, a difficulty of 61 still gives 0.
        int nearDifficulty;
        double want;
    };
    const std::vector<Case> cases{
        {"ranked in the top", 95, 3, std::nullopt, 20, 1.0},
        {"difficulty halfway", 40, std::nullopt, std::nullopt, 20, 0.5},
        {"difficulty unknown counts as 50", std::nullopt, std::nullopt, std::nullopt, 20, 0.25},
        {"harder than hard", 70, std::nullopt, std::nullopt, 20, 0.0},
        {"ranked 11 is not the top", 70, 11, std::nullopt, 20, 0.0},
        {"bars that do not rise: up to hard", 60, std::nullopt, std::nullopt, 60, 1.0},
        {"bars that do not rise: above hard", 61, std::nullopt, std::nullopt, 70, 0.0},
        {"size ratio at the near ratio", 95, std::nullopt, 1.0, 20, 1.0},
        {"size ratio halfway on the log scale", 95, std::nullopt, 0.5, 20, 0.5},
        {"a size ratio of 0 is ignored", 40, std::nullopt, 0.0, 20, 0.5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VerdictRules rules = draftRules();
        rules.calibration.nearDifficulty = c.nearDifficulty;
        EXPECT_NEAR(phraseChance(c.difficulty, c.rank, c.sizeRatio, rules), c.want, 1e-9);
    }
}

TEST(PhraseCoverage, PlacesSumsAndComparisons)
{
    const VerdictRules rules = draftRules();
    // One cache serves every call in this test, and the same phrase is asked of different listings
    // and with the third field on and off. An answer kept from one call must not leak into
    // another.
    PhraseMatchCache cache;
    // The phrase stands in both the name and the subtitle; the name is the place reported.
    const StoreListing both = listingOf(QStringLiteral("Habit Tracker"), QStringLiteral("Habit tracker daily"));
    EXPECT_EQ(phrasePlaceIn(both, QStringLiteral("habit tracker"), cache, true), PhrasePlace::name);
    // Neither line holds the whole phrase, but together they hold its words, which is a place of
    // its own.
    const StoreListing split = listingOf(QStringLiteral("Habit Garden"), QStringLiteral("Tracker"));
    EXPECT_EQ(phrasePlaceIn(split, QStringLiteral("habit tracker"), cache, true), PhrasePlace::lines);
    const StoreListing field =
        listingOf(QStringLiteral("Garden"), QStringLiteral("Grow"), QStringLiteral("mood,diary"));
    EXPECT_EQ(phrasePlaceIn(field, QStringLiteral("mood diary"), cache, true), PhrasePlace::field);
    // With the last argument false the third field is not looked at, so the phrase that was found
    // there a moment ago has no place.
    EXPECT_EQ(phrasePlaceIn(field, QStringLiteral("mood diary"), cache, false), std::nullopt);

    // Volume 1,000 in the subtitle with chance 0.5: 800 reach, 400 winnable.
    const std::vector<PhrasePlanRow> one{test::planPhrase(QStringLiteral("mood diary"), 1000, 40)};
    const ListingCoverage subtitle = measureListingCoverage(
        listingOf(QStringLiteral("Garden"), QStringLiteral("Mood diary")), one, cache, rules, true);
    EXPECT_DOUBLE_EQ(subtitle.reach, 800);
    EXPECT_DOUBLE_EQ(subtitle.winnable, 400);
    EXPECT_EQ(subtitle.meanDifficulty, 40);

    // A listing compared with itself must equal a default comparison: no gain, nothing lost and
    // nothing weakened.
    const CoverageComparison self = compareCoverage(one, subtitle, subtitle, 10);
    EXPECT_EQ(self, CoverageComparison{});

    // A top-ranked phrase moved from the name to the subtitle is weakened: worse even with a gain.
    const std::vector<PhrasePlanRow> ranked{test::planPhrase(QStringLiteral("mood"), 100, 40, 2),
                                            test::planPhrase(QStringLiteral("diary"), 1000, 40)};
    const ListingCoverage base = measureListingCoverage(listingOf(QStringLiteral("Mood"), QStringLiteral("Garden")),
                                                        ranked, cache, rules, false);
    // The base wins 100 from "mood", whose rank 2 gives chance 1. Here "diary" in the name adds
    // 1,000 x 0.5 = 500 and "mood" in the subtitle keeps 100 x 0.8 = 80, so the sum rises to 580
    // although the ranked phrase has moved to a weaker place.
    const ListingCoverage moved =
        measureListingCoverage(listingOf(QStringLiteral("Diary"), QStringLiteral("Mood")), ranked, cache, rules, false);
    const CoverageComparison weakened = compareCoverage(ranked, base, moved, 10);
    EXPECT_EQ(weakened.weakened, QStringList{QStringLiteral("mood")});
    EXPECT_GT(weakened.winnableGain, 0);
    EXPECT_EQ(weakened.verdict, CoverageVerdict::worse);
    const std::vector<PhraseMove> moves = phraseMoves(ranked, base, moved);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].phrase, QStringLiteral("diary")); // the larger volume first
    EXPECT_EQ(moves[0].before, std::nullopt);
    EXPECT_EQ(moves[1].after, PhrasePlace::subtitle);

    // A phrase ranked 11 that is dropped is not lost; only the sums show it.
    const std::vector<PhrasePlanRow> eleventh{test::planPhrase(QStringLiteral("mood"), 100, 40, 11)};
    const ListingCoverage had =
        measureListingCoverage(listingOf(QStringLiteral("Mood"), QString()), eleventh, cache, rules, false);
    const ListingCoverage none =
        measureListingCoverage(listingOf(QStringLiteral("Other"), QString()), eleventh, cache, rules, false);
    const CoverageComparison dropped = compareCoverage(eleventh, had, none, 10);
    EXPECT_TRUE(dropped.lost.isEmpty());
    // The winnable sum falls from 100 x 0.5 = 50 to 0, which is enough for the verdict although no
    // phrase counts as lost.
    EXPECT_EQ(dropped.verdict, CoverageVerdict::worse);

    // Both sums have a winnable of 0 and there are no phrases to lose, so only the reach can break
    // the tie.
    ListingCoverage equalWinnable;
    equalWinnable.reach = 10;
    ListingCoverage higherReach = equalWinnable;
    higherReach.reach = 20;
    EXPECT_EQ(compareCoverage({}, equalWinnable, higherReach, 10).verdict, CoverageVerdict::better);
    EXPECT_EQ(compareCoverage({}, higherReach, equalWinnable, 10).verdict, CoverageVerdict::worse);
}

// Seven phrases of which the variants hold only "alpha" and "beta".
ListingDraft sevenPhraseDraft()
{
    ListingDraft d;
    d.appId = QStringLiteral("app-1");
    d.marketCode = QStringLiteral("us");
    // The winnable value in a name is volume times chance. Ranks 3 and 5 give "alpha" and "beta"
    // chance 1, so they count in full. Difficulty 30 gives 0.75, so "iota" is worth 1,500, "gamma"
    // 525 and "eta" 225, while "theta" at difficulty 95 is worth nothing despite its volume. The
    // tests address entries by index: 1 is "beta", 2 is "gamma".
    d.evidence = {
        test::planPhrase(QStringLiteral("alpha"), 1000, 40, 3), test::planPhrase(QStringLiteral("beta"), 99, 40, 5),
        test::planPhrase(QStringLiteral("gamma"), 700, 30),     test::planPhrase(QStringLiteral("delta"), 600, 30),
        test::planPhrase(QStringLiteral("epsilon"), 500, 30),   test::planPhrase(QStringLiteral("zeta"), 400, 30),
        test::planPhrase(QStringLiteral("eta"), 300, 30),       test::planPhrase(QStringLiteral("theta"), 900, 95),
        test::planPhrase(QStringLiteral("iota"), 2000, 30)};
    // The trailing space in the name of "again" is deliberate: it has to count as a repeat of
    // "rename". The order matters too, since a repeat points back to the earlier variant and tests
    // change variants by index.
    d.variants = {
        test::variantOf(QStringLiteral("keep"), EDraftGoal::brand, QStringLiteral("Alpha"), QStringLiteral("Tools")),
        test::variantOf(QStringLiteral("rename"), EDraftGoal::reach, QStringLiteral("Alpha Beta"),
                        QStringLiteral("Tools")),
        test::variantOf(QStringLiteral("again"), EDraftGoal::top, QStringLiteral("Alpha Beta "),
                        QStringLiteral("Tools"))};
    d.dropped = {
        test::variantOf(QStringLiteral("off"), EDraftGoal::free, QStringLiteral("Iota"), QStringLiteral("Tools"))};
    // The pick names the repeat, so a recommendation that follows it has to pass on to "rename".
    d.aiPick = QStringLiteral("again");
    return d;
}

// A variant with a new name must win at least the margin over the baseline. "Alpha" alone wins
// 1,000, so with a margin of 0.10 the bar is 1,100. "Alpha Beta" wins 1,000 plus the volume of
// "beta", so 99 falls one short and 100 meets the bar exactly.
TEST(DraftEvaluation, ARenameMustWinItsMarginAndStrongMissingHoldsFive)
{
    struct Case
    {
        const char *name;
        int betaVolume;
        std::optional<QString> recommended;
        bool enough;
    };
    const std::vector<Case> cases{
        {"1,099 against 1,000 is not enough", 99, QStringLiteral("keep"), false},
        {"1,100 against 1,000 is enough", 100, QStringLiteral("rename"), true},
    };
    const StoreListing listing = listingOf(QStringLiteral("Alpha"), QStringLiteral("Tools"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ListingDraft draft = sevenPhraseDraft();
        // Entry 1 is "beta", the only phrase that "rename" gains over the present name.
        draft.evidence[1].volume = c.betaVolume;
        // More reach but no more winnable: the name-keeping variant is better without
        // raising the baseline of 1,000.
        draft.variants[0].subtitle = QStringLiteral("Tools Theta");
        const DraftEvaluation e = evaluateDraft(QStringLiteral("Alpha"), listing, false, draft, draftRules(), 0.10);
        const VariantAssessment &rename = e.variants.at(QStringLiteral("rename"));
        ASSERT_TRUE(rename.renameGain.has_value());
        EXPECT_EQ(rename.renameGain->enough, c.enough);
        EXPECT_EQ(e.recommendedId, c.recommended);
        EXPECT_EQ(e.variants.at(QStringLiteral("again")).duplicateOf, QStringLiteral("rename"));
        // This variant keeps the app's name, so there is no rename to measure.
        EXPECT_FALSE(e.variants.at(QStringLiteral("keep")).renameGain.has_value());
        // Six phrases of strength held by no variant (iota only by a dropped one), the
        // five strongest kept; theta has chance 0.
        EXPECT_EQ(e.strongMissing,
                  (QStringList{QStringLiteral("iota"), QStringLiteral("gamma"), QStringLiteral("delta"),
                               QStringLiteral("epsilon"), QStringLiteral("zeta")}));
        EXPECT_TRUE(e.dropped.count(QStringLiteral("off")));
        EXPECT_FALSE(e.thirdFieldCounts);
    }
}

// An idea has no listing to compare with, so no variant can be better or worse than today's texts
// and the AI pick alone decides the recommendation.
TEST(DraftEvaluation, AnIdeaHasNoComparisonAndTakesTheAiPickOrWhatItRepeats)
{
    ListingDraft draft = sevenPhraseDraft();
    const DraftEvaluation e = evaluateDraft(QStringLiteral("My idea"), std::nullopt, true, draft, draftRules(), 0.10);
    EXPECT_FALSE(e.listingCoverage.has_value());
    EXPECT_TRUE(e.thirdFieldCounts);
    for (const auto &[id, a] : e.variants) {
        EXPECT_FALSE(a.comparison.has_value()) << id.toStdString();
        EXPECT_FALSE(a.sameAsListing);
        EXPECT_FALSE(a.renameGain.has_value());
    }
    // aiPick "again" repeats "rename", which goes forward in its place.
    EXPECT_EQ(e.recommendedId, QStringLiteral("rename"));
    // Without a pick there is nothing left to choose by, so the result is no recommendation rather
    // than the first variant.
    draft.aiPick.reset();
    EXPECT_EQ(evaluateDraft(QStringLiteral("My idea"), std::nullopt, true, draft, draftRules(), 0.10).recommendedId,
              std::nullopt);
}

TEST(DraftEvaluation, ANeverReadListingIsTheAppsNameWithoutThirdField)
{
    TrackedApp app;
    app.id = QStringLiteral("app-1");
    app.name = QStringLiteral("Alpha");
    ListingDraft draft = sevenPhraseDraft();
    // The variant does hold "gamma" in its third field. Its absence from the places below
    // therefore shows that the field was left out of the count, not that the phrase was missing.
    draft.variants[0].keywords = QStringLiteral("gamma");
    const DraftEvaluation e = evaluateDraftForApp(draft, app, std::nullopt, draftRules(), 0.10);
    ASSERT_TRUE(e.listingCoverage.has_value());
    EXPECT_FALSE(e.thirdFieldCounts);
    // The app has no stored listing here, so "alpha" can only have been found in the app's name,
    // which stands in for it.
    EXPECT_EQ(e.listingCoverage->places.value(QStringLiteral("alpha")), PhrasePlace::name);
    EXPECT_FALSE(e.variants.at(QStringLiteral("keep")).coverage.places.contains(QStringLiteral("gamma")));
}

TEST(DraftEvaluation, SamenessSimilarityAndOwnVariants)
{
    const StoreListing listing = listingOf(QStringLiteral("Alpha"), QStringLiteral("Tools"), QStringLiteral("b,a"));
    ListingDraft draft = sevenPhraseDraft();
    // Keywords are compared without regard to order or case: "A,b" equals the listing's "b,a". The
    // variant with the goal own has the same texts, yet it is marked neither as the listing nor as
    // a repeat, only as similar.
    draft.variants = {
        test::variantOf(QStringLiteral("same"), EDraftGoal::reach, QStringLiteral("Alpha"), QStringLiteral("Tools"),
                        QStringLiteral("A,b")),
        test::variantOf(QStringLiteral("own"), EDraftGoal::own, QStringLiteral("Alpha"), QStringLiteral("Tools"),
                        QStringLiteral("a,b")),
        test::variantOf(QStringLiteral("eight"), EDraftGoal::top,
                        QStringLiteral("one two three four five six seven eight"), QStringLiteral("nine")),
        test::variantOf(QStringLiteral("similar"), EDraftGoal::free,
                        QStringLiteral("one two three four five six seven eight"), QStringLiteral("ten")),
        test::variantOf(QStringLiteral("seven"), EDraftGoal::brand, QStringLiteral("one two three four five six seven"),
                        QStringLiteral("twelve eleven")),
    };
    const DraftEvaluation e = evaluateDraft(QStringLiteral("Alpha"), listing, false, draft, draftRules(), 0.10);
    EXPECT_TRUE(e.variants.at(QStringLiteral("same")).sameAsListing);
    EXPECT_FALSE(e.variants.at(QStringLiteral("own")).sameAsListing);
    EXPECT_FALSE(e.variants.at(QStringLiteral("own")).duplicateOf.has_value());
    EXPECT_EQ(e.variants.at(QStringLiteral("own")).similarTo, QStringLiteral("same"));
    // 8 shared of 10 words is similar; 7 of 11 is not.
    EXPECT_EQ(e.variants.at(QStringLiteral("similar")).similarTo, QStringLiteral("eight"));
    // The share is taken over the distinct words of both variants. The two with eight common words
    // have 9 + 9 - 8 = 10 in all, a share of 0.8. This one has 9 + 9 - 7 = 11 against either of
    // them, about 0.64, which is below the bar.
    EXPECT_FALSE(e.variants.at(QStringLiteral("seven")).similarTo.has_value());
}

TEST(DraftEvaluation, FixStates)
{
    ListingDraft draft = sevenPhraseDraft();
    // A reference into the vector: it stays valid because no variant is added or removed in this
    // test, and its id is used for lookups further down.
    DraftVariant &v = draft.variants[0];
    v.name = QStringLiteral("Alpha");
    // A fix that is not applied is open only while its old text is still what the variant holds;
    // "Other" is not, so the second is stale. The third matches but its 31 letters break the name
    // limit. For an applied fix the new text is compared instead: "Alpha" is still there, "Edited
    // since" is not.
    v.fixes = {
        DraftChange{EListingField::subtitle, QStringLiteral("Tools"), QStringLiteral("Tools Gamma"), {}, false},
        DraftChange{EListingField::subtitle, QStringLiteral("Other"), QStringLiteral("x"), {}, false},
        DraftChange{EListingField::name, QStringLiteral("Alpha"), QString(31, QLatin1Char('a')), {}, false},
        DraftChange{EListingField::name, QStringLiteral("Old"), QStringLiteral("Alpha"), {}, true},
        DraftChange{EListingField::name, QStringLiteral("Old"), QStringLiteral("Edited since"), {}, true},
    };
    const DraftEvaluation e =
        evaluateDraft(QStringLiteral("Alpha"), listingOf(QStringLiteral("Alpha"), QStringLiteral("Tools")), false,
                      draft, draftRules(), 0.10);
    const auto &fixes = e.variants.at(v.id).fixes;
    ASSERT_EQ(fixes.size(), 5u);
    EXPECT_EQ(fixes[0].state, EFixState::open);
    ASSERT_TRUE(fixes[0].comparison.has_value());
    // "Tools Gamma" brings "gamma" into the subtitle, worth 700 x 0.8 x 0.75 = 420.
    EXPECT_GT(fixes[0].comparison->winnableGain, 0);
    EXPECT_EQ(fixes[1].state, EFixState::stale);
    EXPECT_EQ(fixes[2].state, EFixState::refused);
    ASSERT_FALSE(fixes[2].violations.isEmpty());
    EXPECT_EQ(fixes[2].violations.first().kind, EListingIssueKind::overLimit);
    EXPECT_EQ(fixes[3].state, EFixState::applied);
    EXPECT_EQ(fixes[4].state, EFixState::stale);

    // A violation of a kind the variant already has does not refuse the fix.
    draft.variants[0].name = QString(32, QLatin1Char('b'));
    // The name is already over the limit at 32 letters, so a fix to 33 brings no new kind of
    // violation and stays open.
    draft.variants[0].fixes = {
        DraftChange{EListingField::name, QString(32, QLatin1Char('b')), QString(33, QLatin1Char('c')), {}, false}};
    const DraftEvaluation over = evaluateDraft(QStringLiteral("Alpha"), std::nullopt, false, draft, draftRules(), 0.10);
    EXPECT_EQ(over.variants.at(v.id).fixes[0].state, EFixState::open);
}

TEST(DraftEvaluation, AMemoCarriedFromRunToRunGivesWhatAFreshRunGives)
{
    // The defaults are the starting point of the chain. Each field is an input that can change the
    // result, so a new input of evaluateDraft belongs here together with a step that changes it.
    struct Inputs
    {
        QString shownName = QStringLiteral("Alpha");
        std::optional<StoreListing> listing = listingOf(QStringLiteral("Alpha"), QStringLiteral("Tools"));
        bool isIdea = false;
        ListingDraft draft = sevenPhraseDraft();
        VerdictRules rules = draftRules();
        double margin = 0.10;
    };
    // A step may alter the assessment of a variant it does not touch. Once the second variant is
    // renamed to "Alpha Delta", for instance, the third no longer repeats it, so a memo that
    // looked only at a variant's own texts would give a stale answer.
    struct Step
    {
        const char *name;
        std::function<void(Inputs &)> change;
        // Whether the fresh result must differ from that of the step before. Without this check a
        // step that changed nothing would pass even with a stale memo.
        bool changesResult;
    };
    // Each step changes the inputs left by the one before; a memo that took a stale
    // assessment would differ from the fresh run.
    const std::vector<Step> steps{
        {"the first run", [](Inputs &) {}, true},
        {"the same inputs again", [](Inputs &) {}, false},
        {"the rename margin", [](Inputs &in) { in.margin = 5.0; }, true},
        {"one variant's name typed", [](Inputs &in) { in.draft.variants[0].name = QStringLiteral("Alpha Gamma"); },
         true},
        {"an edit that ends a repeat of an earlier variant",
         [](Inputs &in) { in.draft.variants[1].name = QStringLiteral("Alpha Delta"); }, true},
        {"an edit over the name limit", [](Inputs &in) { in.draft.variants[2].name = QString(31, QLatin1Char('a')); },
         true},
        {"the listing now", [](Inputs &in) { in.listing->subtitle = QStringLiteral("Gamma Tools"); }, true},
        {"the third field of the listing", [](Inputs &in) { in.listing->keywords = QStringLiteral("iota"); }, true},
        {"the rules", [](Inputs &in) { in.rules.hardDifficulty = 35; }, true},
        {"the measured phrases", [](Inputs &in) { in.draft.evidence[2].volume = 5000; }, true},
        {"the brand words",
         [](Inputs &in) {
             // By now the third variant's name is 31 times the letter a, the only one of the three
             // without the brand word.
             in.draft.lists = DraftBrandWords{{QStringLiteral("alpha")}, {}, {}};
         },
         true},
        // The guarded name: a variant without the brand word loses it only while the shown name has it.
        {"the shown name", [](Inputs &in) { in.shownName = QStringLiteral("Omega"); }, true},
        {"a dropped variant", [](Inputs &in) { in.draft.dropped[0].subtitle = QStringLiteral("Gamma"); }, true},
        {"a variant removed", [](Inputs &in) { in.draft.variants.erase(in.draft.variants.begin()); }, true},
        {"an idea without a listing",
         [](Inputs &in) {
             in.listing.reset();
             in.isIdea = true;
         },
         true},
    };
    Inputs inputs;
    // Lives across all steps, unlike the fresh run, so whatever it kept from earlier inputs is put
    // to the test at each new one.
    DraftAssessmentMemo memo;
    std::optional<DraftEvaluation> previous;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.change(inputs);
        // Both runs get exactly the same inputs and differ only in the memo, so any difference in
        // the results comes from reuse.
        const auto run = [&](DraftAssessmentMemo *with) {
            return evaluateDraft(inputs.shownName, inputs.listing, inputs.isIdea, inputs.draft, inputs.rules,
                                 inputs.margin, with);
        };
        const DraftEvaluation fresh = run(nullptr);
        EXPECT_EQ(run(&memo), fresh);
        // The first step has nothing before it to compare with, so its flag is not checked.
        if (previous)
            EXPECT_EQ(fresh != *previous, step.changesResult);
        previous = fresh;
    }
}

} // namespace
} // namespace quorvel
