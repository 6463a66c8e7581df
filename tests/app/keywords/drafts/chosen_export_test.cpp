/*
 * Checks how the chosen variants of an app's drafts turn into an export. Grouping comes first:
 * markets of one store locale share a group, and each distinct set of texts within it is an
 * option. The plan then sorts the app's markets into ready groups, unchosen ones and refused ones.
 * These steps are tested on plain values from chosenDraft, while the last test goes through a
 * draft store, where a draft has to be saved before the export is prepared.
 */
#include "app/keywords/drafts/chosen_export.h"

#include "app/keywords/drafts/draft_store.h"
#include "app/sources/markets/listing_locales.h"
#include "app/sources/markets/market_tables.h"

#include "tests/app/keywords/drafts/draft_fixtures.h"
#include "tests/app/keywords/drafts/draft_store_world.h"
#include "tests/support/await_task.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Both arguments are callables that return constants, so every plan made here is judged by the
// same rules.
DraftEvaluator fixedRules()
{
    return DraftEvaluator(
        [] {
            VerdictRules rules;
            rules.topRank = 10;
            rules.hardDifficulty = 60;
            rules.calibration.nearDifficulty = 20;
            rules.calibration.reachNear = 1.0;
            rules.calibration.reachFar = 0.25;
            return rules;
        },
        [] { return 10; });
}

// The variant's id is built from the market and chosen points at it, so the draft counts as
// decided. Drafts for two markets have different ids even when their texts are equal, so grouping
// them into one option has to rest on the texts.
ListingDraft chosenDraft(const QString &market, const QString &name, const QStringList &phrases = {})
{
    ListingDraft d;
    d.appId = QStringLiteral("app-1");
    d.marketCode = market;
    d.evidence = {test::planPhrase(QStringLiteral("habit"), 100, 30)};
    DraftVariant v = test::variantOf(QStringLiteral("v-") + market, EDraftGoal::reach, name, QStringLiteral("Daily"));
    v.descriptionPhrases = phrases;
    d.variants = {v};
    d.chosen = v.id;
    return d;
}

// Two App Store markets whose store locale is the same.
std::pair<QString, QString> twoMarketsOfOneLocale()
{
    const std::vector<Market> markets = marketsOfStore(EStore::appStore);
    for (size_t i = 0; i < markets.size(); ++i) {
        for (size_t j = i + 1; j < markets.size(); ++j) {
            // Two markets without a locale would also compare equal, so the first check keeps such
            // a pair from being returned.
            if (listingLocaleOf(markets[i]) && listingLocaleOf(markets[i]) == listingLocaleOf(markets[j]))
                return {markets[i].code, markets[j].code};
        }
    }
    // An empty pair means that no two markets share a locale; the caller asserts on it before
    // using the codes.
    return {};
}

TEST(ChosenVariantGroups, GroupsByStoreLocalization)
{
    setMarketLanguageLookup({}); // listing keys of their own, "market:" and the code
    const auto [a, b] = twoMarketsOfOneLocale();
    ASSERT_FALSE(a.isEmpty());
    ListingDraft noChoice = chosenDraft(QStringLiteral("us"), QStringLiteral("X"));
    // The draft's only variant has the id "v-us", so this choice points at nothing.
    noChoice.chosen = QStringLiteral("gone");
    struct Case
    {
        const char *name;
        std::vector<ListingDraft> drafts;
        size_t groups;
        // One inner list per option, in order: {{a}, {b}} is two options, {{a, b}} is one option
        // that serves both markets.
        std::vector<QStringList> optionMarkets; // of the first group
    };
    const std::vector<Case> cases{
        {"different texts for one locale: a conflict",
         {chosenDraft(a, QStringLiteral("One")), chosenDraft(b, QStringLiteral("Two"))},
         1,
         {{a}, {b}}},
        {"the same texts: one option that grows",
         {chosenDraft(a, QStringLiteral("One")), chosenDraft(b, QStringLiteral("One"))},
         1,
         {{a, b}}},
        {"phrases in another order are another option",
         {chosenDraft(a, QStringLiteral("One"), {QStringLiteral("p"), QStringLiteral("q")}),
          chosenDraft(b, QStringLiteral("One"), {QStringLiteral("q"), QStringLiteral("p")})},
         1,
         {{a}, {b}}},
        {"a draft without a chosen variant is left out", {noChoice}, 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ChosenVariantGroups grouped = groupChosenVariants(c.drafts, {});
        // An assertion, not an expectation, because groups[0] is read below.
        ASSERT_EQ(grouped.groups.size(), c.groups);
        EXPECT_TRUE(grouped.unplaced.isEmpty());
        if (c.groups == 0)
            continue;
        std::vector<QStringList> markets;
        for (const auto &option : grouped.groups[0].options)
            markets.push_back(option.markets);
        EXPECT_EQ(markets, c.optionMarkets);
    }
    // With the app's markets the first option lists every market of its locale.
    const ChosenVariantGroups all =
        groupChosenVariants({chosenDraft(a, QStringLiteral("One"))}, {QStringLiteral("us"), a, b});
    // Only the first market has a draft; the second is listed because it is among the app's
    // markets and shares the locale.
    EXPECT_EQ(all.groups[0].options[0].markets, (QStringList{a, b}));
    // An unknown market has no localization.
    EXPECT_EQ(groupChosenVariants({chosenDraft(QStringLiteral("zz-none"), QStringLiteral("One"))}, {}).unplaced,
              QStringList{QStringLiteral("zz-none")});
}

TEST(ChosenExportPlan, ReadyUnchosenAndRefusedLanguages)
{
    // The grouping test sets an empty lookup, so this one installs its own instead of relying on
    // what ran before.
    installMarketLanguageLookup();
    TrackedApp app;
    app.id = QStringLiteral("app-1");
    app.name = QStringLiteral("Habit Garden");
    app.markets = {QStringLiteral("us"), QStringLiteral("de")};

    const ChosenExportPlan onlyUs =
        planChosenExport(app, {chosenDraft(QStringLiteral("us"), QStringLiteral("Habit"))}, {}, fixedRules());
    EXPECT_EQ(onlyUs.unchosen, QStringList{QStringLiteral("de")});
    ASSERT_EQ(onlyUs.groups.size(), 1u);
    EXPECT_EQ(onlyUs.groups[0].options[0].markets, QStringList{QStringLiteral("us")});
    EXPECT_TRUE(onlyUs.refused.empty());

    ListingDraft gone = chosenDraft(QStringLiteral("de"), QStringLiteral("Habit"));
    gone.chosen = QStringLiteral("removed meanwhile");
    const ChosenExportPlan goneChoice = planChosenExport(app, {gone}, {}, fixedRules());
    // The two markets get here by different routes: "us" has no draft at all, "de" has one whose
    // chosen id matches no variant. The result follows the order of the app's markets.
    EXPECT_EQ(goneChoice.unchosen, (QStringList{QStringLiteral("us"), QStringLiteral("de")}));

    const ChosenExportPlan tooLong =
        planChosenExport(app, {chosenDraft(QStringLiteral("us"), QString(40, QLatin1Char('n')))}, {}, fixedRules());
    ASSERT_EQ(tooLong.refused.size(), 1u);
    EXPECT_EQ(tooLong.refused[0].first.first().kind, EListingIssueKind::overLimit);
    // Each refused entry pairs the issues with the markets they hold back, and the 40-letter name
    // forms no ready group.
    EXPECT_EQ(tooLong.refused[0].second, QStringList{QStringLiteral("us")});
    EXPECT_TRUE(tooLong.groups.empty());
}

TEST(ChosenExportPlan, APreparationOverAStoredRowThatDoesNotReadFails)
{
    test::DraftStoreWorld world;
    TrackedApp app;
    app.id = QStringLiteral("app-1");
    app.markets = {QStringLiteral("us")};
    const ListingDraft draft = chosenDraft(QStringLiteral("us"), QStringLiteral("Habit"));
    test::awaitTask(world.drafts.saveDraft(draft));
    const ChosenExportPlan plan = test::awaitTask(prepareChosenExport(world.drafts, world.listings, fixedRules(), app));
    EXPECT_EQ(plan.groups.size(), 1u);
    // The row's text is an unfinished JSON object, and its market "zz" is not one of the app's.
    // Preparing still has to throw: a row that cannot be read must not pass silently as a market
    // without a choice.
    world.putRawRow(DBProposalItem{app.id, QStringLiteral("market:zz"), QStringLiteral("zz"), QStringLiteral("{"),
                                   draft.createdAt});
    EXPECT_THROW(test::awaitTask(prepareChosenExport(world.drafts, world.listings, fixedRules(), app)), std::exception);
}

} // namespace
} // namespace quorvel
