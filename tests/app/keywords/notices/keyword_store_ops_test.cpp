/*
 * Tests the listing and rival operations from end to end: a real python module answers from a fake
 * store on loopback, and the results land in a database file. Fetching a listing resolves a source
 * for the market, merges the answer with the stored row, saves it and announces it. The fixture
 * counts the resolutions and the store's requests, so a test can also show that nothing was asked.
 */
#include "app/core/settings/module_setting.h"
#include "app/keywords/notices/keyword_store_ops.h"
#include "platform/desktop/launch/program_search.h"
#include "tests/app/core/db/db_test_support.h"
#include "tests/app/sources/fake_store.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The python store module routed for the App Store, asking the fake store on loopback,
// and the stores over a real database file.
class StoreOps : public ::testing::Test
{
protected:
    // The module is copied to a temporary folder so that its manifest can be changed without
    // touching the fixture. The settings then point it at the fake store, and the route sends App
    // Store listings to it.
    void SetUp() override
    {
        ASSERT_TRUE(m_store.isRunning());
        const QDir fixture(fixtureModule("python-store"));
        for (const char *name : {"quorvel-module.json", "store_module.py"})
            ASSERT_TRUE(QFile::copy(fixture.filePath(name), m_folder.filePath(name)));
        // Paced at a millisecond: the module runs on the real clock.
        QFile manifest(m_folder.filePath("quorvel-module.json"));
        ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
        // A plain text replacement: it takes effect only while the manifest spells the value with
        // exactly this spacing.
        QByteArray text = manifest.readAll().replace("\"every\": 1", "\"every\": 0.001");
        manifest.close();
        ASSERT_TRUE(manifest.open(QIODevice::WriteOnly | QIODevice::Truncate));
        manifest.write(text);
        manifest.close();
        ModuleSetting storeUrl;
        storeUrl.key = "storeUrl";
        awaitTask(m_manager.applySettings({{"python-store", m_folder.path(), {}, std::nullopt}},
                                          ModuleSettingsMap{{moduleSettingKey(storeUrl), m_store.address()}}));
        // Only the App Store gets a listing route. The tests of a failing source rely on Google
        // Play having none.
        m_routes = replaceStoreRoutes(m_routes, EStore::appStore, DataKind::listing, SourceRoute{"python-store", "d"});
    }

    // Resolves at each call, not once up front, and counts the calls. The function captures this,
    // so it must not outlive the fixture.
    ListingSourceOf listingSource()
    {
        return [this](const QString &market) {
            ++resolved;
            return resolveDataSource(m_manager, m_routes, market, DataKind::listing);
        };
    }

    QString listingSourceId()
    {
        return std::get<std::shared_ptr<ModuleSource>>(resolveDataSource(m_manager, m_routes, "us", DataKind::listing))
            ->id();
    }

    qsizetype storeRequests() const { return m_store.requests().size(); }

    // The kind follows from the store id: an app without one is an idea.
    static TrackedApp appOf(const QString &id, std::optional<QString> storeId)
    {
        TrackedApp app;
        app.id = id;
        app.storeId = storeId;
        app.kind = storeId ? EAppKind::mine : EAppKind::idea;
        return app;
    }

    ScopedHome home;
    // The order of these members matters: the path comes from home, and both stores take the open
    // database, so each must be built before the next and destroyed after it.
    LocalDatabase db{home.filePath(QStringLiteral("db.sqlite"))};
    ListingsStore listings{db};
    RivalsStore rivals{db};
    int resolved = 0;

private:
    FakeStore m_store;
    QTemporaryDir m_folder;
    ModuleManager m_manager{[](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
                            launch::searchFolders(qEnvironmentVariable("PATH"))};
    SourceRouteTable m_routes;
};

DBRivalItem rival(const QString &forAppId, const QString &appId)
{
    DBRivalItem row;
    row.forAppId = forAppId;
    row.appId = appId;
    row.name = QStringLiteral("Rival \u00AB%1\u00BB & co").arg(appId);
    // A fixed time makes two rows with the same ids equal, so a row read from the database can be
    // compared with one built afresh.
    row.since = QDateTime::fromSecsSinceEpoch(1000);
    return row;
}

} // namespace

// A part missing from the answer must not wipe what is stored. App "1003" has no keyword field, so
// "old,words" stays credited to "manual"; app "1006" has one, so its words replace the old ones
// and the credit goes to the source.
TEST_F(StoreOps, AFetchedListingKeepsWhatTheAnswerLacksAndIsAnnounced)
{
    struct Case
    {
        const char *name;
        QString storeId;
        std::optional<StoreListing> stored;
        StoreListing expected; // without its read time
    };
    const StoreListing oldListing{"a1",        "us",
                                  "Old name",  "Old subtitle",
                                  "old,words", QStringLiteral("manual"),
                                  "Old text",  QDateTime::fromSecsSinceEpoch(5000)};
    const std::vector<Case> cases{
        {"a first read without a keyword field",
         "1003",
         std::nullopt,
         {"a1", "us", "Sudoku Daily", "A puzzle a day", "", std::nullopt, "", std::nullopt}},
        {"stored keywords and text stay",
         "1003",
         oldListing,
         {"a1", "us", "Sudoku Daily", "A puzzle a day", "old,words", QStringLiteral("manual"), "Old text",
          std::nullopt}},
        {"a keyword field is cleaned and credited",
         "1006",
         oldListing,
         {"a1", "us", "Budget Buddy", "Track spending", "budget,money plan,spending", listingSourceId(),
          "Plan every coin.", std::nullopt}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases use the same app and market, so saving the old listing also overwrites the row
        // the case before left behind.
        if (c.stored)
            awaitTask(listings.saveListing(*c.stored));
        std::vector<StoreListing> saved;
        // Connected after the old listing was saved, so that just the save made by the fetch is
        // counted.
        const auto listening = QObject::connect(&listings, &ListingsStore::listingSaved,
                                                [&](const StoreListing &listing) { saved.push_back(listing); });
        // One second of slack lets a read time cut to whole seconds still pass.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const auto listing = awaitTask(fetchStoreListing(listings, listingSource(), appOf("a1", c.storeId), "us"));
        ASSERT_TRUE(listing);
        // The read time differs from run to run, so it is taken out for the comparison and checked
        // on its own.
        StoreListing withoutTime = *listing;
        withoutTime.readAt.reset();
        EXPECT_EQ(withoutTime, c.expected);
        ASSERT_TRUE(listing->readAt);
        EXPECT_GE(*listing->readAt, before);

        const auto readBack = awaitTask(listings.findListingForMarket("a1", "us"));
        ASSERT_TRUE(readBack);
        StoreListing storedWithoutTime = *readBack;
        storedWithoutTime.readAt.reset();
        EXPECT_EQ(storedWithoutTime, c.expected);
        // The slot holds a reference to saved, which ends with this round of the loop, so it must
        // be gone before the next save.
        QObject::disconnect(listening);
        ASSERT_EQ(saved.size(), 1u);
        // The announced listing equals the returned one in full, read time included.
        EXPECT_EQ(saved[0], *listing);
    }
}

// Two ways to get no listing: an app without a store id ends before a source is even resolved,
// while an id the store doesn't know is asked for but leaves no row and no announcement.
TEST_F(StoreOps, AnIdeaAsksNoSourceAndAnUnknownAppSavesNothing)
{
    int saved = 0;
    QObject::connect(&listings, &ListingsStore::listingSaved, [&] { ++saved; });
    const qsizetype asked = storeRequests();
    EXPECT_FALSE(awaitTask(fetchStoreListing(listings, listingSource(), appOf("idea", std::nullopt), "us")));
    EXPECT_EQ(resolved, 0);
    EXPECT_EQ(storeRequests(), asked);

    EXPECT_FALSE(awaitTask(fetchStoreListing(listings, listingSource(), appOf("a1", "999"), "us")));
    EXPECT_FALSE(awaitTask(listings.findListingForMarket("a1", "us")));
    EXPECT_EQ(saved, 0);
}

TEST_F(StoreOps, ASourceErrorReachesTheFetchButTheFinderGoesOnWithoutTexts)
{
    // Google Play has no listing route.
    EXPECT_THROW(awaitTask(fetchStoreListing(listings, listingSource(), appOf("a1", "1003"), "gp-us")), SourceError);
    // The error comes before any save, so no empty row is left for this market.
    EXPECT_FALSE(awaitTask(listings.findListingForMarket("a1", "gp-us")));

    struct Case
    {
        const char *name;
        QString storeId;
        QString market;
        std::optional<ListingTexts> texts;
    };
    // The last two cases give the same std::nullopt, so a caller can't tell a missing listing from
    // a failing source. A missing description alone is just an empty text.
    const std::vector<Case> cases{
        {"all three texts", "1006", "us", ListingTexts{"Budget Buddy", "Track spending", "Plan every coin."}},
        {"no description", "1003", "us", ListingTexts{"Sudoku Daily", "A puzzle a day", ""}},
        {"no listing", "999", "us", std::nullopt},
        {"a failing source", "1003", "gp-us", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(awaitTask(readListingTexts(listingSource(), c.storeId, c.market)), c.texts) << c.name;
}

TEST_F(StoreOps, RemovingARivalDeletesOnlyItAndAnnouncesItsApp)
{
    // The other two rows each share one id with the row to be removed, so a delete that matched on
    // a single id would take one of them along.
    for (const auto &row : {rival("a1", "r1"), rival("a1", "r2"), rival("a2", "r1")})
        awaitTask(rivals.saveRival(row));
    // The spy starts after the saves, so the counts below belong to the removals alone.
    QSignalSpy changed(&rivals, &RivalsStore::rivalsChanged);

    awaitTask(removeRival(rivals, rival("a1", "r1")));
    const auto left = awaitTask(rivals.rivalsOfApp("a1"));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], rival("a1", "r2"));
    EXPECT_EQ(awaitTask(rivals.rivalsOfApp("a2")).size(), 1u);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toString(), "a1");

    // Removing one that is gone already still tells the screens to read again.
    awaitTask(removeRival(rivals, rival("a1", "r1")));
    EXPECT_EQ(awaitTask(rivals.rivalsOfApp("a1")).size(), 1u);
    EXPECT_EQ(changed.size(), 2);
}
