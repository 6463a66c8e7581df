// The fixed English pieces of the draft prompts: listings, phrases, places and findings.
#include "app/keywords/drafts/draft_prompt_lines.h"
#include "tests/app/keywords/drafts/draft_fixtures.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Fixed thresholds behind the expected chances of the measured phrases below; changing one of them
// changes those percentages.
VerdictRules promptRules()
{
    VerdictRules rules;
    rules.topRank = 10;
    rules.hardDifficulty = 60;
    rules.calibration.nearDifficulty = 20;
    rules.calibration.reachNear = 1.0;
    rules.calibration.reachFar = 0.25;
    return rules;
}

// An empty keyword field or description stands for one that is not known, and the details test
// relies on that for its "not known" wordings. The store follows from the market code: "gp-us" is
// Google Play, "rs-ru" RuStore and "us" the App Store.
StoreListing listingIn(const QString &market, const QString &name, const QString &subtitle,
                       const QString &keywords = {}, const QString &description = {})
{
    StoreListing listing;
    listing.appId = QStringLiteral("app-1");
    listing.marketCode = market;
    listing.name = name;
    listing.subtitle = subtitle;
    listing.keywords = keywords;
    listing.description = description;
    return listing;
}

// Fills what most sentences need. The phrase of a split and the number of free characters have no
// parameter here, so callers set text and count on the result.
ListingFinding findingOf(EListingIssueKind kind, std::optional<EListingField> field, int length = 0, int limit = 0,
                         QStringList words = {})
{
    ListingFinding finding;
    finding.kind = kind;
    finding.severity = EListingSeverity::violation;
    finding.field = field;
    finding.length = length;
    finding.limit = limit;
    finding.words = std::move(words);
    return finding;
}

TEST(DraftPromptLines, PlacesByStore)
{
    struct Case
    {
        // None means that the listing does not hold the phrase at all.
        std::optional<PhrasePlace> place;
        EStore store;
        QString text;
    };
    const std::vector<Case> cases{
        {std::nullopt, EStore::appStore, "not held"},
        {PhrasePlace::name, EStore::googlePlay, "whole in the title"},
        {PhrasePlace::name, EStore::ruStore, "whole in the name"},
        {PhrasePlace::subtitle, EStore::appStore, "whole in the subtitle"},
        {PhrasePlace::subtitle, EStore::ruStore, "whole in the short description"},
        {PhrasePlace::lines, EStore::googlePlay, "its words apart in the title and the short description"},
        {PhrasePlace::field, EStore::appStore, "through the keyword field"},
        {PhrasePlace::field, EStore::googlePlay, "through the full description"},
    };
    // The expected text is added to the message so that a failing row can be found in the table.
    for (const Case &c : cases)
        EXPECT_EQ(placementText(c.place, c.store), c.text) << c.text.toStdString();
}

TEST(DraftPromptLines, FindingSentences)
{
    struct Case
    {
        ListingFinding finding;
        EStore store;
        QString text;
    };
    // No field is given, because the sentence is about two of them; it takes the phrase from text
    // and not from words.
    ListingFinding split = findingOf(EListingIssueKind::splitPhrase, std::nullopt);
    split.text = QStringLiteral("habit tracker");
    // Here the number comes from count, while the over-limit sentences use length and limit, as in
    // 91 of 80.
    ListingFinding room = findingOf(EListingIssueKind::roomLeft, EListingField::keywords);
    room.count = 14;
    const std::vector<Case> cases{
        {findingOf(EListingIssueKind::overLimit, EListingField::subtitle, 91, 80), EStore::googlePlay,
         "the short description is 91 characters, the limit is 80"},
        {findingOf(EListingIssueKind::overLimit, EListingField::name, 53, 50), EStore::ruStore,
         "the name is 53 characters, the limit is 50"},
        {findingOf(EListingIssueKind::claim, std::nullopt, 0, 0, {"best", "#1"}), EStore::appStore,
         "the listing claims a rank or being the best: \"best\", \"#1\""},
        {findingOf(EListingIssueKind::free, EListingField::keywords, 0, 0, {"free"}), EStore::appStore,
         "the keyword field says \"free\": \"free\""},
        {findingOf(EListingIssueKind::emoji, EListingField::description), EStore::googlePlay,
         "the full description has emoji"},
        {findingOf(EListingIssueKind::brandLost, EListingField::name, 0, 0, {"garden"}), EStore::appStore,
         "the name lost the words of the app's own brand: \"garden\""},
        {split, EStore::appStore, "\"habit tracker\" is split between the name and the subtitle"},
        {room, EStore::appStore, "the keyword field has 14 characters free"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(findingSentence(c.finding, c.store), c.text) << c.text.toStdString();
}

TEST(DraftPromptLines, MeasuredPhraseLines)
{
    struct Case
    {
        PhrasePlanRow phrase;
        QString text;
    };
    // Volume and difficulty print as "?" when none, and a missing rank as "none". The 25% equals
    // reachFar, 0.25.
    PhrasePlanRow bare = test::planPhrase(QStringLiteral("mood journal"), std::nullopt, std::nullopt);
    bare.stance = EStance::noData;
    // Difficulty 55 lies between the near 20 and the hard 60. The expected 13% agrees with (60 -
    // 55) / (60 - 20) = 0.125, rounded up.
    PhrasePlanRow eighth = test::planPhrase(QStringLiteral("habit tracker"), 62, 55, 14);
    // Difficulty equals the hard limit of 60, and the chance is 0%. The size ratio does not show
    // up in the line.
    PhrasePlanRow small = test::planPhrase(QStringLiteral("streak"), 5, 60, std::nullopt, 0.2514);
    // Rank 10 is still inside the top 10, so the chance is 100% in spite of difficulty 90.
    PhrasePlanRow top = test::planPhrase(QStringLiteral("routine"), 30, 90, 10);
    const std::vector<Case> cases{
        {bare, "- \"mood journal\": volume ?, difficulty ?, rank none, verdict noData, chance 25%"},
        {eighth, "- \"habit tracker\": volume 62, difficulty 55, rank 14, verdict push, chance 13%"},
        {small, "- \"streak\": volume 5, difficulty 60, rank none, verdict push, chance 0%"},
        {top, "- \"routine\": volume 30, difficulty 90, rank 10, verdict push, chance 100%"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(measuredPhraseLine(c.phrase, promptRules()), c.text) << c.text.toStdString();
}

TEST(DraftPromptLines, CurrentListingDetails)
{
    struct Case
    {
        StoreListing listing;
        QString text;
    };
    // Within the limit of 4000 but too long to quote: the line gives the full count, 3000/4000,
    // and shows the first 1500 characters with an ellipsis.
    const QString long3000 = QString(3000, QLatin1Char('a'));
    // Characters are counted as a reader sees them: three seedlings make 3/30, though a QString
    // holds them as six UTF-16 units. Keywords of spaces only count as not known. The limits
    // change with the store: the name may have 30 characters on the App Store and Google Play but
    // 50 on RuStore.
    const std::vector<Case> cases{
        {listingIn("us", "Habit Garden", "Daily habits", "streak,goals"),
         "name=\"Habit Garden\" (12/30), subtitle=\"Daily habits\" (12/30), keywords=\"streak,goals\" (12/100)"},
        {listingIn("us", "🌱🌱🌱", "", "   "),
         "name=\"🌱🌱🌱\" (3/30), subtitle=\"\" (0/30), the keyword field is not known: the store does not show it, "
         "and the owner has not entered it"},
        {listingIn("gp-us", "Habit Garden", "Grow a habit a day"),
         "title=\"Habit Garden\" (12/30), short description=\"Grow a habit a day\" (18/80), full description "
         "(0/4000) is not known"},
        {listingIn("rs-ru", "Сад привычек", "Трекер", {}, long3000),
         "title=\"Сад привычек\" (12/50), short description=\"Трекер\" (6/80), full description (3000/4000): \"" +
             QString(1500, QLatin1Char('a')) + "…\""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(currentListingDetails(c.listing), c.text) << c.text.left(40).toStdString();
}

TEST(DraftPromptLines, ListingLinesAndBlocks)
{
    TrackedApp app;
    app.name = QStringLiteral("Habit Garden");
    app.store = EStore::appStore;
    // Without a listing there is an empty line as a spacer and one sentence with the working name
    // of the app.
    EXPECT_EQ(currentListingLines(app, std::nullopt),
              QStringList({"",
                           "There is no listing yet: this is the first one of the app. Its working name is "
                           "\"Habit Garden\"; the name is not fixed yet."}));
    const QStringList withDescription =
        currentListingLines(app, listingIn("us", "Habit Garden", "Daily", "a,b", "  Grow\n\n habits  "));
    // The third line exists because a description was given; the size is checked first since the
    // next check reads index 2. Line breaks and runs of spaces in the description shrink to single
    // spaces.
    ASSERT_EQ(withDescription.size(), 3);
    EXPECT_EQ(withDescription[2],
              "Its description in the store — not searched, it tells what the app does: \"Grow habits\"");

    // Instructions of white space alone give no block at all, not a heading with nothing below it.
    EXPECT_TRUE(ownerInstructionsBlock(QStringLiteral(" \n\t ")).isEmpty());
    EXPECT_EQ(ownerInstructionsBlock(QStringLiteral("  calm tone ")).last(), "calm tone");
    // No word lists and empty word lists differ: none writes nothing, while empty lists write both
    // lines with "none". The category line is left out when it has no words.
    EXPECT_TRUE(brandWordLines(std::nullopt, EStore::appStore).isEmpty());
    EXPECT_EQ(brandWordLines(DraftBrandWords{}, EStore::appStore),
              QStringList({"", "Words of the app's own brand: none.",
                           "Names of other apps, companies and products — never put them into a field: none."}));
    const DraftBrandWords words{{"garden"}, {"streaks"}, {"health", "fitness"}};
    EXPECT_EQ(brandWordLines(words, EStore::appStore).last(),
              "Words of the name of the app's category, which the App Store searches by itself — they need no room "
              "in the keyword field: \"health\", \"fitness\".");
    // The same words give only three lines for Google Play, as the category line is about the App
    // Store's own search.
    EXPECT_EQ(brandWordLines(words, EStore::googlePlay).size(), 3);
}

TEST(DraftPromptLines, VariantFields)
{
    DraftVariant variant = test::variantOf("v", EDraftGoal::reach, "Habit Garden", "Daily tracker", "streak,goals");
    // Both the keywords and the phrases are filled, so the store alone decides which of them is
    // printed: keywords for the App Store, the phrases joined by commas for RuStore.
    variant.descriptionPhrases = {"habit tracker", "daily routine"};
    EXPECT_EQ(variantFieldsText(variant, EStore::appStore),
              "name=\"Habit Garden\" subtitle=\"Daily tracker\" keywords=\"streak,goals\"");
    EXPECT_EQ(variantFieldsText(variant, EStore::ruStore),
              "name=\"Habit Garden\" subtitle=\"Daily tracker\" descriptionPhrases=\"habit tracker, daily routine\"");
    EXPECT_TRUE(variantFieldRules(EStore::googlePlay, false).last().startsWith("\"descriptionPhrases\""));
    EXPECT_EQ(variantFieldRules(EStore::appStore, false).size(), 5);
}

} // namespace
} // namespace quorvel
