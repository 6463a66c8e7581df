// What the drafts page shows of a draft: which variants stand as cards, as repeat lines or
// in the "no better" block, which notes stand above them and which head controls it offers.

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/drafts/drafts_page_head.h"
#include "app/ui/drafts/drafts_page_layout.h"
#include "app/ui/drafts/variant_card_labels.h"

#include "tests/app/keywords/drafts/draft_fixtures.h"

#include <QLabel>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Writes each placed variant as "id@position", for example "worse@4", so one list comparison
// checks membership, order and position together.
QStringList idsOf(const std::vector<PlacedVariant> &placed)
{
    QStringList ids;
    for (const PlacedVariant &p : placed)
        ids << p.variant->id + QLatin1Char('@') + QString::number(p.position);
    return ids;
}

// Makes an assessment with only the parts that classifying looks at. Without a verdict the
// comparison stays unset, which is a different case from a comparison whose verdict is "same".
VariantAssessment assessed(std::optional<CoverageVerdict> verdict, bool sameAsListing = false,
                           std::optional<QString> duplicateOf = std::nullopt)
{
    VariantAssessment assessment;
    if (verdict)
        assessment.comparison = CoverageComparison{*verdict, {}, {}, 0, 0};
    assessment.sameAsListing = sameAsListing;
    assessment.duplicateOf = std::move(duplicateOf);
    return assessment;
}

// The rows become one draft, so a row's place in the table is its variant's position. Several rows
// fit more than one class, and the expected lists fix which class wins.
TEST(DraftVariantClasses, EachVariantGoesToTheFirstClassThatFits)
{
    struct Row
    {
        const char *id;
        EDraftGoal goal;
        bool edited;
        // Empty means the evaluation holds no entry for the variant, unlike an entry without a
        // comparison.
        std::optional<VariantAssessment> assessment;
    };
    // Pairs of rows with equal assessments show what else decides: "chosenWorse" and "worse"
    // differ by the choice, "beingEdited" and "duplicate" by the open edit. "own" is worse and
    // equal to the listing, yet its goal keeps it a card.
    const std::vector<Row> rows = {
        {"better", EDraftGoal::reach, false, assessed(CoverageVerdict::better)},
        {"noComparison", EDraftGoal::top, false, assessed(std::nullopt)},
        {"same", EDraftGoal::brand, false, assessed(CoverageVerdict::same)},
        {"worse", EDraftGoal::free, false, assessed(CoverageVerdict::worse)},
        {"asListing", EDraftGoal::reach, false, assessed(CoverageVerdict::same, true)},
        {"duplicate", EDraftGoal::top, false, assessed(CoverageVerdict::better, false, QStringLiteral("better"))},
        {"own", EDraftGoal::own, false, assessed(CoverageVerdict::worse, true)},
        {"edited", EDraftGoal::reach, true, assessed(CoverageVerdict::worse)},
        {"unweighed", EDraftGoal::brand, false, std::nullopt},
        {"chosenWorse", EDraftGoal::free, false, assessed(CoverageVerdict::worse)},
        {"beingEdited", EDraftGoal::top, false, assessed(CoverageVerdict::better, false, QStringLiteral("better"))},
    };
    ListingDraft draft;
    DraftEvaluation evaluation;
    for (const Row &row : rows) {
        DraftVariant variant = test::variantOf(QString::fromLatin1(row.id), row.goal, QStringLiteral("Name"), {});
        variant.edited = row.edited;
        draft.variants.push_back(variant);
        // An unweighed row gets no key at all, so the classifier has to cope with a variant
        // missing from the map.
        if (row.assessment)
            evaluation.variants[variant.id] = *row.assessment;
    }
    draft.chosen = QStringLiteral("chosenWorse");

    const DraftVariantClasses classes = classifyDraftVariants(draft, evaluation, QStringLiteral("beingEdited"));
    // Positions count through the whole draft and not within a class, so the cards jump from 2 to
    // 7 where repeats and weaker variants were taken out.
    EXPECT_EQ(idsOf(classes.shown),
              (QStringList{"better@1", "noComparison@2", "own@7", "edited@8", "unweighed@9", "chosenWorse@10",
                           "beingEdited@11"}));
    // Being a repeat comes before the verdict: "asListing" is also "same" and "duplicate" is also
    // "better", but both land here.
    EXPECT_EQ(idsOf(classes.repeats), (QStringList{"asListing@5", "duplicate@6"}));
    EXPECT_EQ(idsOf(classes.notBetter), (QStringList{"same@3", "worse@4"}));

    // Without an evaluation nothing is weighed: every variant is a card.
    EXPECT_EQ(classifyDraftVariants(draft, std::nullopt, std::nullopt).shown.size(), rows.size());
    // Positions start at 1, so the fourth row gives 4; an unknown id and no id both give no
    // position.
    EXPECT_EQ(variantPosition(draft, QStringLiteral("worse")), 4);
    EXPECT_EQ(variantPosition(draft, QStringLiteral("gone")), std::nullopt);
    EXPECT_EQ(variantPosition(draft, std::nullopt), std::nullopt);
}

struct NotesCase
{
    const char *name;
    // Applied to a fresh quiet input, so each case states only what differs from a page without
    // notes.
    std::function<void(DraftNotesInput &)> change;
    std::vector<std::pair<QString, PaletteRole>> notes; // key and colour, in order
};

// A read listing, brand lists, everything measured and a recommended variant: no note.
DraftNotesInput quietInput(const QString &market)
{
    DraftNotesInput input;
    input.draft.marketCode = market;
    input.draft.lists = DraftBrandWords{};
    input.draft.variants = {test::variantOf(QStringLiteral("v1"), EDraftGoal::reach, QStringLiteral("A"), {})};
    StoreListing listing;
    listing.marketCode = market;
    listing.readAt = QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC);
    input.listing = listing;
    DraftEvaluation evaluation;
    // Names the one variant above; clearing it while variants remain brings the "noneBetter" note.
    evaluation.recommendedId = QStringLiteral("v1");
    input.evaluation = evaluation;
    // A single market here means the listing is not shared; a second one brings the "shared" note.
    input.languageMarkets = {market};
    input.appMarkets = {market};
    return input;
}

// Runs each test once per language. The language lives in shared settings that outlast a test, so
// TearDown puts English back for the tests that follow.
class DraftPageNotes : public ::testing::TestWithParam<texts::AppLocale>
{
protected:
    void SetUp() override { QCoro::waitFor(texts::TranslationSettings::instance().setAppLanguage(GetParam())); }
    void TearDown() override
    {
        QCoro::waitFor(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::en));
    }
};

TEST_P(DraftPageNotes, StandInTheirOrderAndColour)
{
    const PaletteRole secondary = PaletteRole::textSecondary;
    const PaletteRole middle = PaletteRole::scoreMid;
    const QString gb = QStringLiteral("gb");
    const std::vector<NotesCase> cases = {
        {"nothing to say", [](DraftNotesInput &) {}, {}},
        {"the market left the language",
         [&](DraftNotesInput &in) {
             // Two markets would bring the "shared" note by themselves; here only "marketLeft" is
             // expected, so it takes that note's place.
             in.marketLeft = true;
             in.languageMarkets = {QStringLiteral("us"), gb};
         },
         {{"marketLeft", middle}}},
        {"two markets share the listing",
         [&](DraftNotesInput &in) {
             in.languageMarkets = {QStringLiteral("us"), gb};
         },
         {{"shared", secondary}}},
        {"written from an anchor and for a direction",
         [](DraftNotesInput &in) {
             in.draft.anchor = ChosenVariant{QStringLiteral("de"), EDraftGoal::top, QStringLiteral("N"), {}, {}};
             in.draft.direction = DraftDirection{QStringLiteral("Calm <b>&</b> focus"), {}, {}};
         },
         {{"anchor", secondary}, {"direction", secondary}}},
        {"a listing never read", [](DraftNotesInput &in) { in.listing->readAt.reset(); }, {{"notRead", secondary}}},
        {"no listing at all", [](DraftNotesInput &in) { in.listing.reset(); }, {{"notRead", secondary}}},
        {"an idea has no listing to read",
         [](DraftNotesInput &in) {
             // The missing listing and the missing recommendation would each bring a note for an
             // app; for an idea both stay silent.
             in.isIdea = true;
             in.listing.reset();
             in.evaluation->recommendedId.reset();
         },
         {}},
        {"unmeasured phrases",
         [](DraftNotesInput &in) {
             in.draft.unmeasured = {QStringLiteral("a"), QStringLiteral("b")};
         },
         {{"unmeasured", middle}}},
        {"the third field left out",
         [](DraftNotesInput &in) { in.evaluation->thirdFieldCounts = false; },
         {{"thirdField", middle}}},
        {"no variant beats the listing",
         [](DraftNotesInput &in) { in.evaluation->recommendedId.reset(); },
         {{"noneBetter", middle}}},
        {"no recommendation without variants",
         [](DraftNotesInput &in) {
             // Without the cleared variants this would be the "noneBetter" case: with nothing to
             // compare, no note is due.
             in.evaluation->recommendedId.reset();
             in.draft.variants.clear();
         },
         {}},
        {"no brand word lists", [](DraftNotesInput &in) { in.draft.lists.reset(); }, {{"noLists", secondary}}},
        {"all of them",
         [&](DraftNotesInput &in) {
             // Sets every condition except marketLeft, which would displace "shared". The eight
             // expected notes fix the full order, which the single cases cannot show.
             in.languageMarkets = {QStringLiteral("us"), gb};
             in.draft.anchor = ChosenVariant{QStringLiteral("de"), EDraftGoal::top, QStringLiteral("N"), {}, {}};
             in.draft.direction = DraftDirection{QStringLiteral("T"), {}, {}};
             in.listing.reset();
             in.draft.unmeasured = {QStringLiteral("a")};
             in.evaluation->thirdFieldCounts = false;
             in.evaluation->recommendedId.reset();
             in.draft.lists.reset();
         },
         {{"shared", secondary},
          {"anchor", secondary},
          {"direction", secondary},
          {"notRead", secondary},
          {"unmeasured", middle},
          {"thirdField", middle},
          {"noneBetter", middle},
          {"noLists", secondary}}},
    };
    for (const NotesCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so a change from one case cannot leak into the next.
        DraftNotesInput input = quietInput(QStringLiteral("us"));
        c.change(input);
        std::vector<std::pair<QString, PaletteRole>> shown;
        for (const DraftPageNote &note : draftPageNotes(input)) {
            shown.emplace_back(note.key, note.colour);
            EXPECT_FALSE(note.text.isEmpty()) << note.key.toStdString();
        }
        // Compares whole lists, so a missing, extra, misplaced or wrongly coloured note fails.
        EXPECT_EQ(shown, c.notes);
    }
}

TEST_P(DraftPageNotes, SayWhatTheDraftHolds)
{
    // Taken after SetUp has switched the language, so the expected texts are in the language under
    // test.
    const auto &texts = texts::currentTranslations().drafts();
    DraftNotesInput input = quietInput(QStringLiteral("us"));
    input.draft.direction = DraftDirection{QStringLiteral("Calm <b>&</b> focus"), {}, {}};
    input.draft.unmeasured = {QStringLiteral("a"), QStringLiteral("b")};
    input.draft.lists.reset();
    std::map<QString, QString> byKey;
    for (const DraftPageNote &note : draftPageNotes(input))
        byKey[note.key] = note.text;
    // The title stands as it was written, markup and all.
    EXPECT_TRUE(byKey[QStringLiteral("direction")].contains(QStringLiteral("Calm <b>&</b> focus")));
    // No reason is stored with the two phrases, so the note falls back to the text for an unknown
    // reason.
    EXPECT_EQ(byKey[QStringLiteral("unmeasured")], texts.unmeasured({.count = 2, .error = texts.unmeasuredNoReason()}));
    EXPECT_EQ(byKey[QStringLiteral("noLists")], texts.noLists());

    // The same conditions under a Google Play market code: the notes for brand lists and the third
    // field change to their Android wording, and the stored reason now appears in the unmeasured
    // note.
    input.draft.marketCode = QStringLiteral("gp-us");
    input.draft.unmeasuredWhy = QStringLiteral("the store refused");
    input.evaluation->thirdFieldCounts = false;
    // Emptied first, so a note that no longer appears cannot pass with its text from the round
    // before.
    byKey.clear();
    for (const DraftPageNote &note : draftPageNotes(input))
        byKey[note.key] = note.text;
    EXPECT_EQ(byKey[QStringLiteral("noLists")], texts.noListsAndroid());
    EXPECT_EQ(byKey[QStringLiteral("thirdField")], texts.fieldUnknownAndroid());
    EXPECT_TRUE(byKey[QStringLiteral("unmeasured")].contains(QStringLiteral("the store refused")));
}

INSTANTIATE_TEST_SUITE_P(Languages, DraftPageNotes, ::testing::Values(texts::AppLocale::en, texts::AppLocale::ru));

TEST(DraftsHeadControls, OfferWritingOnlyWithoutARunningTask)
{
    TaskRecord task;
    task.id = QStringLiteral("t1");
    struct Case
    {
        const char *name;
        bool hasDraft;
        bool severalLanguages;
        bool running;
        // Filled by position in the order given, so a reordered field in DraftsHeadControls would
        // change what the rows below mean.
        DraftsHeadControls controls; // write, more, allLanguages, taskRow
    };
    // "More" follows having a draft and "all languages" follows having several; the last row has
    // both, yet a running task leaves only its own row.
    const std::vector<Case> cases = {
        {"no draft, one language", false, false, false, {true, false, false, false}},
        {"a draft, one language", true, false, false, {true, true, false, false}},
        {"a draft, several languages", true, true, false, {true, true, true, false}},
        {"no draft, several languages", false, true, false, {true, false, true, false}},
        {"a task runs", true, true, true, {false, false, false, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DraftsPageHeadState state;
        state.hasDraft = c.hasDraft;
        state.severalLanguages = c.severalLanguages;
        if (c.running)
            state.task = task;
        EXPECT_EQ(draftsHeadControls(state), c.controls);
    }
}

// The head's line holds a colour flag, decoded each time the text is shaped: a page made
// again measures the same line at the same width without laying it out.
TEST(DraftsPageHead, MeasuresItsLineOncePerTextAndWidth)
{
    DraftsPageHeadState state;
    state.line = QStringLiteral("English \u00B7 \U0001F1FA\U0001F1F8 United States \u00B7 today, 10:00");
    DraftsPageHead first({});
    first.setState(state);
    const QSize hint = first.line()->sizeHint();
    const int narrow = first.line()->heightForWidth(120);
    // Read after the first head has measured, so its own layouts are already counted and any later
    // rise comes from the second head.
    const int before = sharedLabelLayouts();

    // A separate widget with the same text: equal sizes with an unchanged count show that the
    // measurements are shared between heads and not kept in each one.
    DraftsPageHead again({});
    again.setState(state);
    EXPECT_EQ(again.line()->sizeHint(), hint);
    EXPECT_EQ(again.line()->heightForWidth(120), narrow);
    EXPECT_EQ(sharedLabelLayouts(), before);

    // Another width or text is laid out, and wraps as before.
    EXPECT_LT(again.line()->heightForWidth(1000), narrow);
    // The new width costs exactly one layout; the line needs less height at 1000 than at 120,
    // where it wraps more.
    EXPECT_EQ(sharedLabelLayouts(), before + 1);
    // A longer text cannot use the stored measurements, so its size hint adds the second layout.
    state.line += QStringLiteral(" \u00B7 us");
    again.setState(state);
    EXPECT_NE(again.line()->sizeHint(), hint);
    EXPECT_EQ(sharedLabelLayouts(), before + 2);
}

} // namespace
} // namespace quorvel
