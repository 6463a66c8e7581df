/*
 * Drives the listing page's controller over a database and a fake store, in a new world for each
 * test or table row. A listing is stored first, a workspace and the page are opened over it, and
 * then a save, a store read or a market change is made and its effect looked up in three places:
 * the listing the page shows, the database row and the notices. Loads, saves and change events
 * arrive asynchronously, so the tests await a task or spin until a value appears before they
 * compare. A stored listing with a read time keeps the page from reading the store by itself,
 * which leaves the requests and notices to the step under test. Where a page is opened, it is
 * disposed before its workspace.
 */
#include "app/core/db/keyword_stores.h"
#include "app/core/db/local_database.h"
#include "app/core/db/sqlite_session.h"
#include "app/keywords/listings/listing_page_controller.h"
#include "app/keywords/listings/listing_page_rows.h"
#include "app/keywords/matching/listing_text_join.h"
#include "tests/app/keywords/listings/listing_page_world.h"
#include "app/sources/runtime/module_manager.h"
#include "platform/desktop/launch/program_search.h"
#include "tests/app/sources/fake_store.h"
#include "tests/support/await_task.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The name and the description equal what the fake store answers for the app "1006". A test that
// must see a read take effect therefore changes a text first. The source beside the keywords lets
// a test see whether a save keeps or clears it.
StoreListing storedListing(const QString &appId, const QString &market, std::optional<QDateTime> readAt)
{
    return StoreListing{appId,
                        market,
                        QStringLiteral("Budget Buddy"),
                        QStringLiteral("Track spending"),
                        QStringLiteral("budget,money"),
                        QStringLiteral("python-store"),
                        QStringLiteral("Plan every coin."),
                        readAt};
}

// Any read time keeps the page from its first quiet read. The fixed value also serves as the mark
// that a later read has to pass.
const QDateTime readBefore = QDateTime(QDate(2026, 11, 3), QTime(10, 0), Qt::UTC);

// The workspace of one app and the listing page over it.
struct OpenPage
{
    // Declared before the page, so it is destroyed after it; the page works over this workspace.
    std::shared_ptr<WorkspaceController> workspace;
    std::shared_ptr<ListingPageController> page;
};

// Adds the app with its listing of `market` stored as read before, then opens the page in
// that market and waits until it shows the listing and has settled.
void openOverStoredListing(ListingPageWorld &world, const QString &appId, const QString &storeId, EStore store,
                           const QString &market, OpenPage &open)
{
    // The listing is stored before anything is opened. If the page came first, it would find no
    // read time and ask the store, and the request counts and notices of the callers would include
    // that read.
    const TrackedApp app = world.addApp(appId, storeId, store, {market});
    awaitTask(world.listings().saveListing(storedListing(appId, market, readBefore)));
    open.workspace = world.openWorkspace(app);
    // Chosen before the page exists, so the page's first load is already for this market.
    open.workspace->selectMarket(market);
    open.page = world.openPage(open.workspace);
    // A failed ASSERT leaves just this function, which is why the result goes out through a
    // parameter and the callers wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(spinUntil([&] { return open.page->listing.value().has_value(); }));
    ASSERT_TRUE(world.settle(*open.page));
}

} // namespace

// What decides is the read time, not whether a row exists: a stored listing without one is read
// from the store just like a missing one.
TEST(ListingPageController, LoadsTheStoredListingAndReadsOnceWhenNoneWasEverRead)
{
    struct Case
    {
        const char *name;
        // Empty when nothing is stored at all, which differs from a stored listing whose read time
        // is empty.
        std::optional<StoreListing> stored;
        int requests; // listing requests to the store after the page settled
        QString name_after;
    };
    const std::vector<Case> cases{
        {"nothing stored: an empty listing, then one quiet read", std::nullopt, 1, "Budget Buddy"},
        {"stored but never read: one quiet read", storedListing("", "us", std::nullopt), 1, "Budget Buddy"},
        {"read before: shown without a read", storedListing("", "us", readBefore), 0, "Budget Buddy"},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ListingPageWorld world;
        ASSERT_TRUE(world.isReady());
        // A separate app id per row, so the table's listings cannot carry it; they leave it blank
        // and get it below.
        const QString appId = QStringLiteral("app-%1").arg(++index);
        const TrackedApp app = world.addApp(appId, QStringLiteral("1006"), EStore::appStore, {"us"});
        if (c.stored) {
            StoreListing stored = *c.stored;
            stored.appId = appId;
            awaitTask(world.listings().saveListing(stored));
        }
        auto workspace = world.openWorkspace(app);
        auto page = world.openPage(workspace);
        // Holds for the row with nothing stored as well: the page then shows an empty listing that
        // carries the app's id, not no listing.
        ASSERT_TRUE(spinUntil([&] { return page->listing.value().has_value(); }));
        EXPECT_EQ(page->listing.value()->appId, appId);
        ASSERT_TRUE(world.settle(*page));
        // Counted after the page has settled, so a second read set off by the first one's save
        // would show up here.
        EXPECT_EQ(world.listingRequests().size(), c.requests);
        EXPECT_EQ(page->listing.value()->name, c.name_after);
        if (c.requests > 0) {
            // The read's save comes back through the store's stream.
            ASSERT_TRUE(spinUntil([&] { return page->listing.value()->readAt.has_value(); }));
            EXPECT_EQ(page->listing.value()->description, QStringLiteral("Plan every coin."));
        }
        // The page's own first read is a quiet one and leaves no error notice.
        EXPECT_TRUE(world.noticesOf(NoticeKind::error).empty());
        page->dispose();
        workspace->dispose();
    }
}

// An idea has no store id, so there is nothing to read and no listing to show.
TEST(ListingPageController, AnIdeaShowsNoListingAndAsksNothing)
{
    ListingPageWorld world;
    ASSERT_TRUE(world.isReady());
    const TrackedApp idea = world.addApp("idea-1", std::nullopt, EStore::appStore, {"us"}, EAppKind::idea);
    auto workspace = world.openWorkspace(idea);
    auto page = world.openPage(workspace);
    // Waits for at least one load to have started. Without that the checks below would hold simply
    // because nothing had happened yet.
    ASSERT_TRUE(spinUntil([&] { return page->loadGeneration >= 1 && world.settle(*page); }));
    // Loading again on request changes nothing either.
    awaitTask(page->load());
    EXPECT_FALSE(page->listing.value());
    EXPECT_TRUE(world.listingRequests().isEmpty());
    page->dispose();
    workspace->dispose();
}

// Shows which typed fields each store takes. The App Store rows ignore the typed description, the
// Google Play row ignores the typed keywords, and both keep the stored text in their place.
TEST(ListingPageController, SavesTheTypedTextsByTheStoresRules)
{
    struct Case
    {
        const char *name;
        EStore store;
        QString market;
        TypedListingTexts typed;
        nlohmann::json row; // name, subtitle, keywords, keywords_from, description as stored after
    };
    // In the first row "Photo, photo ,  money   plan" becomes "Photo,money plan": blanks around
    // commas go, blanks inside a phrase shrink to one, and of two spellings that differ in case
    // the first stays. The changed field loses its keywords_from, while an unchanged one keeps it.
    // Markup and quotes in the texts are stored as typed.
    const std::vector<Case> cases{
        {"App Store: keywords cleaned, a case repeat once, description untouched",
         EStore::appStore,
         "us",
         {"  Budget Buddy: Planner ", " Money & <b>tips</b> ", "Photo, photo ,  money   plan", "typed over"},
         R"([{"name": "Budget Buddy: Planner", "subtitle": "Money & <b>tips</b>", "keywords": "Photo,money plan",
              "keywords_from": null, "description": "Plan every coin."}])"_json},
        {"App Store: the same keyword field keeps where it came from",
         EStore::appStore,
         "us",
         {"Budget Buddy", "Track spending", "budget,money", ""},
         R"([{"name": "Budget Buddy", "subtitle": "Track spending", "keywords": "budget,money",
              "keywords_from": "python-store", "description": "Plan every coin."}])"_json},
        {"Google Play: the description trimmed, the keyword field as stored",
         EStore::googlePlay,
         "gp-us",
         {"Budget", "Short \u05E9\u05DC\u05D5\u05DD \U0001F600", "typed keywords", "\n  Full \"text\" here.  \n"},
         R"([{"name": "Budget", "subtitle": "Short \u05e9\u05dc\u05d5\u05dd \ud83d\ude00", "keywords": "budget,money",
              "keywords_from": "python-store", "description": "Full \"text\" here."}])"_json},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ListingPageWorld world;
        ASSERT_TRUE(world.isReady());
        const QString appId = QStringLiteral("app-%1").arg(++index);
        OpenPage open;
        ASSERT_NO_FATAL_FAILURE(openOverStoredListing(world, appId, QStringLiteral("1006"), c.store, c.market, open));
        const auto &[workspace, page] = open;
        ShownListingVariant shown;
        shown.marketCode = c.market;
        // A variant has to be on show for the later check that the save takes it away.
        page->variantForListing.set(shown);

        EXPECT_TRUE(awaitTask(page->saveEditedListing(c.typed)));
        // The query has no WHERE, so the one-row answer also proves that the save changed the row
        // and did not add a second one.
        EXPECT_EQ(world.rows("SELECT name, subtitle, keywords, keywords_from, description FROM d_b_listing_items"),
                  c.row);
        EXPECT_FALSE(page->variantForListing.value()) << "a save drops the shown variant";
        // Exactly one notice, and an ASSERT because the next check reads it.
        ASSERT_EQ(world.noticesOf(NoticeKind::success).size(), 1u);
        EXPECT_EQ(world.noticesOf(NoticeKind::success)[0].text, QStringLiteral("Saved"));
        ASSERT_TRUE(
            spinUntil([&] { return page->listing.value()->name == c.row[0]["name"].get<std::string>().c_str(); }));
        page->dispose();
        workspace->dispose();
    }
}

// The listing is saved elsewhere (the console tool, an agent, a draft applied) after the
// page showed it: Save writes the fields typed differently from what the page showed and
// leaves the others as they were saved meanwhile, whether or not the page has followed.
TEST(ListingPageController, ASaveWritesTheTypedFieldsOverWhatWasSavedElsewhere)
{
    struct Case
    {
        const char *name;
        EStore store;
        QString market;
        QString elsewhere; // the SQL of the save made elsewhere
        // The two ways differ in what the page shows when Save is pressed: the newer listing, or
        // still the old one. The stored result has to be the same.
        bool throughTheStore; // the store tells the page; else the file is written behind its back
        TypedListingTexts typed;
        nlohmann::json row; // name, subtitle, keywords, description as stored after
    };
    // The name typed anew; the keyword field saved elsewhere, told or not, stays.
    const char *keywordsElsewhere = "UPDATE d_b_listing_items SET keywords = 'coins,savings', keywords_from = NULL";
    // Only the name differs from what storedListing holds; the other three repeat the shown texts
    // and so count as not typed.
    const TypedListingTexts nameTyped{"Budget Buddy Pro", "Track spending", "budget,money", "Plan every coin."};
    const nlohmann::json keywordsKept = R"([{"name": "Budget Buddy Pro", "subtitle": "Track spending",
                                             "keywords": "coins,savings", "description": "Plan every coin."}])"_json;
    // The third row has both sides changing the name. What was typed wins for that field, while
    // the subtitle changed elsewhere stays, so the choice is made field by field and not for the
    // listing as a whole.
    const std::vector<Case> cases{
        {"App Store: the keyword field saved elsewhere, the page told", EStore::appStore, "us", keywordsElsewhere, true,
         nameTyped, keywordsKept},
        {"App Store: the keyword field written behind the page's back", EStore::appStore, "us", keywordsElsewhere,
         false, nameTyped, keywordsKept},
        {"App Store: a field typed and saved elsewhere too takes what was typed", EStore::appStore, "us",
         "UPDATE d_b_listing_items SET name = 'Budget Buddy 2', subtitle = 'Plan money'", true, nameTyped,
         R"([{"name": "Budget Buddy Pro", "subtitle": "Plan money", "keywords": "budget,money",
              "description": "Plan every coin."}])"_json},
        {"Google Play: the description saved elsewhere, the short description typed",
         EStore::googlePlay,
         "gp-us",
         "UPDATE d_b_listing_items SET description = 'Saved by an agent.'",
         true,
         {"Budget Buddy", "Track every coin", "budget,money", "Plan every coin."},
         R"([{"name": "Budget Buddy", "subtitle": "Track every coin", "keywords": "budget,money",
              "description": "Saved by an agent."}])"_json},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ListingPageWorld world;
        ASSERT_TRUE(world.isReady());
        const QString appId = QStringLiteral("app-%1").arg(++index);
        OpenPage open;
        ASSERT_NO_FATAL_FAILURE(openOverStoredListing(world, appId, QStringLiteral("1006"), c.store, c.market, open));
        const auto &[workspace, page] = open;
        // A copy taken before the change elsewhere: the texts the editors started from, which the
        // save needs to tell typed fields from untouched ones.
        const StoreListing shown = *page->listing.value();

        // Writes straight into the database file, so no change event reaches the page.
        sqliteShell(world.container->resolve<LocalDatabase>().filePath(), c.elsewhere);
        // Reads the row as it now stands, so that saving it again below changes no text and merely
        // sends the event.
        std::optional<StoreListing> saved = awaitTask(world.listings().findListingForMarket(appId, c.market));
        ASSERT_TRUE(saved);
        if (c.throughTheStore) {
            // The same row saved again through the store, which tells its followers.
            awaitTask(world.listings().saveListing(*saved));
            // Without this wait the save could run before the page had followed, and the row would
            // test the same as the one written behind its back.
            ASSERT_TRUE(spinUntil([&] { return page->listing.value() != shown; })) << "the page was not told";
        } else
            EXPECT_EQ(page->listing.value(), shown);

        // The editors started over the listing as it was first shown.
        EXPECT_TRUE(awaitTask(page->saveEditedListing(c.typed, textsOfListing(shown))));
        // With the first row's numbers: "Budget Buddy Pro" differs from the starting "Budget
        // Buddy" and is written; "budget,money" equals its starting text, so the "coins,savings"
        // saved meanwhile stays.
        EXPECT_EQ(world.rows("SELECT name, subtitle, keywords, description FROM d_b_listing_items"), c.row);
        page->dispose();
        workspace->dispose();
    }
}

// A save pressed while the listing is read from the store: the read's texts were asked
// for before it, so the saved fields stand over them once the read lands; emoji,
// right-to-left text and a field of 100,000 code points come through whole.
TEST(ListingPageController, ASaveWhileTheStoreIsReadStandsOverTheRead)
{
    QString longDescription;
    for (int i = 0; longDescription.size() < 100000; ++i)
        longDescription += QStringLiteral("\U0001F600 \u05E9\u05DC\u05D5\u05DD word%1 ").arg(i % 10);
    // Cuts by UTF-16 units and may split an emoji in two.
    longDescription.truncate(100000);
    // Half a pair has no UTF-8 form and would not come back from the database as it went in, so a
    // high surrogate left at the end is dropped.
    if (longDescription.back().isHighSurrogate())
        longDescription.chop(1);
    // A saved Google Play description is trimmed, so the expected text must have no blanks at its
    // ends either.
    longDescription = longDescription.trimmed();
    struct Case
    {
        const char *name;
        EStore store;
        QString market;
        TypedListingTexts typed;
        // The database column that holds the typed field; it is put into the query below.
        QString column;
        QString saved;
    };
    const QString name = QStringLiteral("Budget \U0001F4B0 \u05EA\u05E7\u05E6\u05D9\u05D1");
    const std::vector<Case> cases{
        {"App Store: an emoji and Hebrew in the name",
         EStore::appStore,
         "us",
         {name, "Track spending", "budget,money", "Plan every coin."},
         "name",
         name},
        {"Google Play: a description of 100,000 characters",
         EStore::googlePlay,
         "gp-us",
         {"Budget Buddy", "Track spending", "budget,money", longDescription},
         "description",
         longDescription},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ListingPageWorld world;
        ASSERT_TRUE(world.isReady());
        const QString appId = QStringLiteral("app-%1").arg(++index);
        OpenPage open;
        ASSERT_NO_FATAL_FAILURE(openOverStoredListing(world, appId, QStringLiteral("1006"), c.store, c.market, open));
        const auto &[workspace, page] = open;
        // Taken before the read begins, as an editor opened at that moment would have it.
        const TypedListingTexts startedOver = textsOfListing(*page->listing.value());

        // Makes the store keep the next request unanswered until release, which fixes the order of
        // the two without any timing.
        world.store.plan(QJsonObject{{"hold", true}, {"count", 1}});
        auto reading = page->readListingFromStore();
        // The save must not start until the request has reached the store; otherwise it could come
        // before the read instead of during it.
        ASSERT_TRUE(spinUntil([&] { return !world.store.heldRequests().isEmpty(); })) << "the store holds no read";
        EXPECT_TRUE(awaitTask(page->saveEditedListing(c.typed, startedOver)));
        // SQLite's length() counts the characters of a text, not bytes or UTF-16 units, hence the
        // comparison with codePointLength.
        const QString query =
            QStringLiteral("SELECT %1 AS text, length(%1) AS length FROM d_b_listing_items").arg(c.column);
        const nlohmann::json expected = {{{"text", c.saved.toStdString()}, {"length", codePointLength(c.saved)}}};
        // Looked at before the release, so a save that waited for the read to end would fail here.
        EXPECT_EQ(world.rows(query), expected) << "saved while the read runs";
        world.store.release();
        awaitTask(std::move(reading));

        // The same query after the read has landed. The store's own text for this field differs
        // from the typed one, so an overwrite would show.
        EXPECT_EQ(world.rows(query), expected) << "the read's texts went over the save";
        const std::optional<StoreListing> stored = awaitTask(world.listings().findListingForMarket(appId, c.market));
        ASSERT_TRUE(stored);
        // Proves that the read did store something. Without it, the unchanged text could just mean
        // that the read had been dropped.
        EXPECT_GT(stored->readAt, readBefore) << "the read landed";
        EXPECT_EQ(page->listing.value(), stored);
        EXPECT_EQ(world.rows("PRAGMA integrity_check"), R"([{"integrity_check": "ok"}])"_json);
        page->dispose();
        workspace->dispose();
    }
}

// The counterpart of a successful save: here the save returns false, the variant stays on show and
// nothing is marked as saved.
TEST(ListingPageController, AFailingWriteTellsAndKeepsTheVariantAndTheRow)
{
    // Pointers to the world's methods that break writing, so one loop body serves both kinds of
    // failure.
    const std::vector<std::pair<const char *, void (ListingPageWorld::*)()>> failures{
        {"a database that takes no writes", &ListingPageWorld::refuseWrites},
        {"a write refused by a trigger", &ListingPageWorld::failListingWrites},
    };
    for (const auto &[what, fail] : failures) {
        SCOPED_TRACE(what);
        ListingPageWorld world;
        ASSERT_TRUE(world.isReady());
        const TrackedApp app = world.addApp("a1", QStringLiteral("1006"), EStore::appStore, {"us"});
        awaitTask(world.listings().saveListing(storedListing("a1", "us", readBefore)));
        auto workspace = world.openWorkspace(app);
        auto page = world.openPage(workspace);
        ASSERT_TRUE(spinUntil([&] { return page->listing.value().has_value(); }));
        ShownListingVariant shown;
        shown.marketCode = "us";
        shown.variant.name = "Tried";
        page->variantForListing.set(shown);
        // The whole row is kept, not just the edited texts, so a partial write to any column would
        // be noticed. It is taken before writing is broken, which has to come after the set-up, as
        // that writes too.
        const nlohmann::json before = world.rows("SELECT * FROM d_b_listing_items");
        (world.*fail)();

        EXPECT_FALSE(awaitTask(page->saveEditedListing({"New name", "Sub", "a,b", ""})));
        // One notice for one failure. Its wording comes from the error, so just its presence and a
        // text are checked.
        ASSERT_EQ(world.noticesOf(NoticeKind::error).size(), 1u);
        EXPECT_FALSE(world.noticesOf(NoticeKind::error)[0].text.isEmpty());
        EXPECT_TRUE(world.noticesOf(NoticeKind::success).empty());
        // The user can try again from the same state, as the variant is dropped on success alone.
        EXPECT_EQ(page->variantForListing.value(), shown);
        EXPECT_EQ(page->listing.value()->name, QStringLiteral("Budget Buddy")) << "the shown listing stays";
        EXPECT_EQ(world.rows("SELECT * FROM d_b_listing_items"), before);
        EXPECT_EQ(world.rows("PRAGMA integrity_check"), R"([{"integrity_check": "ok"}])"_json);
        page->dispose();
        workspace->dispose();
    }
}

// With no listing on show there is nothing to save over: the save returns false without a row or a
// notice of any kind.
TEST(ListingPageController, WithoutAListingASaveDoesNothing)
{
    ListingPageWorld world;
    ASSERT_TRUE(world.isReady());
    const TrackedApp idea = world.addApp("idea-1", std::nullopt, EStore::appStore, {"us"}, EAppKind::idea);
    auto workspace = world.openWorkspace(idea);
    auto page = world.openPage(workspace);
    // Awaited so that the missing listing is the result of a finished load and not of one still to
    // come.
    awaitTask(page->load());
    EXPECT_FALSE(awaitTask(page->saveEditedListing({"Name", "Sub", "a", ""})));
    EXPECT_EQ(world.rows("SELECT count(*) AS n FROM d_b_listing_items"), R"([{"n": 0}])"_json);
    EXPECT_TRUE(world.notices.empty());
    page->dispose();
    workspace->dispose();
}

// The same failures are read quietly and not quietly. Either way the shown listing stays and the
// key is given back; the difference is whether the user is told.
TEST(ListingPageController, ReadsFromTheStoreOncePerKeyAndTellsWhatWentWrong)
{
    struct Case
    {
        const char *name;
        QString storeId;
        EStore store;
        QString market;
        // How the store is to misbehave; empty lets it answer normally, which for the app "1999"
        // means that it has no page.
        std::optional<QJsonObject> plan;
        bool quiet;
        std::vector<QString> errors; // the error notices' texts; "*" for any one text
    };
    const std::vector<Case> cases{
        {"no page, not quiet",
         "1999",
         EStore::googlePlay,
         "gp-de",
         std::nullopt,
         false,
         {"The app has no page in Google Play of Germany"}},
        {"no page, quiet", "1999", EStore::googlePlay, "gp-de", std::nullopt, true, {}},
        {"a refusing store, not quiet",
         "1006",
         EStore::appStore,
         "us",
         QJsonObject{{"status", 500}, {"count", 9}},
         false,
         {"*"}},
        {"a refusing store, quiet",
         "1006",
         EStore::appStore,
         "us",
         QJsonObject{{"status", 500}, {"count", 9}},
         true,
         {}},
        {"a cut answer, not quiet",
         "1006",
         EStore::appStore,
         "us",
         QJsonObject{{"cut", true}, {"count", 9}},
         false,
         {"*"}},
        {"a cut answer, quiet", "1006", EStore::appStore, "us", QJsonObject{{"cut", true}, {"count", 9}}, true, {}},
        {"turned away with Retry-After: the module's limited envelope, not quiet",
         "1006",
         EStore::appStore,
         "us",
         QJsonObject{{"status", 429}, {"retryAfter", 7}, {"count", 9}},
         false,
         {"*"}},
        {"turned away, quiet",
         "1006",
         EStore::appStore,
         "us",
         QJsonObject{{"status", 429}, {"retryAfter", 7}, {"count", 9}},
         true,
         {}},
        {"no answer in time, not quiet",
         "1006",
         EStore::appStore,
         "us",
         QJsonObject{{"delay", 4.0}, {"count", 1}},
         false,
         {"*"}},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ListingPageWorld world;
        ASSERT_TRUE(world.isReady());
        const QString appId = QStringLiteral("app-%1").arg(++index);
        OpenPage open;
        // The stored listing has a read time, so the page asks nothing on opening and any notice
        // counted below belongs to the read made here.
        ASSERT_NO_FATAL_FAILURE(openOverStoredListing(world, appId, c.storeId, c.store, c.market, open));
        const auto &[workspace, page] = open;
        const StoreListing stored = storedListing(appId, c.market, readBefore);
        if (c.plan)
            world.store.plan(*c.plan);

        awaitTask(page->readListingFromStore(c.quiet));
        EXPECT_FALSE(page->fetching.value());
        // Left behind, the key would make later reads of this listing look as if one were still
        // running.
        EXPECT_TRUE(page->keysBeingFetched.isEmpty());
        const std::vector<Notice> errors = world.noticesOf(NoticeKind::error);
        // An ASSERT, because the loop below uses one index for both lists.
        ASSERT_EQ(errors.size(), c.errors.size());
        for (size_t i = 0; i < errors.size(); ++i) {
            EXPECT_FALSE(errors[i].text.isEmpty());
            // "*" stands for a text that is not fixed by the table; the check that it is not empty
            // has already run for it.
            if (c.errors[i] != QStringLiteral("*")) {
                EXPECT_EQ(errors[i].text, c.errors[i]);
            }
        }
        EXPECT_EQ(page->listing.value(), stored) << "the listing stays as it was";
        if (c.plan)
            world.store.plan(QJsonObject{{"count", 0}});
        page->dispose();
        workspace->dispose();
    }
}

// The read has to clean up after itself even when the error comes from telling the user and not
// from the store.
TEST(ListingPageController, ANoticeThatFailsStillLetsTheReadsKeyGo)
{
    ListingPageWorld world;
    ASSERT_TRUE(world.isReady());
    OpenPage open;
    ASSERT_NO_FATAL_FAILURE(
        openOverStoredListing(world, "a1", QStringLiteral("1999"), EStore::googlePlay, "gp-de", open));
    const auto &[workspace, page] = open;
    // Whatever shows the notices breaks on the no-page notice.
    const QMetaObject::Connection breaking =
        QObject::connect(&world.container->resolve<NoticeService>(), &NoticeService::noticeRequested,
                         [](const Notice &) { throw std::runtime_error("the notices are gone"); });

    // The exception passes through the read to whoever awaits it; it is not swallowed on the way.
    EXPECT_THROW(awaitTask(page->readListingFromStore()), std::runtime_error);
    // Taken off before the next read, which finds no page again and would throw from the same
    // notice.
    QObject::disconnect(breaking);
    EXPECT_TRUE(page->keysBeingFetched.isEmpty());
    EXPECT_FALSE(page->fetching.value());
    // The next read runs: the key did not stay behind.
    const qsizetype before = world.listingRequests().size();
    awaitTask(page->readListingFromStore());
    // One more request is the visible proof: with the key still held, this read would be taken for
    // a second one of a running read and ask nothing.
    EXPECT_EQ(world.listingRequests().size(), before + 1);
    page->dispose();
    workspace->dispose();
}

// A module whose answer to a listing request holds no "listing": the answer check's
// error, said once; nothing stored, the listing as before.
TEST(ListingPageController, AnAnswerWithoutAListingIsRefusedAndNothingIsStored)
{
    ListingPageWorld world;
    ASSERT_TRUE(world.isReady());
    // Holds the module's script and manifest and is deleted at the end of the scope. Being
    // declared before the manager, it outlives it.
    QTemporaryDir folder;
    // The manifest names the script without a path, so the copy has to lie beside the manifest in
    // the same folder.
    ASSERT_TRUE(QFile::copy(fixtureModule(QStringLiteral("behaviours/behave.py")), folder.filePath("behave.py")));
    QFile manifest(folder.filePath("quorvel-module.json"));
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    // "logs" answers {"hints": [...]} whatever it is asked.
    manifest.write(R"({"format": "quorvel-module", "version": 1,
      "module": {"id": "wordless", "name": "Wordless", "version": "1", "description": "Answers beside the point."},
      "run": {"command": ["python3", "behave.py", "logs"]},
      "reads": {"stores": ["appStore"], "operations": ["listing"]}, "limit": {"every": 0.001}})");
    // Closed so that the text is on disk before the manager reads the folder.
    manifest.close();
    // The PATH folders are handed over because the module's command starts "python3" by name.
    ModuleManager manager([](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
                          launch::searchFolders(qEnvironmentVariable("PATH")));
    awaitTask(manager.applySettings({{"wordless", folder.path(), {}, std::nullopt}}, {}));
    // Stops here if the module was not accepted; the error checked below would otherwise come from
    // a missing source and not from its answer.
    ASSERT_TRUE(manager.source("wordless"));

    const TrackedApp app = world.addApp("a1", QStringLiteral("1006"), EStore::appStore, {"us"});
    const StoreListing stored = storedListing("a1", "us", readBefore);
    awaitTask(world.listings().saveListing(stored));
    auto workspace = world.openWorkspace(app);
    // The page is put together by hand to give it this module as its source in place of the fake
    // store; notices and listings are still the world's.
    ListingPageServices services;
    services.notices = &world.container->resolve<NoticeService>();
    services.listings = &world.listings();
    // Captures the manager by reference, so the manager must outlive the page's reads. It answers
    // with the same module for any market.
    services.listingSource = [&manager](const QString &) { return ResolvedSource(manager.source("wordless")); };
    auto page = std::make_shared<ListingPageController>(workspace, services);
    ASSERT_TRUE(world.settle(*page));
    const nlohmann::json before = world.rows("SELECT * FROM d_b_listing_items");

    awaitTask(page->readListingFromStore());
    const std::vector<Notice> errors = world.noticesOf(NoticeKind::error);
    ASSERT_EQ(errors.size(), 1u);
    // Looks for the name of the absent field and for "missing", not for the whole sentence, so the
    // message may be reworded around them.
    EXPECT_TRUE(errors[0].text.contains(QStringLiteral("listing")) &&
                errors[0].text.contains(QStringLiteral("missing")))
        << errors[0].text.toStdString();
    EXPECT_EQ(world.rows("SELECT * FROM d_b_listing_items"), before);
    EXPECT_EQ(page->listing.value(), stored);
    EXPECT_FALSE(page->fetching.value());
    page->dispose();
    workspace->dispose();
    // The module's manager is stopped and awaited after the page is gone, so no read can still be
    // using it.
    awaitTask(manager.stopModuleManager());
}

// The page's own read shows what it read even while the workspace counts as hidden (its
// change event then only queues a load for later).
TEST(ListingPageController, ItsOwnReadIsShownWhileTheWorkspaceCountsAsHidden)
{
    ListingPageWorld world;
    ASSERT_TRUE(world.isReady());
    const TrackedApp app = world.addApp("a1", QStringLiteral("1006"), EStore::appStore, {"us"});
    StoreListing stored = storedListing("a1", "us", readBefore);
    // The fake store's name is "Budget Buddy", the same as in storedListing, so the stored one is
    // changed to make the read visible.
    stored.name = QStringLiteral("Typed long ago");
    awaitTask(world.listings().saveListing(stored));
    auto workspace = world.openWorkspace(app);
    auto page = world.openPage(workspace);
    ASSERT_TRUE(world.settle(*page));
    // Hidden once the page has settled, so the first load is over and cannot be what brings the
    // new name.
    workspace->setWorkspaceActive(false);
    awaitTask(page->readListingFromStore());
    ASSERT_TRUE(page->listing.value());
    EXPECT_EQ(page->listing.value()->name, QStringLiteral("Budget Buddy"));
    EXPECT_EQ(page->listing.value()->marketCode, QStringLiteral("us"));
    page->dispose();
    workspace->dispose();
}

// Running reads are kept by a key that markets with a common listing share, so a second read under
// the other market joins the first instead of asking again.
TEST(ListingPageController, ASecondReadOfTheSameListingWhileOneRunsAsksNothing)
{
    ListingPageWorld world;
    ASSERT_TRUE(world.isReady());
    const TrackedApp app = world.addApp("a1", QStringLiteral("1006"), EStore::appStore, {"us", "gb", "ie"});
    awaitTask(world.listings().saveListing(storedListing("a1", "us", readBefore)));
    auto workspace = world.openWorkspace(app);
    auto page = world.openPage(workspace);
    ASSERT_TRUE(spinUntil([&] { return page->listing.value().has_value(); }));
    ASSERT_TRUE(world.settle(*page));
    // Nothing is stored for "gb", so choosing it sets off the page's own first read. That one has
    // to be over before the requests are counted.
    workspace->selectMarket("gb");
    ASSERT_TRUE(spinUntil([&] { return page->listing.value() && page->listing.value()->marketCode == "gb"; }));
    ASSERT_TRUE(world.settle(*page));
    const qsizetype before = world.listingRequests().size();
    // Slows the next answer down, so the second call comes while the first is still waiting.
    world.store.plan(QJsonObject{{"delay", 0.5}, {"count", 1}});

    auto first = page->readListingFromStore();
    // True as soon as the call returns: the read marks itself as running before it first waits.
    EXPECT_TRUE(page->fetching.value());
    // Ireland shares Britain's listing: its read is the one under way.
    workspace->selectMarket("ie");
    // The market has changed and the page still shows a read under way, as both markets have the
    // same key.
    EXPECT_TRUE(page->fetching.value());
    awaitTask(page->readListingFromStore());
    awaitTask(std::move(first));
    EXPECT_FALSE(page->fetching.value());
    // Two calls under two markets, one request.
    EXPECT_EQ(world.listingRequests().size(), before + 1);
    page->dispose();
    workspace->dispose();
}

// A save counts for the page if it is for the same app and the same listing, whichever market it
// was made under. What is shown keeps the workspace's market code.
TEST(ListingPageController, ASaveUnderAnotherMarketOfTheLanguageIsShownUnderTheWorkspacesMarket)
{
    ListingPageWorld world;
    ASSERT_TRUE(world.isReady());
    const TrackedApp app = world.addApp("a1", QStringLiteral("1006"), EStore::appStore, {"gb", "ie", "de"});
    awaitTask(world.listings().saveListing(storedListing("a1", "gb", readBefore)));
    awaitTask(world.listings().saveListing(storedListing("a1", "de", readBefore)));
    auto workspace = world.openWorkspace(app);
    workspace->selectMarket("gb");
    auto page = world.openPage(workspace);
    ASSERT_TRUE(spinUntil([&] { return page->listing.value() && page->listing.value()->marketCode == "gb"; }));

    // "ie" shares its listing with "gb", so the page has to follow this save.
    StoreListing other = storedListing("a1", "ie", readBefore);
    other.name = "Saved from Ireland";
    awaitTask(world.listings().saveListing(other));
    ASSERT_TRUE(spinUntil([&] { return page->listing.value()->name == QStringLiteral("Saved from Ireland"); }));
    // The text came from the save under "ie", the code from the workspace; taking over the saved
    // code would make the page show another market than the chosen one.
    EXPECT_EQ(page->listing.value()->marketCode, QStringLiteral("gb"));

    // Two saves the page must ignore: the same app in another language, and another app in the
    // same market.
    StoreListing german = storedListing("a1", "de", readBefore);
    german.name = "Deutsch";
    awaitTask(world.listings().saveListing(german));
    StoreListing otherApp = storedListing("a2", "gb", readBefore);
    otherApp.name = "Not this app";
    awaitTask(world.listings().saveListing(otherApp));
    // Lets change events that are already queued arrive; checked at once, the name would be
    // unchanged whether or not the page ignores them.
    QCoreApplication::processEvents();
    EXPECT_EQ(page->listing.value()->name, QStringLiteral("Saved from Ireland"));
    page->dispose();
    workspace->dispose();
}

TEST(ListingPageController, OnlyTheLastOfTwoMarketChangesIsShown)
{
    ListingPageWorld world;
    ASSERT_TRUE(world.isReady());
    const TrackedApp app = world.addApp("a1", QStringLiteral("1006"), EStore::appStore, {"us", "de", "fr"});
    for (const char *market : {"us", "de", "fr"}) {
        StoreListing stored = storedListing("a1", market, readBefore);
        // A name per market, so the record below shows which market each shown listing came from.
        stored.name = QStringLiteral("Name in ") + market;
        awaitTask(world.listings().saveListing(stored));
    }
    auto workspace = world.openWorkspace(app);
    auto page = world.openPage(workspace);
    ASSERT_TRUE(spinUntil([&] { return page->listing.value().has_value(); }));
    std::vector<QString> shown;
    // Watched from after the first load on, so the "us" listing is not in the record.
    watchSharedValue(page->listing, [&](const std::optional<StoreListing> &listing) {
        if (listing)
            shown.push_back(listing->name);
    });
    // The database answers neither read before both changes are made: the first answer
    // then comes after the second change, as on a busy disk.
    std::promise<void> gate;
    // A shared future can be copied, and so can the lambda that captures it.
    const std::shared_future<void> opened = gate.get_future().share();
    // Occupies the database until the gate opens, so the loads for both markets have to queue
    // behind it.
    QFuture<void> held = world.container->resolve<LocalDatabase>().run([opened](SqliteSession &) { opened.wait(); });
    workspace->selectMarket("de");
    workspace->selectMarket("fr");
    // Opened after both changes and before the wait below; the other way round, the wait would
    // never end.
    gate.set_value();
    held.waitForFinished();
    ASSERT_TRUE(spinUntil([&] { return page->listing.value()->marketCode == "fr"; }));
    // One more load to the end, which gives a late answer for "de" time to show up in the record.
    // It finds the same listing again and adds no entry.
    awaitTask(page->load());
    // "Name in de" in this list would mean that an answer already out of date was put on show for
    // a moment.
    EXPECT_EQ(shown, std::vector<QString>{"Name in fr"});
    page->dispose();
    workspace->dispose();
}

// Takes the objects from the container as the app would and uses each one once, so a wrong
// registration fails here and not when the page is first opened.
TEST(ListingPageRows, TheContainerMakesThePageAndItsOperations)
{
    ListingPageWorld world;
    ASSERT_TRUE(world.isReady());
    const TrackedApp app = world.addApp("a1", QStringLiteral("1006"), EStore::appStore, {"us"});
    const auto bundle = world.container->make<ListingBundle>();
    ASSERT_TRUE(bundle);
    // Reading looks in the database alone: with nothing stored it gives nothing and does not turn
    // to the store.
    EXPECT_FALSE(awaitTask(bundle->read("a1", "us")));
    const auto fetched = awaitTask(bundle->fetch(app, "us"));
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->name, QStringLiteral("Budget Buddy"));
    // The fetch has saved what it got, together with a read time, so the same read now finds it.
    const auto afterFetch = awaitTask(bundle->read("a1", "us"));
    ASSERT_TRUE(afterFetch && afterFetch->readAt);
    StoreListing typed = *fetched;
    // Differs from the fetched keywords, which is what makes the save clear their source.
    typed.keywords = "other";
    awaitTask(bundle->save(typed));
    const auto read = awaitTask(bundle->read("a1", "us"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->keywords, QStringLiteral("other"));
    EXPECT_FALSE(read->keywordsFrom) << "a typed keyword field no longer came from the store";
    EXPECT_EQ(read->readAt, afterFetch->readAt) << "the read time stays as stored";

    // The change stream hands on every save, the bundle's own among them.
    QObject context;
    std::vector<QString> saved;
    bundle->changes.subscribe(&context, [&](const StoreListing &listing) { saved.push_back(listing.keywords); });
    typed.keywords = "streamed";
    awaitTask(bundle->save(typed));
    // The event comes through the event loop after the save has returned, so it has to be waited
    // for.
    ASSERT_TRUE(spinUntil([&] { return !saved.empty(); }));
    // Just the save made after subscribing; the earlier one with "other" is not replayed.
    EXPECT_EQ(saved, std::vector<QString>{"streamed"});
    EXPECT_TRUE(world.container->make<ListingChangeStream>()->listings);

    // One source asked for the listing: the store's texts, none for an app it lacks.
    const auto fromSource = world.container->make<ListingFromSourceUseCase>();
    ASSERT_TRUE(fromSource);
    // Borrows the source lookup of the fetching use case, so this part asks the same fake store by
    // the same route.
    const ListingSourceOf source = world.container->make<FetchStoreListingUseCase>()->listingSource;
    const std::optional<ListingAnswer> answer = awaitTask((*fromSource)(source("us"), "1006", "us"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->name, QStringLiteral("Budget Buddy"));
    // An app the store does not have is an empty answer here and not an error.
    EXPECT_FALSE(awaitTask((*fromSource)(source("us"), "1999", "us")));

    // The joiner of the listing's texts the presence checks read.
    const auto joiner = world.container->make<ListingTextJoiner>();
    ASSERT_TRUE(joiner);
    // The search text is the name, the subtitle and the keywords with a space between. The copy in
    // `read` was taken before the "streamed" save and so still has "other".
    EXPECT_EQ(joiner->search(*read), read->name + ' ' + read->subtitle + QStringLiteral(" other"));
}
