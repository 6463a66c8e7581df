/*
 * Checks AppsRepository against a real SQLite file: load order, cache, change events and which
 * columns a write may touch. Each repository test builds a Fixture, runs calls to their end with
 * await, then compares returned records, cache, events or file contents. Events arrive only when
 * the event loop runs again after a write, so tests spin until the expected number is there before
 * indexing into them. Rows inserted through the database directly bypass the repository and its
 * cache. The last test covers helper functions that need no database.
 */
#include "app/core/db/apps_repository.h"
#include "tests/app/core/db/db_test_support.h"
#include "tests/app/core/records/row_samples.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The name is built from the order, so records with one id but different orders also differ in
// name. Folder, genre and icon are not set here.
TrackedApp app(const QString &id, qint64 order, qint64 sinceSecs, QStringList markets = {"us"})
{
    TrackedApp a;
    a.id = id;
    a.storeId = QStringLiteral("store-") + id;
    a.store = EStore::appStore;
    a.name = trickyText(int(order));
    a.developer = QStringLiteral("Dev");
    a.kind = EAppKind::mine;
    a.markets = markets;
    a.since = QDateTime::fromSecsSinceEpoch(sinceSecs);
    a.order = order;
    return a;
}

// Members are built in this order and destroyed in reverse: db takes its path from home, and apps
// works on db, so none may move above what it uses.
struct Fixture
{
    ScopedHome home;
    LocalDatabase db{home.filePath(QStringLiteral("db.sqlite"))};
    AppsRepository apps{db};
    std::vector<AppChangeEvent> events;
    // What a listener finds in the repository when it hears the event.
    std::vector<std::optional<TrackedApp>> seenInCache;

    // Both lists grow together, so one index describes the same event in each. The cache is read
    // inside the listener, because a later look would show only its final state.
    Fixture()
    {
        QObject::connect(&apps, &AppsRepository::changed, [this](const AppChangeEvent &event) {
            events.push_back(event);
            seenInCache.push_back(apps.cached(event.value.id));
        });
    }

    qint64 count(const QString &table)
    {
        return await(db.run([table](SqliteSession &s) {
            return std::get<qint64>(s.query("SELECT COUNT(*) FROM " + quoteIdentifier(table)).rows[0][0]);
        }));
    }
};

} // namespace

TEST(AppsRepository, LoadsInOrderThenSinceAndCachesEveryApp)
{
    Fixture f;
    // Added as b, a, c so that insertion order cannot pass for the right one. c has order 0 and
    // comes first; a and b share order 1, so since decides, 100 before 200.
    await(f.apps.addApp(app("b", 1, 200)));
    await(f.apps.addApp(app("a", 1, 100)));
    await(f.apps.addApp(app("c", 0, 300)));
    const auto loaded = await(f.apps.loadAllApps());
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0].id, "c");
    EXPECT_EQ(loaded[1].id, "a");
    EXPECT_EQ(loaded[2].id, "b");
    EXPECT_EQ(loaded[1], app("a", 1, 100));
}

TEST(AppsRepository, EventsComeAfterTheWriterReturnsAndFindTheNewRecord)
{
    Fixture f;
    const auto first = app("a", 0, 100);
    await(f.apps.addApp(first));
    // Not delivered inside the write.
    EXPECT_TRUE(f.events.empty());
    ASSERT_TRUE(spinUntil([&] { return f.events.size() == 1; }));
    EXPECT_EQ(f.events[0], (AppChangeEvent{ChangeKind::added, first}));
    EXPECT_EQ(f.seenInCache[0], first);

    // Adding the same id again replaces every column and is still `added`.
    auto replaced = app("a", 5, 900, {"gb"});
    replaced.storeId = QStringLiteral("other-store-id");
    replaced.genre.reset(); // absent optional values keep what is stored
    replaced.about = QStringLiteral("changed");
    await(f.apps.addApp(replaced));
    ASSERT_TRUE(spinUntil([&] { return f.events.size() == 2; }));
    EXPECT_EQ(f.events[1].kind, ChangeKind::added);
    // A second repository has nothing cached yet, so this lookup must read the row and shows that
    // the file itself was changed.
    AppsRepository fresh(f.db);
    EXPECT_EQ(await(fresh.findAppById("a")), replaced);
}

TEST(AppsRepository, FindReadsTheFileOnlyOnACacheMiss)
{
    Fixture f;
    StatementLog log;
    log.attach(f.db);
    // A miss is not remembered: both lookups of an unknown id go to the file, which makes two
    // SELECTs.
    EXPECT_EQ(await(f.apps.findAppById("nobody")), std::nullopt);
    EXPECT_EQ(await(f.apps.findAppById("nobody")), std::nullopt);
    EXPECT_EQ(log.count("SELECT"), 2);
    EXPECT_FALSE(f.apps.cached("nobody").has_value());

    // Inserted past the repository, so its cache does not know x. The first lookup reads the row
    // and keeps it, the second is answered from memory, hence one SELECT.
    await(f.db.run([](SqliteSession &s) { s.insertRow(trackedAppToRow(app("x", 0, 1))); }));
    log.clear();
    EXPECT_TRUE(await(f.apps.findAppById("x")).has_value());
    EXPECT_TRUE(await(f.apps.findAppById("x")).has_value());
    EXPECT_EQ(log.count("SELECT"), 1);
}

TEST(AppsRepository, UpdateWritesFactsOnlyAndDropsReportsOfLeftMarkets)
{
    Fixture f;
    auto stored = app("a", 3, 100, {"us", "gb", "de"});
    stored.folderId = QStringLiteral("folder");
    await(f.apps.addApp(stored));
    await(f.db.run([](SqliteSession &s) {
        for (const char *market : {"us", "gb", "de"})
            s.upsertRow(DBIdeaReportItem{"a", market, "{}", QDateTime::fromSecsSinceEpoch(1)});
    }));
    // Name and markets are written; folder, order and kind are ignored. The event describes the
    // record as stored, not the argument, so it shows order 3 rather than 99. Leaving gb and de
    // deletes two of the three reports.
    auto update = stored.withMarkets({"us"}).withName(QStringLiteral("New name"));
    update.folderId.reset();
    update.order = 99;
    update.kind = EAppKind::idea;
    await(f.apps.updateApp(update));
    ASSERT_TRUE(spinUntil([&] { return f.events.size() == 2; }));
    const auto &event = f.events[1];
    EXPECT_EQ(event.kind, ChangeKind::updated);
    EXPECT_EQ(event.value.name, "New name");
    EXPECT_EQ(event.value.markets, QStringList{"us"});
    // Kind, folder and place are the user's and stay.
    EXPECT_EQ(event.value.folderId, QStringLiteral("folder"));
    EXPECT_EQ(event.value.order, 3);
    EXPECT_EQ(event.value.kind, EAppKind::mine);
    EXPECT_EQ(f.count("d_b_idea_report_items"), 1);

    // A row that is gone: nothing is emitted.
    await(f.apps.updateApp(app("gone", 0, 1)));
    // Gives a queued event the chance to arrive; without this the count would stay 2 even if one
    // had been sent.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.events.size(), 2u);
}

TEST(AppsRepository, DeleteRemovesTheAppsRowsButKeepsCardsAndSnapshots)
{
    Fixture f;
    const auto target = app("a", 0, 100);
    await(f.apps.addApp(target));
    await(f.apps.addApp(app("other", 1, 100)));
    // Both apps get a row in the same six tables, so a count of 1 after the delete means that the
    // target's row went and the other's stayed. Cards still count 2, because deleting an app
    // leaves them alone.
    await(f.db.run([](SqliteSession &s) {
        for (const char *id : {"a", "other"}) {
            auto keyword = fullRow<DBKeywordItem>();
            keyword.appId = id;
            keyword.uid = QStringLiteral("k-") + id;
            s.insertRow(keyword);
            auto listing = fullRow<DBListingItem>();
            listing.appId = id;
            s.insertRow(listing);
            auto rival = fullRow<DBRivalItem>();
            rival.forAppId = id;
            s.insertRow(rival);
            auto proposal = fullRow<DBProposalItem>();
            proposal.appId = id;
            s.insertRow(proposal);
            auto report = fullRow<DBIdeaReportItem>();
            report.appId = id;
            s.insertRow(report);
            auto card = fullRow<DBAppCardItem>();
            card.appId = id;
            s.insertRow(card);
        }
        s.insertRow(fullRow<DBSnapshotItem>());
    }));
    QStringList stopped;
    await(f.apps.deleteApp(target, [&](const QString &id) { stopped << id; }));
    EXPECT_EQ(stopped, QStringList{"a"});
    for (const char *table : {"d_b_keyword_items", "d_b_listing_items", "d_b_rival_items", "d_b_proposal_items",
                              "d_b_idea_report_items", "d_b_app_items"})
        EXPECT_EQ(f.count(table), 1) << table;
    EXPECT_EQ(f.count("d_b_app_card_items"), 2);
    EXPECT_EQ(f.count("d_b_snapshot_items"), 1);
    EXPECT_FALSE(f.apps.cached("a").has_value());
    ASSERT_TRUE(spinUntil([&] { return f.events.size() == 3; }));
    EXPECT_EQ(f.events[2], (AppChangeEvent{ChangeKind::deleted, target}));
}

TEST(AppsRepository, SaveOrderWritesPlacesInOneGoAndAnnouncesThem)
{
    Fixture f;
    await(f.apps.addApp(app("a", 0, 100)));
    await(f.apps.addApp(app("b", 1, 100)));
    // Lets both add events arrive first, so that indexes 2 and 3 below belong to the saved order.
    ASSERT_TRUE(spinUntil([&] { return f.events.size() == 2; }));
    await(f.apps.saveAppOrder({}));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.events.size(), 2u);

    // Saving the order also writes kind and folder, but not the name. b was stored with order 1,
    // so the event must carry trickyText(1) and not the text set here.
    auto moved = app("b", 0, 100).withKind(EAppKind::competitor).withFolderId(QStringLiteral("f"));
    moved.name = QStringLiteral("not written");
    await(f.apps.saveAppOrder({moved, app("a", 1, 100)}));
    ASSERT_TRUE(spinUntil([&] { return f.events.size() == 4; }));
    EXPECT_EQ(f.events[2].kind, ChangeKind::updatedOrder);
    EXPECT_EQ(f.events[2].value.id, "b");
    EXPECT_EQ(f.events[2].value.kind, EAppKind::competitor);
    EXPECT_EQ(f.events[2].value.folderId, QStringLiteral("f"));
    EXPECT_EQ(f.events[2].value.name, app("b", 1, 100).name);
    EXPECT_EQ(f.events[3].value.id, "a");
}

namespace {

// The columns a write may change, as another program reading the file sees them.
QString storedFacts(const QString &path, const QString &id)
{
    RawDatabase raw(path);
    // Absent values need coalesce, because joining with NULL makes the whole SQL expression NULL.
    // The id is pasted into the text as it is, so it must not contain a quote. An id without a row
    // gives "no row".
    return raw
        .column(QStringLiteral("SELECT coalesce(store_id, '-') || '|' || name || '|' || coalesce(genre, '-') || '|' || "
                               "coalesce(icon_url, '-') || '|' || kind || '|' || coalesce(folder_id, '-') || '|' || "
                               "markets || '|' || \"order\" FROM d_b_app_items WHERE id = '%1'")
                    .arg(id))
        .value(0, QStringLiteral("no row"));
}

// Must build the same text as storedFacts: same fields in the same order, '-' for an absent value
// and the same "no row" answer for a deleted app.
QString cachedFacts(const AppsRepository &apps, const QString &id)
{
    const auto app = apps.cached(id);
    if (!app)
        return QStringLiteral("no row");
    return QStringList{app->storeId.value_or("-"),
                       app->name,
                       app->genre.value_or("-"),
                       app->iconUrl.value_or("-"),
                       enumName(app->kind),
                       app->folderId.value_or("-"),
                       stringListToJson(app->markets),
                       QString::number(app->order)}
        .join(u'|');
}

} // namespace

TEST(AppsRepository, CacheHoldsWhatTheFileHoldsAfterEveryWrite)
{
    Fixture f;
    const QString path = f.db.filePath();
    TrackedApp full = app("a", 0, 100);
    full.genre = QStringLiteral("Games");
    full.folderId = QStringLiteral("folder-1");
    full.iconUrl = QStringLiteral("https://icon");

    await(f.apps.addApp(full));
    EXPECT_EQ(cachedFacts(f.apps, "a"), storedFacts(path, "a")) << "first add";

    // Re-adding the stored app without its folder and genre.
    TrackedApp bare = full;
    bare.genre.reset();
    bare.folderId.reset();
    bare.iconUrl.reset();
    await(f.apps.addApp(bare));
    EXPECT_EQ(cachedFacts(f.apps, "a"), storedFacts(path, "a")) << "add over a stored app";
    // The comparison above would also pass if cache and file had both kept the old values, so this
    // checks that the second add cleared them.
    EXPECT_EQ(f.apps.cached("a")->genre, std::nullopt);
    EXPECT_EQ(f.apps.cached("a")->folderId, std::nullopt);

    // full still carries folder-1, which the add before has cleared. An update does not write the
    // folder, so a cache that simply took over the argument would now differ from the file.
    await(f.apps.updateApp(full.withName(QStringLiteral("Renamed"))));
    EXPECT_EQ(cachedFacts(f.apps, "a"), storedFacts(path, "a")) << "update";

    await(f.apps.saveAppOrder({full.withFolderId(QStringLiteral("folder-2")).withKind(EAppKind::competitor)}));
    EXPECT_EQ(cachedFacts(f.apps, "a"), storedFacts(path, "a")) << "order";

    TrackedApp idea = bare;
    idea.kind = EAppKind::idea;
    idea.storeId.reset();
    await(f.apps.storeLinkedIdea(idea));
    EXPECT_EQ(cachedFacts(f.apps, "a"), storedFacts(path, "a")) << "linked idea";

    await(f.apps.deleteAppRows(idea));
    EXPECT_EQ(cachedFacts(f.apps, "a"), storedFacts(path, "a")) << "delete";

    // The events carried the stored record too.
    ASSERT_TRUE(spinUntil([&] { return f.events.size() == 6; }));
    EXPECT_EQ(f.events[1].value.folderId, std::nullopt);
}

TEST(AppsRepository, StoredRowThatDoesNotReadFailsTheLoad)
{
    Fixture f;
    await(f.db.run([](SqliteSession &s) {
        // Written directly, because the repository takes an enum and could not store this text.
        // Enum names are matched with case, so Mine is not mine.
        auto row = trackedAppToRow(app("bad", 0, 1));
        row.kind = QStringLiteral("Mine");
        s.insertRow(row);
    }));
    try {
        await(f.apps.loadAllApps());
        FAIL() << "an unknown kind was read";
    } catch (const ArgumentError &error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith("d_b_app_items (id = bad): kind: No enum value"))
            << error.what();
    }
    // Repairs the kind so that only the markets can fail now: the JSON array lacks its closing
    // bracket.
    await(f.db.run([](SqliteSession &s) { s.execute("UPDATE d_b_app_items SET kind = 'mine', markets = '[\"us\"'"); }));
    EXPECT_THROW(await(f.apps.loadAllApps()), RowReadError);
}

TEST(AppsRepositoryHelpers, TitlesNotesAndLinkedIdeas)
{
    // Punctuation goes, the first letter is raised and four words are kept here: my, new, idea and
    // tracker stay, while for and runs fall away.
    EXPECT_EQ(titleFromWords(QStringLiteral("   - my new idea: tracker for runs!")),
              QStringLiteral("My new idea tracker"));
    EXPECT_EQ(titleFromWords(QStringLiteral("...!!! .")), QString());
    EXPECT_EQ(titleFromWords(QStringLiteral("\u00e9t\u00e9 run")), QStringLiteral("\u00c9t\u00e9 run"));
    EXPECT_EQ(cardUnreadNote("offline"),
              "Its card could not be read, so its developer and genre are not known: offline");

    // Linking keeps the idea's own id and order, takes name and genre from the card and the store
    // id from the argument, and empties the categories.
    auto idea = app("i", 4, 100);
    idea.kind = EAppKind::idea;
    idea.categories = {"x"};
    AppCard card;
    card.name = "Store name";
    card.developer = "Maker";
    card.genre = QStringLiteral("Health");
    const auto linked = linkedIdeaApp(idea, card, "123", "https://apps.example/123");
    EXPECT_EQ(linked.id, "i");
    EXPECT_EQ(linked.order, 4);
    EXPECT_EQ(linked.storeId, QStringLiteral("123"));
    EXPECT_EQ(linked.name, "Store name");
    EXPECT_EQ(linked.genre, QStringLiteral("Health"));
    EXPECT_TRUE(linked.categories.isEmpty());
}
