/*
 * Follows an add from a card found in a search to the stored app, its market list, its cached card
 * and its listings, and checks each step in the database file, the repository's cache, the change
 * events and the fake store's requests. The add returns once the app is stored and the chosen
 * market's listing has been tried, while the other languages are read afterwards. Tests therefore
 * wait for a known number of listing saves before they compare files or counts. SQL triggers
 * provoke refused writes, and delayed or cut answers provoke races and failed reads.
 */
#include "app/core/db/app_cards_repository.h"
#include "app/core/db/sqlite_session.h"
#include "app/core/settings/settings_store.h"
#include "app/keywords/apps/app_lookup.h"
#include "app/keywords/apps/tracked_app_adding.h"
#include "app/sources/markets/store_links.h"
#include "app/sources/routing/source_use_cases.h"
#include "tests/app/core/db/db_test_support.h"
#include "tests/app/keywords/apps/apps_world.h"
#include "tests/support/await_task.h"

#include <QJsonObject>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The card and market are taken by value because the coroutine may suspend and outlive the
// caller's arguments. The world is only referenced, so it must live until the task ends.
QCoro::Task<AddedApp> addApp(AppsWorld &world, AppCard card, QString market, EAppKind kind = EAppKind::mine)
{
    // Held in a local so that the use case stays alive in the coroutine's frame until its task has
    // finished.
    const auto useCase = world.container->make<AddTrackedAppUseCase>();
    co_return co_await (*useCase)(std::move(card), std::move(market), kind);
}

// The whole file as SQL text, as python3's sqlite3 dumps it.
QString dumpOf(const QString &path)
{
    // Comparing SQL text covers the schema and every row but ignores how SQLite lays out its
    // pages, so equal dumps mean equal content.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sqlite3, sys\n"
                                 "print('\\n'.join(sqlite3.connect(sys.argv[1]).iterdump()))\n"),
                  path});
    python.waitForFinished(30000);
    return QString::fromUtf8(python.readAllStandardOutput());
}

// The id is left out because it differs from run to run. The name order is an SQL keyword, hence
// its quotes.
const char *appColumns = "SELECT store, store_id, name, developer, icon_url, store_url, genre, categories, kind, "
                         "folder_id, markets, about, since, \"order\" FROM d_b_app_items";

} // namespace

TEST(AddTrackedApp, StoresTheFoundAppWithItsCardMarketsAndListings)
{
    AppsWorld world;
    ASSERT_TRUE(world.isReady());
    std::vector<AppChangeEvent> events;
    QObject::connect(&world.apps(), &AppsRepository::changed,
                     [&](const AppChangeEvent &event) { events.push_back(event); });
    // An app added first gives the second one something to be placed after: the row checked below
    // has order 1.
    const AddedApp first = awaitTask(addApp(world, searchCard("1003", "Sudoku Daily"), "us", EAppKind::competitor));
    ASSERT_TRUE(world.waitForListingSaves(2)); // us, and ru for Kazakhstan and Belarus too
    // Taken only after the first app's late reads are done, or their saves would be counted as the
    // second app's.
    const int savesBefore = world.listingSaves;

    const AddedApp added = awaitTask(addApp(world, searchCard("1006", "Budget Buddy"), "de", EAppKind::competitor));
    EXPECT_FALSE(added.trackedBefore);
    EXPECT_EQ(added.note, std::nullopt);
    // The chosen market's listing is read before the add returns.
    EXPECT_EQ(world.listingSaves, savesBefore + 1);
    // At this point only the chosen market has been asked for. The rest of the list shows up after
    // the wait below.
    EXPECT_EQ(world.requestsTo("/listing?id=1006"), QStringList{"/listing?id=1006&country=de"});
    // The markets de, ru, us and kz make three languages, German, Russian and English, so three
    // saves in all, the first of which was counted above.
    ASSERT_TRUE(world.waitForListingSaves(savesBefore + 3));

    const auto rows = world.rows(QString::fromLatin1(appColumns) + " WHERE store_id = '1006'");
    ASSERT_EQ(rows.size(), 1u);
    // nlohmann turns a list of name and value pairs into an object. Markets and categories are
    // compared as strings because the columns hold JSON text, not arrays.
    const nlohmann::json expected = {
        {"store", "appStore"},
        {"store_id", "1006"},
        // Name and developer from the fresh card, the genre and icon kept from the search.
        {"name", "Budget Buddy"},
        {"developer", "Money Mind"},
        {"icon_url", "https://icons.test/1006.png"},
        {"store_url", storePageLink("de", "1006").toStdString()},
        {"genre", "Found genre"},
        {"categories", "[]"},
        {"kind", "competitor"},
        {"folder_id", nullptr},
        {"markets", R"(["de","ru","us","kz"])"},
        {"about", ""},
        {"since", world.clock->now().toSecsSinceEpoch()},
        {"order", 1},
    };
    EXPECT_EQ(rows[0], expected) << rows[0].dump();
    EXPECT_EQ(added.app.id.size(), 36);
    EXPECT_NE(added.app.id, first.app.id);
    // The returned app, the cached one and the event's value below must all be equal, so a caller
    // may use whichever it has at hand.
    EXPECT_EQ(world.apps().cached(added.app.id), added.app);

    // Russia and Kazakhstan share the Russian listing: read once. The card was stored too.
    EXPECT_EQ(
        world.requestsTo("/listing?id=1006"),
        (QStringList{"/listing?id=1006&country=de", "/listing?id=1006&country=ru", "/listing?id=1006&country=us"}));
    EXPECT_EQ(world.rows("SELECT listing, name, description FROM d_b_listing_items WHERE app_id = '" + added.app.id +
                         "' ORDER BY listing"),
              nlohmann::json::parse(R"([{"listing": "de-DE", "name": "Budget Buddy", "description": "Plan every coin."},
                  {"listing": "en-US", "name": "Budget Buddy", "description": "Plan every coin."},
                  {"listing": "ru", "name": "Budget Buddy", "description": "Plan every coin."}])"));
    EXPECT_EQ(world.rows("SELECT app_id, market_code, developer FROM d_b_app_card_items WHERE app_id = '1006'"),
              nlohmann::json::parse(R"([{"app_id": "1006", "market_code": "de", "developer": "Money Mind"}])"));

    // Delivers notices that are still queued before they are counted. Each of the two adds must
    // have sent exactly one.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].kind, ChangeKind::added);
    EXPECT_EQ(events[1].value, added.app);
}

TEST(AddTrackedApp, TheCardComesFromTheRouteTheCacheOrTheSearch)
{
    AppsWorld world;
    ASSERT_TRUE(world.isReady());
    const QDateTime now = world.clock->now();
    // The id of the source the App Store's cards are routed to.
    const ResolvedSource routed = world.container->make<SourceForMarket>()->resolve("us", DataKind::cards);
    // Checked first because std::get throws when the variant holds another alternative.
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<ModuleSource>>(routed));
    const QString sourceId = std::get<std::shared_ptr<ModuleSource>>(routed)->id();

    struct Case
    {
        const char *name;
        AppCard found;
        QString market;
        std::optional<QJsonObject> plan;
        std::optional<DBAppCardItem> stored; // its source set below
        QString developer;
        std::optional<QString> genre;
        bool noted;
        int cardRequests;
    };
    // Search cards come without a developer, so one is set here to show that the search's value
    // survives when no card can be read.
    AppCard ruStore = searchCard("ru.example.notes", "Notes RU");
    ruStore.developer = QStringLiteral("Found Dev");
    // The two stored cards bracket the age limit: one day old is used without a request, three
    // days old is read again. Neither stored card has a genre, so "Found genre" shows that gaps
    // are filled from the search. In the failing case the developer stays empty, because the
    // search had none to offer.
    std::vector<Case> cases{
        {"no cards source is routed: the search's values", ruStore, "rs-ru", std::nullopt, std::nullopt, "Found Dev",
         QStringLiteral("Found genre"), false, 0},
        {"the source fails: the search's values and a note", searchCard("1000", "Chess Master"), "us",
         QJsonObject{{"cut", true}, {"count", 1}}, std::nullopt, "", QStringLiteral("Found genre"), true, 1},
        {"a card stored within the card days is used", searchCard("1001", "Chess Puzzles"), "us", std::nullopt,
         DBAppCardItem{"1001",
                       "us",
                       {},
                       "Stored",
                       "",
                       "Stored Dev",
                       std::nullopt,
                       5,
                       std::nullopt,
                       std::nullopt,
                       std::nullopt,
                       now.addDays(-1)},
         "Stored Dev", QStringLiteral("Found genre"), false, 0},
        {"an older card is read again", searchCard("1002", "Quick Chess"), "us", std::nullopt,
         DBAppCardItem{"1002",
                       "us",
                       {},
                       "Stored",
                       "",
                       "Stored Dev",
                       std::nullopt,
                       5,
                       std::nullopt,
                       std::nullopt,
                       std::nullopt,
                       now.addDays(-3)},
         "Fast Apps", QStringLiteral("Found genre"), false, 1},
    };
    // Not const, because the routed source's id is written into the stored card.
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored) {
            c.stored->source = sourceId;
            std::vector<DBAppCardItem> rows{*c.stored};
            awaitTask(world.container->resolve<AppCardsRepository>().writeAppCards(rows));
        }
        if (c.plan)
            world.store.plan(*c.plan);
        // The world is shared by the cases, so each one compares the growth of the request log and
        // not its total.
        const qsizetype before = world.requestsTo("/apps").size();
        const AddedApp added = awaitTask(addApp(world, c.found, c.market));
        // Zero proves that the value came from the search or the cache, since the developer alone
        // would not show that no read took place.
        EXPECT_EQ(world.requestsTo("/apps").size() - before, c.cardRequests);
        EXPECT_EQ(added.app.developer, c.developer);
        EXPECT_EQ(added.app.genre, c.genre);
        EXPECT_EQ(added.note.has_value(), c.noted) << added.note.value_or("").toStdString();
        if (added.note)
            EXPECT_FALSE(added.note->isEmpty());
        const auto rows = world.rows("SELECT developer, genre FROM d_b_app_items WHERE id = '" + added.app.id + "'");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0]["developer"], c.developer.toStdString());
    }
    // Each App Store app's listings in English and Russian; RuStore has no listing route.
    EXPECT_TRUE(world.waitForListingSaves(6));
}

TEST(AddTrackedApp, TheChosenMarketStandsFirstBeforeTheStartersOfItsStore)
{
    struct Case
    {
        const char *name;
        QStringList starters;
        QString market;
        QStringList markets;
    };
    // The chosen market comes first, the starters follow in their order without repeats, and the
    // list ends at four: de, ru, us and kz fill it, so by falls off. For Google Play "us" becomes
    // "gp-us", while "xx" and "de" add nothing.
    const std::vector<Case> cases{
        {"the defaults from Germany: Belarus is cut", {"ru", "us", "kz", "by"}, "de", {"de", "ru", "us", "kz"}},
        {"no starters: the chosen market alone", {}, "de", {"de"}},
        {"a chosen starter stands once, first", {"ru", "us", "kz", "by"}, "us", {"us", "ru", "kz", "by"}},
        {"Google Play's own codes; unknown countries skipped", {"xx", "us", "de"}, "gp-fr", {"gp-fr", "gp-us"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The starters are fixed when the world is built, so each case needs its own. That also
        // lets the query below do without a filter, as the table holds one app.
        AppsWorld world(c.starters);
        ASSERT_TRUE(world.isReady());
        const AddedApp added = awaitTask(addApp(world, searchCard("1004", "Sudoku Zen"), c.market));
        EXPECT_EQ(added.app.markets, c.markets);
        const auto rows = world.rows("SELECT markets FROM d_b_app_items");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(QString::fromStdString(rows[0]["markets"].get<std::string>()), stringListToJson(c.markets));
        // Every listing of a new language is read before the world goes.
        QSet<QString> languages;
        for (const QString &market : c.markets)
            languages.insert(listingKeyOfMarket(market));
        // One save per language, not per market: us, ru, kz and by need two saves, because the
        // last three share the Russian listing.
        EXPECT_TRUE(world.waitForListingSaves(int(languages.size())));
    }
}

TEST(AddTrackedApp, AnAppTrackedBeforeIsGivenBackAndNothingIsWrittenOrRead)
{
    AppsWorld world;
    ASSERT_TRUE(world.isReady());
    const AddedApp first = awaitTask(addApp(world, searchCard("1009", "Save Up"), "us", EAppKind::mine));
    ASSERT_TRUE(world.waitForListingSaves(2));
    // Flushes the first add's notice before the counter is connected, or it would be counted
    // against the second add.
    QCoreApplication::sendPostedEvents();
    // Taken after both listing saves, since a late one would change the file and break the
    // comparison below.
    const QString fileBefore = dumpOf(world.databasePath());
    const int requestsBefore = int(world.store.requests().size());
    int events = 0;
    QObject::connect(&world.apps(), &AppsRepository::changed, [&] { ++events; });

    // Found again, in another market of the store and as a competitor.
    AppCard again = searchCard("1009", "Save Up (renamed)");
    // Market, kind and name all differ from the first add, but the app is recognised by store and
    // store id. It comes back as first stored, still with the kind mine and the old name.
    const AddedApp added = awaitTask(addApp(world, again, "gb", EAppKind::competitor));
    EXPECT_TRUE(added.trackedBefore);
    EXPECT_EQ(added.app, first.app);
    EXPECT_EQ(added.note, std::nullopt);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(events, 0);
    EXPECT_EQ(int(world.store.requests().size()), requestsBefore);
    EXPECT_EQ(dumpOf(world.databasePath()), fileBefore);

    // The same id in Google Play is another app.
    const AddedApp otherStore = awaitTask(addApp(world, searchCard("1009", "Save Up"), "gp-us"));
    EXPECT_FALSE(otherStore.trackedBefore);
    EXPECT_EQ(world.rows("SELECT store FROM d_b_app_items ORDER BY store"),
              nlohmann::json::parse(R"([{"store": "appStore"}, {"store": "googlePlay"}])"));
    // The count runs from the start of the world: two saves for the first app and two for the
    // Google Play one.
    EXPECT_TRUE(world.waitForListingSaves(4));
}

TEST(AddTrackedApp, TwoAddsOfOneCardRacedOnASlowCardSourceKeepOneRow)
{
    AppsWorld world;
    ASSERT_TRUE(world.isReady());
    // Both adds find nothing tracked, then wait for the card.
    world.store.plan(QJsonObject{{"delay", 1.0}, {"count", 2}});
    // Empty until its add has finished, so the pair also serves as the signal to stop waiting.
    std::optional<AddedApp> one;
    std::optional<AddedApp> two;
    // The coroutine reaches the world through the lambda's captures, so the lambda needs a name
    // and must outlive both tasks. Called as a temporary, it would leave them with dangling
    // captures.
    auto race = [&](std::optional<AddedApp> &out) -> QCoro::Task<void> {
        out = co_await addApp(world, searchCard("1005", "Word Hunt"), "us", EAppKind::competitor);
    };
    // A QCoro task runs at once up to its first suspension, so both adds are under way before the
    // wait begins.
    auto first = race(one);
    auto second = race(two);
    ASSERT_TRUE(spinUntil([&] { return one && two; }, std::chrono::seconds(30)));
    EXPECT_EQ(world.requestsTo("/apps").size(), 2) << "both adds read the card";

    const auto rows = world.rows("SELECT id FROM d_b_app_items WHERE store_id = '1005'");
    ASSERT_EQ(rows.size(), 1u);
    // The loser of the race gets the winner's row back instead of an error or an app that was
    // never stored.
    EXPECT_EQ(one->app.id, two->app.id);
    EXPECT_EQ(QString::fromStdString(rows[0]["id"].get<std::string>()), one->app.id);
    // Exactly one add must say the app was tracked before. Which one depends on the order of the
    // answers, so the test doesn't name it.
    EXPECT_NE(one->trackedBefore, two->trackedBefore);
    EXPECT_EQ(world.apps().cached(one->app.id), one->app);
    // Only the add that stored the app reads its listings.
    EXPECT_TRUE(world.waitForListingSaves(2));
    // Two requests are one for English and one for Russian. Had the losing add read listings as
    // well, there would be more.
    EXPECT_EQ(world.requestsTo("/listing?id=1005").size(), 2);
}

TEST(AddTrackedApp, ARefusedWriteReachesTheCallerAndLeavesTheFileAsItWas)
{
    AppsWorld world;
    ASSERT_TRUE(world.isReady());
    const AddedApp kept = awaitTask(addApp(world, searchCard("1008", "Tax Helper"), "us"));
    ASSERT_TRUE(world.waitForListingSaves(2));
    {
        RawDatabase raw(world.databasePath());
        // The trigger refuses new rows in the apps table alone, so other tables such as the card
        // cache can still be written. Its message travels up in the error and is looked for below.
        raw.exec("CREATE TRIGGER refuse_apps BEFORE INSERT ON d_b_app_items "
                 "BEGIN SELECT RAISE(ABORT, 'the disk said no'); END;");
    }
    int events = 0;
    QObject::connect(&world.apps(), &AppsRepository::changed, [&] { ++events; });
    const int savesBefore = world.listingSaves;

    // The first refused add leaves the card it read in the card cache; the second
    // changes nothing at all.
    QString fileBefore;
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        // Only DatabaseError is caught, so an error of another type ends the test as a failure.
        try {
            awaitTask(addApp(world, searchCard("1010", "Stock Glance"), "us"));
            ADD_FAILURE() << "the add was not refused";
        } catch (const DatabaseError &error) {
            EXPECT_NE(QString::fromUtf8(error.what()).indexOf("the disk said no"), -1) << error.what();
        }
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(events, 0);
        // Listings are read only once the app's row is stored, so a refused add neither saves one
        // nor asks the store for one.
        EXPECT_EQ(world.listingSaves, savesBefore);
        EXPECT_EQ(world.requestsTo("/listing?id=1010").size(), 0);
        EXPECT_EQ(world.rows("PRAGMA integrity_check"), nlohmann::json::parse(R"([{"integrity_check": "ok"}])"));
        const auto apps = world.rows("SELECT id FROM d_b_app_items");
        ASSERT_EQ(apps.size(), 1u);
        EXPECT_EQ(QString::fromStdString(apps[0]["id"].get<std::string>()), kept.app.id);
        // The repository's cache agrees with the file.
        const std::vector<TrackedApp> loaded = awaitTask(world.apps().loadAllApps());
        ASSERT_EQ(loaded.size(), 1u);
        EXPECT_EQ(loaded[0], kept.app);
        auto &database = world.container->resolve<LocalDatabase>();
        // Looks the refused app up by its store id, as the next add would. A trace left in the
        // cache would make that add report it as tracked.
        EXPECT_EQ(awaitTask(findAppByStoreId(database, world.apps(), EStore::appStore, "1010")), std::nullopt);
        // The first round sets the baseline after its card has been cached, and the second must
        // reproduce it exactly.
        if (attempt == 0)
            fileBefore = dumpOf(world.databasePath());
        else
            EXPECT_EQ(dumpOf(world.databasePath()), fileBefore);
    }
}

TEST(AddTrackedApp, ACardWithoutAnIdOrAnUnknownMarketIsRefusedBeforeAnyRead)
{
    AppsWorld world;
    ASSERT_TRUE(world.isReady());
    // An id of blanks counts as no id at all. The second refusal has a good card but a market code
    // that is not known.
    EXPECT_THROW(awaitTask(addApp(world, searchCard("  ", "No id"), "us")), OperationError);
    EXPECT_THROW(awaitTask(addApp(world, searchCard("1000", "Chess Master"), "zz")), OperationError);
    EXPECT_TRUE(world.store.requests().isEmpty());
    EXPECT_TRUE(awaitTask(world.apps().loadAllApps()).empty());
}

TEST(AddTrackedApp, AListingThatCannotBeStoredLeavesTheAddStanding)
{
    AppsWorld world;
    ASSERT_TRUE(world.isReady());
    awaitTask(world.apps().loadAllApps()); // the file is open and its tables made
    {
        RawDatabase raw(world.databasePath());
        // Only the English listing is refused, which is the one the chosen market "us" needs. The
        // Russian one still goes through.
        raw.exec("CREATE TRIGGER refuse_english BEFORE INSERT ON d_b_listing_items WHEN NEW.listing = 'en-US' "
                 "BEGIN SELECT RAISE(ABORT, 'no room for listings'); END;");
    }
    const AddedApp added = awaitTask(addApp(world, searchCard("1011", "Chess Clock"), "us"));
    EXPECT_FALSE(added.trackedBefore);
    // The note stays empty, as a listing that could not be stored is not reported to the caller.
    EXPECT_EQ(added.note, std::nullopt);
    // The reads that run on after the add try the chosen market again, then the Russian
    // listing, the last one, is kept.
    ASSERT_TRUE(world.waitForListingSaves(1));
    // "us" appears twice because the refused insert left no English row, so the later pass still
    // finds that language missing.
    EXPECT_EQ(
        world.requestsTo("/listing?id=1011"),
        (QStringList{"/listing?id=1011&country=us", "/listing?id=1011&country=us", "/listing?id=1011&country=ru"}));
    EXPECT_EQ(world.rows("SELECT name FROM d_b_app_items"), nlohmann::json::parse(R"([{"name": "Chess Clock"}])"));
    EXPECT_EQ(world.rows("SELECT listing FROM d_b_listing_items"), nlohmann::json::parse(R"([{"listing": "ru"}])"));
}

TEST(AddTrackedApp, ANameAsTheSearchGaveItIsStoredByteForByte)
{
    AppsWorld world;
    ASSERT_TRUE(world.isReady());
    // RuStore has no cards source here, so the search's name is the one kept.
    QString name = QStringLiteral("«مرحبا» & <b>Notes</b> 🧘‍♀️ ");
    // Doubles the text past 10000 UTF-16 units and then cuts it to that length, mixing
    // right-to-left text, markup and joined emoji throughout.
    while (name.size() < 10000)
        name += name;
    name.truncate(10000);
    // The cut can fall inside a surrogate pair. A lone half has no valid UTF-8 form and would not
    // survive storage, so it is dropped and the name may be 9999 units long.
    if (name.back().isHighSurrogate())
        name.chop(1);
    AppCard card = searchCard("ru.example.long", name);
    card.developer = QStringLiteral("Dev & <i>Co</i>");
    const AddedApp added = awaitTask(addApp(world, card, "rs-ru"));
    EXPECT_EQ(added.app.name, name);
    const auto rows = world.rows("SELECT name, developer, markets FROM d_b_app_items");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["name"].get<std::string>(), name.toStdString());
    EXPECT_EQ(rows[0]["developer"], "Dev & <i>Co</i>");
    // None of the starter countries adds a market for this store, so the chosen one stands alone.
    EXPECT_EQ(rows[0]["markets"], R"(["rs-ru"])");
}
