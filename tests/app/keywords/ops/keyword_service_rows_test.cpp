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
    for (const int row : {148, 149, 151, 153, 154, 155, 156, 157})
        EXPECT_EQ(seeds.areaRows.count(row), 1u) << row;
    auto container = awaitTask(registerServices(seeds));
    ASSERT_NE(container, nullptr);
    KeywordsStore &store = container->resolve<KeywordsStore>();
    EXPECT_EQ(container->make<KeywordChangeStreamUseCase>()->store, &store);

    EXPECT_EQ(awaitTask((*container->make<AddKeywordsUseCase>())("app", {"Budget App", "tax"}, {"us"})), 2);
    auto keywords = awaitTask((*container->make<LoadAppKeywordsUseCase>())("app"));
    ASSERT_EQ(keywords.size(), 2u);
    awaitTask((*container->make<StarKeywordsUseCase>())(keywords, true));
    awaitTask((*container->make<HideKeywordsUseCase>())({keywords[1]}, true, QStringLiteral("later")));
    EXPECT_TRUE(awaitTask((*container->make<RephraseKeywordUseCase>())(keywords[0], "Budget Planner")));
    EXPECT_EQ(awaitTask((*container->make<CopyKeywordsUseCase>())(keywords, "other", {"de"})), 2);
    awaitTask((*container->make<RemoveKeywordsUseCase>())({keywords[1]}));

    keywords = awaitTask((*container->make<LoadAppKeywordsUseCase>())("app"));
    ASSERT_EQ(keywords.size(), 1u);
    EXPECT_EQ(keywords[0].phrase, "budget planner");
    EXPECT_TRUE(keywords[0].favorite);
    EXPECT_EQ(awaitTask((*container->make<LoadAppKeywordsUseCase>())("other")).size(), 2u);
    awaitTask(container->disposeAll());
}
