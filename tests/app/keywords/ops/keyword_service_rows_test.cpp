/*
 * Builds a service container from the seeded keyword rows and drives the keyword use cases through
 * it, end to end. The use cases share one KeywordsStore, so what one of them writes is what the
 * next one reads. The steps build on each other: add, star, hide, rephrase, copy, remove, and the
 * last load checks their combined result.
 */
#include "app/keywords/ops/keyword_service_rows.h"
#include "tests/app/keywords/ops/ops_fixture.h"
#include "tests/support/await_task.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

// The rows of the services hand out the keyword services over the services' own store.
TEST(KeywordServiceRows, TheUseCasesWorkOnTheServicesStore)
{
    ScopedHome home;
    ServiceSeeds seeds;
    addKeywordServiceRows(seeds);
    for (const int row : {148, 149, 151, 152, 153, 154, 155, 156, 157, 222})
        EXPECT_EQ(seeds.areaRows.count(row), 1u) << row;
    auto container = awaitTask(registerServices(seeds));
    ASSERT_NE(container, nullptr);
    KeywordsStore &store = container->resolve<KeywordsStore>();
    EXPECT_EQ(container->make<KeywordChangeStreamUseCase>()->store, &store);

    // The result counts stored keywords, phrases times markets: two phrases in one market give 2.
    EXPECT_EQ(awaitTask((*container->make<AddKeywordsUseCase>())("app", {"Budget App", "tax"}, {"us"})), 2);
    auto keywords = awaitTask((*container->make<LoadAppKeywordsUseCase>())("app"));
    ASSERT_EQ(keywords.size(), 2u);
    awaitTask((*container->make<StarKeywordsUseCase>())(keywords, true));
    awaitTask((*container->make<HideKeywordsUseCase>())({keywords[1]}, true, QStringLiteral("later")));
    EXPECT_TRUE(awaitTask((*container->make<RephraseKeywordUseCase>())(keywords[0], "Budget Planner")));
    EXPECT_EQ(awaitTask((*container->make<CopyKeywordsUseCase>())(keywords, "other", {"de"})), 2);
    // The copies were made one step earlier, so this removal leaves them alone: "app" drops to one
    // keyword while both loads of "other" below still find two.
    awaitTask((*container->make<RemoveKeywordsUseCase>())({keywords[1]}));

    // The proof of one keyword by its uid; the rest of its row stays.
    awaitTask((*container->make<UpdateKeywordProofsUseCase>())({{keywords[0].uid, EKeywordProof::confirmed}}));

    keywords = awaitTask((*container->make<LoadAppKeywordsUseCase>())("app"));
    ASSERT_EQ(keywords.size(), 1u);
    // The phrase was passed as "Budget Planner" and is stored in lower case. Star and uid survive
    // the rephrasing, which is why the proof could be set by the uid loaded before it.
    EXPECT_EQ(keywords[0].phrase, "budget planner");
    EXPECT_TRUE(keywords[0].favorite);
    EXPECT_EQ(keywords[0].proof, EKeywordProof::confirmed);

    // The bundle hands out every use case, each over the same store.
    const auto all = container->make<KeywordUseCases>();
    for (const KeywordsStore *each :
         {all->load->store, all->changes->store, all->copy->store, all->proofs->store, all->star->store,
          all->hide->store, all->remove->store, all->rephrase->store, all->add->store})
        EXPECT_EQ(each, &store);
    EXPECT_EQ(awaitTask((*all->load)("other")).size(), 2u);
    EXPECT_EQ(awaitTask((*container->make<LoadAppKeywordsUseCase>())("other")).size(), 2u);
    awaitTask(container->disposeAll());
}
