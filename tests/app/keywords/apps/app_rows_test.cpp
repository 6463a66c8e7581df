// The stores and tracked-app operations of the container, each resolved at its place and
// used over the home's real file, read back by python3's sqlite3: the cards store, the
// idea reports store, setting an app's markets and refreshing an app's card.
#include "app/core/db/app_cards_repository.h"
#include "app/core/db/idea_reports_store.h"
#include "app/core/services/registration_list.h"
#include "app/core/util/enum_names.h"
#include "app/keywords/apps/app_card_refresh.h"
#include "app/keywords/apps/app_markets_change.h"
#include "app/keywords/apps/stored_listings.h"
#include "tests/app/keywords/apps/apps_world.h"
#include "tests/support/await_task.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Budget Buddy of the fake store, as tracking kept it before its card was read again.
TrackedApp budgetApp(QStringList markets)
{
    TrackedApp app;
    app.id = QStringLiteral("a");
    app.storeId = QStringLiteral("1006");
    app.name = QStringLiteral("Old name");
    app.genre = QStringLiteral("Kept genre");
    app.storeUrl = QStringLiteral("https://apps.apple.com/de/app/id1006");
    app.markets = std::move(markets);
    app.about = QStringLiteral("Mine");
    app.since = QDateTime::fromSecsSinceEpoch(100);
    return app;
}

DBIdeaReportItem reportOf(const QString &market, const QString &payload)
{
    return DBIdeaReportItem{QStringLiteral("a"), market, payload, QDateTime::fromSecsSinceEpoch(200)};
}

// Where the type was made among the container's singletons; -1 when it was not.
template <typename T>
long madeAt(const ServiceContainer &container)
{
    const std::vector<std::string> &made = container.creationOrder();
    const auto found = std::find(made.begin(), made.end(), ServiceContainer::typeName<T>());
    return found == made.end() ? -1 : long(found - made.begin());
}

} // namespace

TEST(AppRows, TheTwoStoresAreMadeAtTheirPlacesInTheList)
{
    AppsWorld world;
    ASSERT_TRUE(world.isReady());
    ServiceContainer &c = *world.container;
    EXPECT_EQ(c.kindOf<AppCardsRepository>(), ServiceKind::singleton);
    EXPECT_EQ(c.kindOf<IdeaReportsStore>(), ServiceKind::singleton);
    // The listings store (116), the cards store (133), the idea reports store (136), the
    // snapshots store (158): disposed in the reverse order.
    const long listings = madeAt<ListingsStore>(c);
    const long cards = madeAt<AppCardsRepository>(c);
    const long reports = madeAt<IdeaReportsStore>(c);
    const long snapshots = madeAt<SnapshotsStore>(c);
    ASSERT_GE(listings, 0);
    EXPECT_LT(listings, cards);
    EXPECT_LT(cards, reports);
    EXPECT_LT(reports, snapshots);
    const std::vector<RegistrationRow> &rows = registrationList();
    for (const int row : {133, 136, 210, 221})
        EXPECT_EQ(rows[row - 1].waitsFor == nullptr, row == 133 || row == 136) << row;
    EXPECT_STREQ(rows[210 - 1].service, "set markets use case");
    EXPECT_STREQ(rows[221 - 1].service, "refreshAppCard use case");
    EXPECT_EQ(c.kindOf<SetAppMarketsUseCase>(), ServiceKind::factory);
    EXPECT_EQ(c.kindOf<RefreshAppCardUseCase>(), ServiceKind::factory);
}

TEST(AppRows, TheIdeaReportsStoreKeepsOneReportPerIdeaAndMarket)
{
    AppsWorld world;
    ASSERT_TRUE(world.isReady());
    IdeaReportsStore &reports = world.container->resolve<IdeaReportsStore>();
    EXPECT_EQ(awaitTask(reports.reportOf("a", "us")), std::nullopt);
    awaitTask(reports.saveReport(reportOf("us", R"({"first":true})")));
    awaitTask(reports.saveReport(reportOf("de", R"({"de":true})")));
    awaitTask(reports.saveReport(reportOf("us", R"({"second":true})")));
    EXPECT_EQ(awaitTask(reports.reportOf("a", "us")), reportOf("us", R"({"second":true})"));
    EXPECT_EQ(world.rows("SELECT market_code, payload FROM d_b_idea_report_items ORDER BY market_code"),
              nlohmann::json::parse(R"([{"market_code": "de", "payload": "{\"de\":true}"},
                                        {"market_code": "us", "payload": "{\"second\":true}"}])"));
    EXPECT_EQ(awaitTask(reports.deleteReports("a", {"de", "fr"})), 1);
    EXPECT_EQ(awaitTask(reports.deleteReports("a", {})), 0);
    EXPECT_EQ(world.rows("SELECT market_code FROM d_b_idea_report_items"),
              nlohmann::json::parse(R"([{"market_code": "us"}])"));
}

TEST(AppRows, SettingMarketsStoresThemDropsTheirReportsAndReadsTheMissingListings)
{
    AppsWorld world;
    ASSERT_TRUE(world.isReady());
    awaitTask(world.apps().addApp(budgetApp({"us", "de"})));
    IdeaReportsStore &reports = world.container->resolve<IdeaReportsStore>();
    awaitTask(reports.saveReport(reportOf("us", "{}")));
    awaitTask(reports.saveReport(reportOf("de", "{}")));
    const auto setMarkets = world.container->make<SetAppMarketsUseCase>();

    // An empty list writes nothing.
    EXPECT_THROW(awaitTask((*setMarkets)(budgetApp({"us", "de"}), {})), ArgumentError);
    EXPECT_EQ(world.rows("SELECT markets FROM d_b_app_items"),
              nlohmann::json::parse(R"([{"markets": "[\"us\",\"de\"]"}])"));

    // France first, Germany kept once, the United States dropped with its report.
    QStringList failures;
    const TrackedApp stored = awaitTask(
        (*setMarkets)(budgetApp({"us", "de"}), {"fr", "de", "fr"}, [&](const QString &why) { failures << why; }));
    EXPECT_EQ(stored.markets, QStringList({"fr", "de"}));
    EXPECT_EQ(world.rows("SELECT markets, about FROM d_b_app_items"),
              nlohmann::json::parse(R"([{"markets": "[\"fr\",\"de\"]", "about": "Mine"}])"));
    EXPECT_EQ(world.rows("SELECT market_code FROM d_b_idea_report_items"),
              nlohmann::json::parse(R"([{"market_code": "de"}])"));
    EXPECT_EQ(world.apps().cached("a")->markets, QStringList({"fr", "de"}));
    // The listings of both markets come in after the change returned.
    ASSERT_TRUE(world.waitForListingSaves(2));
    EXPECT_EQ(world.requestsTo("/listing?id=1006"),
              (QStringList{"/listing?id=1006&country=fr", "/listing?id=1006&country=de"}));
    EXPECT_EQ(world.rows("SELECT listing FROM d_b_listing_items ORDER BY listing"),
              nlohmann::json::parse(R"([{"listing": "de-DE"}, {"listing": "fr-FR"}])"));
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
}

TEST(AppRows, RefreshingACardWritesWhatTheStoreSaysOverTheStoredApp)
{
    AppsWorld world;
    ASSERT_TRUE(world.isReady());
    awaitTask(world.apps().addApp(budgetApp({"de", "us"})));
    // The user changed the description while the card was on its way: it stays.
    TrackedApp edited = budgetApp({"de", "us"});
    edited.about = QStringLiteral("Edited");
    awaitTask(world.apps().updateApp(edited));
    int updates = 0;
    QObject::connect(&world.apps(), &AppsRepository::changed,
                     [&](const AppChangeEvent &event) { updates += event.kind == ChangeKind::updated; });
    const auto refresh = world.container->make<RefreshAppCardUseCase>();

    const std::optional<TrackedApp> refreshed = awaitTask((*refresh)(budgetApp({"de", "us"})));
    ASSERT_TRUE(refreshed.has_value());
    EXPECT_EQ(refreshed->name, "Budget Buddy");
    EXPECT_EQ(refreshed->developer, "Money Mind");
    // Read in the main market; the card has no genre or page of its own, so those stay.
    EXPECT_EQ(world.requestsTo("/apps"), QStringList{"/apps?ids=1006&country=de"});
    EXPECT_EQ(world.rows("SELECT name, developer, genre, store_url, markets, about FROM d_b_app_items"),
              nlohmann::json::parse(R"([{"name": "Budget Buddy", "developer": "Money Mind", "genre": "Kept genre",
                  "store_url": "https://apps.apple.com/de/app/id1006", "markets": "[\"de\",\"us\"]",
                  "about": "Edited"}])"));
    // The card went into the cards store, from the market's source.
    const std::vector<DBAppCardItem> cards =
        awaitTask(world.container->resolve<AppCardsRepository>().appCardsByIds({"1006"}, "de", "python-store"));
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].developer, "Money Mind");
    EXPECT_EQ(world.rows("SELECT app_id, market_code, source FROM d_b_app_card_items"),
              nlohmann::json::parse(R"([{"app_id": "1006", "market_code": "de", "source": "python-store"}])"));

    // Again within the card days: the stored card, nothing new to write.
    QCoreApplication::sendPostedEvents();
    const int updatesBefore = updates;
    EXPECT_EQ(awaitTask((*refresh)(*refreshed)), world.apps().cached("a"));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(world.requestsTo("/apps").size(), 1);
    EXPECT_EQ(updates, updatesBefore);

    // An idea has no card; an app no longer tracked gives none and writes nothing.
    TrackedApp idea = budgetApp({"de"});
    idea.id = QStringLiteral("idea");
    idea.storeId = std::nullopt;
    idea.kind = EAppKind::idea;
    EXPECT_THROW(awaitTask((*refresh)(idea)), OperationError);
    TrackedApp gone = budgetApp({"us"});
    gone.id = QStringLiteral("gone");
    EXPECT_EQ(awaitTask((*refresh)(gone)), std::nullopt);
    EXPECT_EQ(world.rows("SELECT count(*) AS n FROM d_b_app_items"), nlohmann::json::parse(R"([{"n": 1}])"));
}
