// The scout's row of the services over a real database file: what it reads of a
// market and what it chooses under the current rules.

#include "app/core/db/apps_repository.h"
#include "app/keywords/numbers/number_services.h"
#include "app/keywords/prompts/keyword_scout_service.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TrackedKeyword keywordOf(const char *uid, const char *market, const char *phrase)
{
    TrackedKeyword keyword;
    keyword.uid = uid;
    keyword.appId = "app";
    keyword.marketCode = market;
    keyword.phrase = phrase;
    return keyword;
}

TEST(KeywordScoutService, ReadsTheMarketAndChoosesUnderTheRules)
{
    test::ScopedHome home;
    ServiceSeeds seeds;
    addKeywordNumberRows(seeds);
    addKeywordTableRows(seeds);
    addKeywordScoutRow(seeds);
    auto container = test::awaitTask(registerServices(seeds));
    ASSERT_NE(container, nullptr);

    TrackedApp app;
    app.id = "app";
    app.storeId = "own";
    app.name = "Acme Budget";
    app.markets = {"us", "de"};
    test::awaitTask(container->resolve<AppsRepository>().addApp(app));
    TrackedKeyword brand = keywordOf("k1", "us", "acme");
    brand.brand = true;
    TrackedKeyword hiddenBrand = keywordOf("k2", "us", "acme pro");
    hiddenBrand.brand = true;
    hiddenBrand.muted = true;
    hiddenBrand.note = "old name";
    TrackedKeyword hidden = keywordOf("k3", "us", "tax");
    hidden.muted = true;
    test::awaitTask(container->resolve<KeywordsStore>().addKeywordRows(
        {brand, hiddenBrand, hidden, keywordOf("k4", "us", "budget"), keywordOf("k5", "de", "haushalt")}));

    const auto scout = container->make<KeywordScout>();
    const ScoutMarket market = test::awaitTask(scout->readMarket(app, "us"));
    EXPECT_EQ(market.rows.size(), 4u); // the other market's keyword is not read
    EXPECT_EQ(market.trackedPhrases, (QSet<QString>{"acme", "acme pro", "tax", "budget"}));
    EXPECT_EQ(market.brandPhrases, QStringList{"acme"});
    QStringList muted = market.mutedPhrases;
    muted.sort();
    EXPECT_EQ(muted, QStringList({"acme pro (old name)", "tax"}));
    EXPECT_TRUE(market.rivalsByPhrase.empty()); // never searched

    EXPECT_EQ(scout->phrasesToMeasure({{"phrases", {"Budget", "TAX", "budget planner"}}}, market),
              QStringList{"budget planner"});

    // 50 by volume, then of the rest only those within the top bar of the rules (10).
    std::vector<PhrasePlanRow> measured;
    for (int i = 0; i < 52; ++i)
        measured.push_back({QString("p%1").arg(i), 100 - i, std::nullopt, std::nullopt, EStance::unchecked, {}});
    measured[50].rank = 11;
    measured[51].rank = 10;
    const auto shown = scout->measuredForPrompt(measured);
    ASSERT_EQ(shown.size(), 51u);
    EXPECT_EQ(shown.back().phrase, "p51");
    test::awaitTask(container->disposeAll());
}

} // namespace
} // namespace quorvel
