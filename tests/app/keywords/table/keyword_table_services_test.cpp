/*
 * Checks how the keyword table services are wired together, using real containers over a temporary
 * home. Seeds are filled first, registerServices turns them into a container, and an app with its
 * keywords is stored before a table is built. The tests then ask different use cases for the same
 * table, to show that they share one builder and its memory, and that a second container shares
 * nothing with the first. Each container is disposed of at the end of its use.
 */
#include "app/keywords/history/keyword_history_services.h"
#include "app/keywords/numbers/number_services.h"
#include "app/keywords/table/keyword_table_services.h"
#include "app/keywords/table/keyword_workspace_services.h"
#include "app/core/util/operation_error.h"

#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// The table row of the services hands every caller the same builder, over the
// services' own stores.
TEST(KeywordTableServices, OneBuilderOverTheAppsStores)
{
    // Declared before the container, and so destroyed after it: locals go in reverse order, and
    // the home must outlast the services that use it.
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
    // Compares the pointers, not what they point to: two use cases made separately must hold the
    // very same builder. The table built through the first is then remembered by the second.
    ASSERT_EQ(first->builder, second->builder);
    const KeywordTable table = test::awaitTask(first->builder->buildKeywordTable("app"));
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.rows[0].verdict, EStance::unchecked);
    EXPECT_TRUE(second->builder->rememberedTable("app"));
    test::awaitTask(container->disposeAll());
}

// Takes appId by value, so the coroutine keeps its own copy across the co_awaits. The container is
// held by reference and has to live until the task is done. Uids come from the app's id, as in
// "app-us" and "app-jp".
QCoro::Task<void> trackChess(ServiceContainer &c, QString appId)
{
    TrackedApp app;
    app.id = appId;
    app.storeId = "own";
    app.name = "Chess";
    app.markets = QStringList{QStringLiteral("us"), QStringLiteral("jp")};
    co_await c.resolve<AppsRepository>().addApp(app);
    TrackedKeyword us;
    us.uid = appId + "-us";
    us.appId = appId;
    us.phrase = "chess";
    us.marketCode = "us";
    TrackedKeyword jp = us;
    jp.uid = appId + "-jp";
    jp.marketCode = "jp";
    std::vector<TrackedKeyword> keywords{us, jp};
    co_await c.resolve<KeywordsStore>().addKeywordRows(std::move(keywords));
}

ServiceSeeds keywordSeeds()
{
    ServiceSeeds seeds;
    addKeywordNumberRows(seeds);
    addKeywordHistoryRows(seeds);
    addKeywordTableRows(seeds);
    return seeds;
}

// Every use case of the table reads and fills the one memory of built tables; services
// built anew (a restore) start with a builder of their own over their own stores.
TEST(KeywordTableServices, TheTableRowsShareOneBuilderPerSetOfServices)
{
    test::ScopedHome home;
    const ServiceSeeds seeds = keywordSeeds();
    for (const int row : {38, 199, 244, 245})
        EXPECT_EQ(seeds.areaRows.count(row), 1u) << row;
    auto container = test::awaitTask(registerServices(seeds));
    ASSERT_NE(container, nullptr);
    test::awaitTask(trackChess(*container, "app"));

    const auto build = container->make<KeywordTableBuildUseCase>();
    const auto tables = container->make<KeywordTableUseCase>();
    EXPECT_FALSE(tables->cachedKeywordTable("app"));
    test::awaitTask(build->builder->buildKeywordTable("app"));
    ASSERT_TRUE(tables->cachedKeywordTable("app")); // built by one, remembered for the other
    EXPECT_EQ(tables->cachedKeywordTable("app")->rows.size(), 2u);

    // Two rows were built, one for each market, and the Japanese one alone is expected back.
    const auto rows = test::awaitTask(container->make<KeywordTableRowsService>()->rowsOfMarket("app", "jp"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].keyword.uid, "app-jp");
    // An unknown app is an error here, not an empty list of rows.
    EXPECT_THROW(test::awaitTask(container->make<KeywordTableRowsService>()->rowsOfMarket("gone", "us")),
                 OperationError);

    const auto workspace = container->make<KeywordWorkspaceServices>();
    ASSERT_TRUE(workspace->keywords && workspace->history && workspace->numbers);
    EXPECT_TRUE(workspace->keywords->cachedKeywordTable("app"));
    EXPECT_EQ(workspace->snapshotEvents, &container->resolve<SnapshotsStore>());
    ASSERT_FALSE((*workspace->numbers)().empty());
    EXPECT_EQ((*workspace->numbers)().front().id, "ours");
    // Keyword history has a memory of its own, which building the table does not fill; it takes a
    // read.
    EXPECT_FALSE(workspace->history->cached("app"));
    test::awaitTask(workspace->history->read("app"));
    EXPECT_TRUE(workspace->history->cached("app"));
    test::awaitTask(container->disposeAll());
    container.reset();

    // The same seeds make the services again, over a new database.
    test::ScopedHome second;
    // The seeds are const and serve a second time, so registering must not use them up. The first
    // container has been disposed of and released by now.
    auto again = test::awaitTask(registerServices(seeds));
    ASSERT_NE(again, nullptr);
    test::awaitTask(trackChess(*again, "other"));
    const auto fresh = again->make<KeywordTableUseCase>();
    EXPECT_FALSE(fresh->cachedKeywordTable("app")); // nothing of the old services
    const KeywordTable table = test::awaitTask(fresh->buildKeywordTable("other"));
    EXPECT_EQ(table.rows.size(), 2u);
    test::awaitTask(again->disposeAll());
}

} // namespace
} // namespace quorvel
