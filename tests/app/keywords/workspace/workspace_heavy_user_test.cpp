// The heavy user's app opened in its workspace: 7,500 rows in five markets, as the sqlite3
// program counts them in the same file, opened cold and again from the loaders' memory.

#include "app/core/db/apps_repository.h"

#include "tests/app/keywords/workspace/workspace_world.h"
#include "tests/support/await_task.h"
#include "app/core/development/heavy_user_seed.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

int countOf(const QString &file, const QString &sql)
{
    return sqliteShell(file, sql).toInt();
}

TEST(WorkspaceHeavyUser, OpensSevenThousandFiveHundredRowsInFiveMarkets)
{
    WorkspaceWorld w(QStringLiteral(HEAVY_USER_FILE));
    const QString file = w.databaseFile();
    const QString appId = seed::seededAppId(0);
    const std::optional<TrackedApp> app = awaitTask(w.container->resolve<AppsRepository>().findAppById(appId));
    ASSERT_TRUE(app);
    ASSERT_EQ(app->markets, (QStringList{"us", "de", "fr", "ru", "jp"}));

    auto controller = w.open(*app);
    ASSERT_TRUE(controller->loadedKeywords.value());
    EXPECT_FALSE(controller->firstLoadError.value());
    EXPECT_EQ(int(controller->loadedKeywords.value()->rows.size()),
              countOf(file, "SELECT count(*) FROM d_b_keyword_items WHERE app_id = 'app-0';"));
    EXPECT_EQ(controller->loadedKeywords.value()->rows.size(), 7500u);
    EXPECT_EQ(controller->marketCode.value(), "us");
    EXPECT_TRUE(controller->allMarkets.value());
    EXPECT_EQ(controller->marketRows.value()->size(), 1500u);
    controller->keywords().recomputeNow();
    EXPECT_EQ(int(controller->keywords().shownRows().size()),
              countOf(file, "SELECT count(*) FROM d_b_keyword_items WHERE app_id = 'app-0' AND muted = 0;"));
    for (const QString &market : app->markets)
        EXPECT_EQ(controller->keywords().counts().markets.at(market),
                  countOf(file,
                          "SELECT count(*) FROM d_b_keyword_items WHERE app_id = 'app-0' AND muted = 0 "
                          "AND market_code = '" +
                              market + "';"))
            << market.toStdString();
    // The history of the last 30 days: every keyword with a place on some day.
    EXPECT_LE(controller->keywordHistory.value().days.size(), 30);
    EXPECT_FALSE(controller->keywordHistory.value().ranks().empty());
    EXPECT_EQ(w.log.count(QStringLiteral("7500 keywords: read ")), 1);
    EXPECT_EQ(w.log.count(QStringLiteral(" after opening")), 1);

    // One market: its rows only.
    controller->selectMarket("jp");
    controller->keywords().recomputeNow();
    EXPECT_EQ(controller->marketRows.value()->size(), 1500u);
    for (const KeywordRow &row : controller->keywords().shownRows())
        ASSERT_EQ(row.keyword.marketCode, "jp");

    // A reading of one of its phrases reloads the page once.
    const int loads = w.log.count(QStringLiteral("7500 keywords: read "));
    w.storeReading(seed::seededPhrase("de", 7), "de");
    w.clock->advance(450ms);
    ASSERT_TRUE(spinUntil([&] { return w.log.count(QStringLiteral("7500 keywords: read ")) == loads + 1; }, 60s));
    controller->dispose();

    // Opened again, the rows are there before the first turn of the event loop.
    TrackedApp again = *app;
    auto reopened = w.container->makeWith<WorkspaceController>(again);
    ASSERT_TRUE(reopened->loadedKeywords.value());
    EXPECT_EQ(reopened->loadedKeywords.value()->rows.size(), 7500u);
    EXPECT_FALSE(reopened->keywordsLoading.value());
    EXPECT_EQ(w.log.count(QStringLiteral("7500 keywords from memory: shown ")), 1);
    ASSERT_TRUE(spinUntil([&] { return !reopened->keywordsLoadRunning() && !reopened->historyLoadRunning(); }, 60s));
    reopened->dispose();
    // The timing lines, for whoever reads the test's output.
    for (const QString &line : w.log.lines())
        std::cout << line.toStdString() << '\n';
}

} // namespace
