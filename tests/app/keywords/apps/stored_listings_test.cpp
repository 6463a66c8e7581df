/*
 * Runs the listing lookup and the fetch of missing listings against a real database file and a
 * fake store, then checks both ends: which countries the store was asked for and which rows were
 * left. Listings are kept per app and language key, not per market, so the tests lean on markets
 * that share a language, such as Russia and Kazakhstan. The manual clock links the two ends, since
 * a row counts as freshly read when its read time equals the clock's value during the run. The
 * last test pins how the use cases are registered.
 */
#include "app/keywords/apps/stored_listings.h"
#include "app/keywords/apps/tracked_app_adding.h"
#include "tests/app/keywords/apps/apps_world.h"
#include "tests/support/await_task.h"

#include <QJsonObject>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// A missing readAt stands for a listing that never came from the store. The other texts are fixed,
// so two results differ just by app, market, name and read time.
StoreListing listingOf(const QString &appId, const QString &market, const QString &name,
                       std::optional<QDateTime> readAt)
{
    return StoreListing{
        appId, market, name, QStringLiteral("sub"), QStringLiteral("a,b"), std::nullopt, QStringLiteral("text"),
        readAt};
}

// The countries of the listing requests among the paths.
QStringList countriesOf(const QStringList &paths)
{
    // Everything after the first question mark is parsed as a query, so
    // "/listing?id=1006&country=ru" gives "ru". Order and repeats are kept, because the tests
    // check the sequence of reads too.
    QStringList countries;
    for (const QString &path : paths)
        countries << QUrlQuery(path.section(QLatin1Char('?'), 1)).queryItemValue(QStringLiteral("country"));
    return countries;
}

// The id doubles as the name, since these tests look only at the store id and the markets.
TrackedApp storeApp(const QString &id, const QString &storeId, QStringList markets)
{
    TrackedApp app;
    app.id = id;
    app.storeId = storeId;
    app.name = id;
    app.markets = std::move(markets);
    return app;
}

} // namespace

TEST(ListingsByMarket, MarketsOfOneLanguageShareTheirRowUnderTheirOwnCode)
{
    AppsWorld world;
    ASSERT_TRUE(world.isReady());
    const QDateTime readAt = world.clock->now();
    // The a2 row is there to catch a lookup that forgets the app id: "gb" is asked for below, and
    // only a2 has a listing for it.
    for (const StoreListing &listing :
         {listingOf("a1", "us", "US text", readAt), listingOf("a1", "ru", "RU text", std::nullopt),
          listingOf("a1", "zz", "No market", readAt), listingOf("a2", "gb", "Other app", readAt)})
        awaitTask(world.listings().saveListing(listing));

    const auto useCase = world.container->make<ListingsByMarketUseCase>();
    // A market without a row is left out of the result instead of getting an empty listing, so
    // five codes give four entries.
    QStringList markets{"us", "kz", "ru", "gb", "zz"};
    const QHash<QString, StoreListing> found = awaitTask((*useCase)("a1", markets));
    const QHash<QString, StoreListing> expected{
        {"us", listingOf("a1", "us", "US text", readAt)},
        // Kazakhstan's store lists in Russian: the Russian row, carrying the code asked for.
        {"kz", listingOf("a1", "kz", "RU text", std::nullopt)},
        {"ru", listingOf("a1", "ru", "RU text", std::nullopt)},
        // A code the market table does not know is kept under "market:" and its code.
        {"zz", listingOf("a1", "zz", "No market", readAt)},
    };
    EXPECT_EQ(found, expected);
    EXPECT_EQ(world.rows("SELECT listing FROM d_b_listing_items WHERE app_id = 'a1' ORDER BY listing"),
              nlohmann::json::parse(R"([{"listing": "en-US"}, {"listing": "market:zz"}, {"listing": "ru"}])"));
}

TEST(FetchMissingListings, EachLanguageIsReadOnceUnlessItsReadGaveNothing)
{
    AppsWorld world;
    ASSERT_TRUE(world.isReady());
    struct Case
    {
        const char *name;
        QString storeId;
        QStringList appMarkets;
        std::optional<QStringList> given;
        std::vector<StoreListing> stored; // before, for app "app-<case>"
        std::optional<QJsonObject> plan;
        QStringList asked; // countries of the listing requests
        nlohmann::json kept; // listing keys and whether each was read, after
    };
    // Far enough back that a row kept from before can't be mistaken for one read at the run's own
    // moment.
    const QDateTime earlier = world.clock->now().addDays(-30);
    // A market is asked for only while its language still has no read listing. With one cut
    // request, "ru" fails and "kz" is asked next, yet the row is still keyed "ru". With store id
    // 1999 both are asked and no row is left.
    const std::vector<Case> cases{
        {"two markets of one language: one read",
         "1006",
         {"ru", "kz"},
         std::nullopt,
         {},
         std::nullopt,
         {"ru"},
         R"([{"listing": "ru", "read": 1}])"_json},
        {"the first read fails: the second market is tried",
         "1006",
         {"ru", "kz"},
         std::nullopt,
         {},
         QJsonObject{{"cut", true}, {"count", 1}},
         {"ru", "kz"},
         R"([{"listing": "ru", "read": 1}])"_json},
        {"the store has no listing: the second market is tried",
         "1999",
         {"ru", "kz"},
         std::nullopt,
         {},
         std::nullopt,
         {"ru", "kz"},
         R"([])"_json},
        {"a listing read before is kept",
         "1006",
         {"us", "de"},
         std::nullopt,
         {listingOf("", "us", "Kept", earlier)},
         std::nullopt,
         {"de"},
         R"([{"listing": "de-DE", "read": 1}, {"listing": "en-US", "read": 0}])"_json},
        {"a listing never read is read again",
         "1006",
         {"us"},
         std::nullopt,
         {listingOf("", "us", "Typed by hand", std::nullopt)},
         std::nullopt,
         {"us"},
         R"([{"listing": "en-US", "read": 1}])"_json},
        {"the given markets instead of the app's",
         "1006",
         {"us", "ru"},
         QStringList{"de"},
         {},
         std::nullopt,
         {"de"},
         R"([{"listing": "de-DE", "read": 1}])"_json},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString appId = QStringLiteral("app-%1").arg(++index);
        // Taken by value because the app id is filled in here: the case table leaves it empty, and
        // the fourth case, for example, becomes "app-4".
        for (StoreListing listing : c.stored) {
            listing.appId = appId;
            awaitTask(world.listings().saveListing(listing));
        }
        if (c.plan)
            world.store.plan(*c.plan);
        // All cases share one world and its request log, so only the requests past this mark
        // belong to the current case.
        const qsizetype before = world.requestsTo("/listing").size();
        world.clock->advance(60 * 1000);
        // The manual clock stands still during the run, so this moment is also the read time the
        // run writes.
        const QDateTime now = world.clock->now();

        const auto useCase = world.container->make<FetchMissingListingsUseCase>();
        awaitTask((*useCase)(storeApp(appId, c.storeId, c.appMarkets), c.given));

        EXPECT_EQ(countriesOf(world.requestsTo("/listing").mid(before)), c.asked);
        // "read" is whether the row was read from the store by this run.
        const auto kept = world.rows(QStringLiteral("SELECT listing, read_at = %1 AS read FROM d_b_listing_items "
                                                    "WHERE app_id = '%2' ORDER BY listing")
                                         .arg(now.toSecsSinceEpoch())
                                         .arg(appId));
        // In SQLite a comparison with NULL gives NULL, so a row still without a read time would
        // show null here, not 0. The 1 in the hand-typed case therefore proves that the row was
        // written by this run.
        EXPECT_EQ(kept, c.kept) << kept.dump();
    }
}

TEST(TrackedAppRows, TheThreeRowsAreFactoriesAtTheirPlaces)
{
    AppsWorld world;
    ASSERT_TRUE(world.isReady());
    EXPECT_EQ(world.container->kindOf<ListingsByMarketUseCase>(), ServiceKind::factory);
    EXPECT_EQ(world.container->kindOf<FetchMissingListingsUseCase>(), ServiceKind::factory);
    EXPECT_EQ(world.container->kindOf<AddTrackedAppUseCase>(), ServiceKind::factory);
    // A factory builds a new object per call, so two calls must give different pointers.
    EXPECT_NE(world.container->make<AddTrackedAppUseCase>(), world.container->make<AddTrackedAppUseCase>());
    const std::vector<RegistrationRow> &rows = registrationList();
    // Places count from one and the vector from zero, so place 160 is index 159. A row added or
    // removed ahead of these places shifts them and fails the test.
    EXPECT_STREQ(rows[160 - 1].service, "listingsByMarket use case");
    EXPECT_STREQ(rows[164 - 1].service, "fetchMissingListings use case");
    EXPECT_STREQ(rows[230 - 1].service, "addTrackedApp use case");
}
