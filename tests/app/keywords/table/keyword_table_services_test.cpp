#include "app/keywords/numbers/number_services.h"
#include "app/keywords/table/keyword_table_services.h"

#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// The table row of the services hands every caller the same builder, over the
// services' own stores.
TEST(KeywordTableServices, OneBuilderOverTheAppsStores)
{
    test::ScopedHome home;
    ServiceSeeds seeds;
    addKeywordNumberRows(seeds);
    addKeywordTableRows(seeds);
    EXPECT_EQ(seeds.areaRows.count(244), 1u);
    auto container = test::awaitTask(registerServices(seeds));
    ASSERT_NE(container, nullptr);

    TrackedApp app;
    app.id = "app";
    app.storeId = "own";
    app.name = "Chess";
    app.markets = {"us"};
    test::awaitTask(container->resolve<AppsRepository>().addApp(app));
    TrackedKeyword keyword;
    keyword.uid = "k";
    keyword.appId = "app";
    keyword.phrase = "chess";
    keyword.marketCode = "us";
    test::awaitTask(container->resolve<KeywordsStore>().addKeywordRows({keyword}));

    const auto first = container->make<KeywordTableBuildUseCase>();
    const auto second = container->make<KeywordTableBuildUseCase>();
    ASSERT_EQ(first->builder, second->builder);
    const KeywordTable table = test::awaitTask(first->builder->buildKeywordTable("app"));
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.rows[0].verdict, EStance::unchecked);
    EXPECT_TRUE(second->builder->rememberedTable("app"));
    test::awaitTask(container->disposeAll());
}

} // namespace
} // namespace quorvel
