// Linking an idea through the services over a home routed to the python store module on
// the fake store: the card and the listings come from the store, as a found app's do.

#include "app/keywords/ideas/idea_operations_rows.h"
#include "app/sources/markets/store_links.h"
#include "tests/app/keywords/apps/apps_world.h"
#include "tests/support/await_task.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

TEST(LinkIdeaThroughTheStore, TheIdeaTakesTheStoresCardAndItsListings)
{
    AppsWorld world;
    ASSERT_TRUE(world.isReady());
    ServiceSeeds seeds;
    addIdeaOperationRows(seeds);
    seeds.areaRows.at(273)(*world.container);

    TrackedApp idea;
    idea.id = QStringLiteral("idea");
    idea.name = QStringLiteral("Budget idea");
    idea.kind = EAppKind::idea;
    idea.markets = {QStringLiteral("de"), QStringLiteral("us")};
    idea.about = QStringLiteral("Plans every coin");
    idea.since = world.clock->now();
    awaitTask(world.apps().addApp(idea));

    const auto link = world.container->make<LinkIdeaToStoreAppUseCase>();
    const auto linked =
        awaitTask((*link)(idea, searchCard(QStringLiteral("1006"), QStringLiteral("Budget Buddy")), "de"));
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->note, std::nullopt);
    const auto rows = world.rows("SELECT id, store_id, name, developer, genre, icon_url, store_url, kind, markets, "
                                 "about FROM d_b_app_items");
    const nlohmann::json expected = {{{"id", "idea"},
                                      {"store_id", "1006"},
                                      {"name", "Budget Buddy"},
                                      // The fresh card's developer; the search's genre and icon.
                                      {"developer", "Money Mind"},
                                      {"genre", "Found genre"},
                                      {"icon_url", "https://icons.test/1006.png"},
                                      {"store_url", storePageLink("de", "1006").toStdString()},
                                      {"kind", "mine"},
                                      {"markets", R"(["de","us"])"},
                                      {"about", "Plans every coin"}}};
    EXPECT_EQ(rows, expected) << rows.dump();
    // The chosen market's listing first, then the missing one; both stored.
    EXPECT_EQ(world.requestsTo("/listing?id=1006"),
              (QStringList{"/listing?id=1006&country=de", "/listing?id=1006&country=us"}));
    ASSERT_TRUE(world.waitForListingSaves(2));
    EXPECT_EQ(world.rows("SELECT listing FROM d_b_listing_items WHERE app_id = 'idea' ORDER BY listing"),
              nlohmann::json::parse(R"([{"listing": "de-DE"}, {"listing": "en-US"}])"));

    // Another idea of the same store app: none, and the store is not asked again.
    TrackedApp second = idea;
    second.id = QStringLiteral("idea-2");
    awaitTask(world.apps().addApp(second));
    const int cardReads = int(world.requestsTo("/apps").size());
    EXPECT_EQ(cardReads, 1);
    EXPECT_EQ(awaitTask((*link)(second, searchCard(QStringLiteral("1006"), QStringLiteral("Budget Buddy")), "us")),
              std::nullopt);
    EXPECT_EQ(int(world.requestsTo("/apps").size()), cardReads);
    EXPECT_EQ(world.rows("SELECT kind FROM d_b_app_items WHERE id = 'idea-2'"),
              nlohmann::json::parse(R"([{"kind": "idea"}])"));
}
