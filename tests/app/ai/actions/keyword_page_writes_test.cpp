// Pages of keywords_list after each kind of write the actions make, from the remembered
// table brought up to date beside the same page of services opened anew on the file, on a
// seeded file of a few hundred keywords with a week of searches.
#include "app/ai/actions/run_action.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/db/local_database.h"
#include "app/core/development/heavy_user_seed.h"
#include "app/core/services/service_registration.h"
#include "app/core/settings/settings_store.h"
#include "app/keywords/table/keyword_table_services.h"
#include "tests/app/ai/actions/keyword_action_seeds.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <functional>
#include <memory>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Three markets of 110 phrases come to 330 keyword pairs, under the limit of 500 that the full
// lists in page() ask for. seededPhrase() is given these sizes as well, so they have to be the
// sizes the file was written with.
seed::HeavyUserSizes writeSizes()
{
    seed::HeavyUserSizes sizes;
    sizes.phrases = 110;
    sizes.markets = {QStringLiteral("us"), QStringLiteral("de"), QStringLiteral("jp")};
    sizes.days = 7;
    sizes.rankingLength = 20;
    sizes.leaders = 5;
    sizes.recipePhrases = 20;
    sizes.hiddenRecipePhrases = 4;
    return sizes;
}

// One set of services over the file in the home.
struct Services
{
    // Declared before the registry because the registry is constructed from it.
    std::shared_ptr<ServiceContainer> container;
    std::unique_ptr<ActionRegistry> registry;

    Services()
        : container(awaitTask(registerServices(test::keywordActionSeeds())))
        , registry(std::make_unique<ActionRegistry>(container))
    {}
    // The registry goes first, as it was built on the container. The close is waited for, so the
    // connection is finished before the next services open on the same file.
    ~Services()
    {
        registry.reset();
        container->resolve<LocalDatabase>().closeDatabase().waitForFinished();
    }

    // The app is set here for every action, over any "app" the caller passed. The arguments come
    // by value, so the shared lists in page() stay as they are.
    ActionAnswer call(const QString &action, ToolArgs args)
    {
        args["app"] = seed::seededAppId(0).toStdString();
        ActionCallContext context;
        context.origin = EActionOrigin::agent;
        return awaitTask(runAction(*registry, action, std::move(args), context));
    }

    // Lists of several orders and filters, each remembered on its own: every keyword of the
    // app with all its fields, and pages of the others.
    std::string page()
    {
        static const std::vector<ToolArgs> lists = {
            {{"limit", 500}, {"hidden", true}, {"sort", "keyword"}, {"fields", "all"}},
            {{"limit", 50}},
            {{"sort", "rank"}, {"limit", 40}, {"offset", 10}},
            {{"sort", "difficulty"}, {"limit", 40}},
            {{"sort", "change"}, {"hidden", true}, {"limit", 500}},
            {{"starred", true}, {"limit", 500}},
        };
        // The answers are joined in a fixed order, so one string comparison covers all six lists.
        // Asking for them also makes live services take in whatever was written since the last
        // call.
        std::string pages;
        for (const ToolArgs &list : lists)
            pages += call(QStringLiteral("keywords_list"), list).dump() + '\n';
        return pages;
    }

    // The use case is made for the call, but the count belongs to its builder. The tests compare
    // two readings, before and after a write, never the number itself.
    int wholeBuilds() { return container->make<KeywordTableBuildUseCase>()->builder->wholeBuildCount(); }

    // The caller becomes an owner of the table. Keeping the result changes what the builder does
    // at the next write, which the second test relies on.
    std::shared_ptr<const KeywordTable> currentTable()
    {
        return awaitTask(
            container->make<KeywordTableBuildUseCase>()->builder->currentKeywordTable(seed::seededAppId(0)));
    }

    // Writes through the services' own connection but past the actions. The statement is captured
    // by value for the queued work, and the wait makes sure the write is in before the next page
    // is asked for.
    void execute(const QString &statement)
    {
        container->resolve<LocalDatabase>()
            .run([statement](SqliteSession &s) { s.execute(statement); })
            .waitForFinished();
    }
};

ToolArgs keywordsArg(const QString &market, int phrase)
{
    // The value is a list holding one object: ("de", 3) gives {"keywords": [{"keyword": phrase 3
    // of de, "market": "de"}]}.
    return {{"keywords",
             {{{"keyword", seed::seededPhrase(market, phrase, writeSizes()).toStdString()},
               {"market", market.toStdString()}}}}};
}

// A key present in both takes its value from the second argument. Adding {"starred": false} to
// keywordsArg() turns the starring call into one that takes the star away.
ToolArgs merged(ToolArgs args, const ToolArgs &more)
{
    for (auto it = more.begin(); it != more.end(); ++it)
        args[it.key()] = it.value();
    return args;
}

// An SQL string literal, with each apostrophe inside doubled: kid's becomes 'kid''s'. The inner
// copy is needed because replace() edits the string it is called on.
QString quoted(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

struct WriteCase
{
    const char *name;
    std::function<void(Services &)> write;
    // False claims nothing: the count of whole builds is compared only for the cases marked true.
    bool rowByRow; // brought up to date without a whole build
};

// The cases run in this order on one file and build on each other: a star is set and then taken
// away, a keyword hidden and then shown, another added and then deleted. The case that empties the
// numbers has to follow the one that updates a number row.
const std::vector<WriteCase> &writeCases()
{
    // The cases capture this helper by value, since they are static and outlive the call that
    // makes it.
    const auto phrase = [](const QString &market, int index) {
        return quoted(seed::seededPhrase(market, index, writeSizes()));
    };
    static const std::vector<WriteCase> cases = {
        {"star", [](Services &s) { s.call(QStringLiteral("keywords_star"), keywordsArg(QStringLiteral("de"), 3)); },
         true},
        {"star taken away",
         [](Services &s) {
             s.call(QStringLiteral("keywords_star"),
                    merged(keywordsArg(QStringLiteral("de"), 3), {{"starred", false}}));
         },
         true},
        {"hide with a note",
         [](Services &s) {
             s.call(QStringLiteral("keywords_hide"),
                    merged(keywordsArg(QStringLiteral("jp"), 5), {{"note", "not ours"}}));
         },
         true},
        {"shown again",
         [](Services &s) {
             s.call(QStringLiteral("keywords_hide"), merged(keywordsArg(QStringLiteral("jp"), 5), {{"hidden", false}}));
         },
         true},
        {"a tracked phrase added in another market",
         [](Services &s) {
             // Phrase 7 of us is already tracked there, so de gains a row for a known phrase. The
             // later case with a wholly new phrase is the counterpart that is not held to a row by
             // row update.
             s.call(QStringLiteral("keywords_add"),
                    {{"phrases", {seed::seededPhrase(QStringLiteral("us"), 7, writeSizes()).toStdString()}},
                     {"markets", {"de"}}});
         },
         true},
        {"that keyword removed again",
         [phrase](Services &s) {
             // Deletes the row the case before added, so it matches nothing if that case is
             // skipped or moved.
             s.execute(QStringLiteral("DELETE FROM d_b_keyword_items WHERE market_code = 'de' AND phrase = %1")
                           .arg(phrase(QStringLiteral("us"), 7)));
         },
         true},
        {"a brand mark and a meaning",
         [phrase](Services &s) {
             s.execute(QStringLiteral("UPDATE d_b_keyword_items SET brand = 1, meaning = 'a meaning' WHERE "
                                      "market_code = 'us' AND phrase = %1")
                           .arg(phrase(QStringLiteral("us"), 11)));
         },
         true},
        {"the module's numbers",
         [phrase](Services &s) {
             // In SQL, NULL + 17 stays NULL, so coalesce makes an empty volume 17, while 40
             // becomes 57. Either way the volume differs from before.
             s.execute(QStringLiteral("UPDATE d_b_phrase_number_items SET volume = coalesce(volume, 0) + 17, "
                                      "difficulty = 3 WHERE market_code = 'de' AND phrase = %1")
                           .arg(phrase(QStringLiteral("de"), 2)));
         },
         true},
        {"a new phrase added",
         [](Services &s) {
             s.call(QStringLiteral("keywords_add"), {{"phrases", {"wholly new phrase"}}, {"markets", {"us", "jp"}}});
         },
         false},
        {"a keyword removed",
         [](Services &s) { s.call(QStringLiteral("keywords_remove"), keywordsArg(QStringLiteral("jp"), 9)); }, false},
        {"a phrase changed",
         [](Services &s) {
             s.call(QStringLiteral("keyword_rephrase"),
                    {{"keyword", seed::seededPhrase(QStringLiteral("de"), 4, writeSizes()).toStdString()},
                     {"market", "de"},
                     {"phrase", "neu gesagt"}});
         },
         false},
        {"a new search stored",
         [phrase](Services &s) {
             // Copies the newest search of the phrase under another date and with a later
             // taken_at. The copy goes in with recency 0, which does not yet mark it as the
             // newest.
             s.execute(
                 QStringLiteral("INSERT INTO d_b_snapshot_items SELECT phrase, market_code, '2027-01-05', source, "
                                "ranking, leaders, taken_at + 86400000, 0 FROM d_b_snapshot_items WHERE "
                                "recency = 1 AND market_code = 'de' AND phrase = %1")
                     .arg(phrase(QStringLiteral("de"), 6)));
             // Ranks the stored searches again now that the copy is among them, and is waited for
             // so the next page reads the finished order.
             s.container->resolve<LocalDatabase>().recomputeSnapshotRecency().waitForFinished();
         },
         false},
        {"the listing",
         [](Services &s) {
             StoreListing listing;
             listing.appId = seed::seededAppId(0);
             listing.marketCode = QStringLiteral("us");
             listing.name = QStringLiteral("Blitz Board 0");
             listing.keywords = QStringLiteral("blitz,board");
             awaitTask(s.container->resolve<ListingsStore>().saveListing(listing));
         },
         false},
        {"the settings",
         [](Services &s) {
             // A copy of the current settings is changed and saved, so the other values stay.
             // Adding to the bar, not setting it, gives a new value whatever it was.
             SettingsStore &store = s.container->resolve<SettingsStore>();
             AppSettings next = store.current();
             next.verdictBars.solidDemand += 13;
             awaitTask(store.saveSettings(next));
         },
         false},
        {"every number emptied at once",
         [](Services &s) { s.execute(QStringLiteral("DELETE FROM d_b_phrase_number_items")); }, false},
        {"another connection",
         [phrase](Services &) {
             // The services parameter is unnamed because this write goes around them, through a
             // plain SQLite handle on the same file. A failed ASSERT leaves this lambda, not the
             // test that called it.
             sqlite3 *other = nullptr;
             ASSERT_EQ(sqlite3_open(LocalDatabase::defaultFilePath().toUtf8().constData(), &other), SQLITE_OK);
             const QByteArray star =
                 QStringLiteral("UPDATE d_b_keyword_items SET favorite = 1 WHERE market_code = 'jp' AND phrase = %1")
                     .arg(phrase(QStringLiteral("jp"), 12))
                     .toUtf8();
             EXPECT_EQ(sqlite3_exec(other, star.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
             sqlite3_close(other);
         },
         false},
    };
    return cases;
}

// The heavy user's file, small, in the home's database.
void seedTheHome()
{
    // The path depends on the home in force, so a ScopedHome has to exist before this runs, and
    // the services are opened after it.
    const QString path = LocalDatabase::defaultFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    seed::writeHeavyUser(path, writeSizes());
}

// The rows lead with the module's numbers, so a write of them shows in the rows.
void leadWithTheModulesNumbers(Services &live)
{
    // Called on the live services alone. Services opened later on the same home have to find the
    // choice in what was saved, or their pages would differ.
    SettingsStore &store = live.container->resolve<SettingsStore>();
    AppSettings next = store.current();
    next.leads.byStore[EStore::appStore] =
        NumberLeadPair{NumberLead::source(seed::seededModule), NumberLead::source(seed::seededModule)};
    awaitTask(store.saveSettings(next));
}

TEST(KeywordPageWrites, EachWriteGivesThePageOfAWholeBuild)
{
    // Declared first so that it is destroyed last, after the services have closed the file inside
    // it.
    ScopedHome home;
    seedTheHome();
    Services live;
    leadWithTheModulesNumbers(live);
    for (const WriteCase &write : writeCases()) {
        // Besides giving the text to compare with, this brings the remembered table up to the
        // previous case. The count read next therefore covers this write alone.
        const std::string before = live.page();
        const int wholeBuilds = live.wholeBuilds();
        write.write(live);
        const std::string after = live.page();
        if (write.rowByRow) {
            EXPECT_EQ(live.wholeBuilds(), wholeBuilds) << write.name;
        }
        // The write shows: the case tests something.
        EXPECT_TRUE(after != before) << write.name;
        // New services for each case have no table in memory, so their page comes from the file.
        // They close at the end of the round.
        Services fresh;
        EXPECT_TRUE(after == fresh.page()) << write.name;
    }
}

// What a write can change in a table's rows.
struct RowFace
{
    DBKeywordItem keyword;
    EStance verdict = EStance::unchecked;
    std::optional<int> rank;
    std::optional<NumberResults> numbers;
    bool operator==(const RowFace &) const = default;
};

// The values are copied out in row order, so the result stays put if the table is later edited in
// place, and a row that joins, leaves or moves makes two results unequal.
std::vector<RowFace> facesOf(const KeywordTable &table)
{
    std::vector<RowFace> faces;
    for (const KeywordRow &row : table.rows)
        faces.push_back(RowFace{row.keyword, row.verdict, row.rank(), row.numberResults.toOptional()});
    return faces;
}

// A table handed out is never changed under its holder: a write while it is held brings a
// new table up to date and leaves the held one as it was. With no holder but the builder's
// memory, a write that moves no row edits the remembered table itself.
TEST(KeywordPageWrites, AHeldTableKeepsItsRowsThroughAWrite)
{
    ScopedHome home;
    seedTheHome();
    Services live;
    leadWithTheModulesNumbers(live);
    struct HeldCase
    {
        const char *name;
        std::function<void(Services &)> write;
        bool movesRows; // a keyword joins or leaves
    };
    const std::vector<HeldCase> cases = {
        {"star", [](Services &s) { s.call(QStringLiteral("keywords_star"), keywordsArg(QStringLiteral("us"), 2)); },
         false},
        {"the module's numbers",
         [](Services &s) {
             s.execute(QStringLiteral("UPDATE d_b_phrase_number_items SET volume = coalesce(volume, 0) + 29, "
                                      "difficulty = 4 WHERE market_code = 'jp' AND phrase = %1")
                           .arg(quoted(seed::seededPhrase(QStringLiteral("jp"), 3, writeSizes()))));
         },
         false},
        {"a tracked phrase added in another market",
         [](Services &s) {
             s.call(QStringLiteral("keywords_add"),
                    {{"phrases", {seed::seededPhrase(QStringLiteral("de"), 8, writeSizes()).toStdString()}},
                     {"markets", {"jp"}}});
         },
         true},
    };
    for (const HeldCase &write : cases) {
        // Makes the remembered table current first, so the one taken next is the table the write
        // will have to update.
        live.page();
        const std::shared_ptr<const KeywordTable> held = live.currentTable();
        // Taken before the write, as the held table could not otherwise be checked against its own
        // earlier state.
        const std::vector<RowFace> heldBefore = facesOf(*held);
        const int wholeBuilds = live.wholeBuilds();
        write.write(live);
        const std::string after = live.page();
        EXPECT_EQ(live.wholeBuilds(), wholeBuilds) << write.name;
        const std::shared_ptr<const KeywordTable> current = live.currentTable();
        EXPECT_NE(current.get(), held.get()) << write.name;
        EXPECT_TRUE(facesOf(*held) == heldBefore) << write.name;
        EXPECT_FALSE(facesOf(*current) == heldBefore) << write.name;
        // Equality of two truths: the row counts must differ when a keyword joins and must match
        // when it does not.
        EXPECT_EQ(current->rows.size() != held->rows.size(), write.movesRows) << write.name;
        Services fresh;
        EXPECT_TRUE(after == fresh.page()) << write.name;
    }

    // Only watched, not held: the same table is brought up to date.
    live.page();
    // The temporary shared pointer ends with this statement and a weak one owns nothing, which
    // leaves the builder's memory as the holder. A shared pointer here would force a new table.
    const std::weak_ptr<const KeywordTable> watched = live.currentTable();
    const std::vector<RowFace> watchedBefore = facesOf(*watched.lock());
    live.call(QStringLiteral("keywords_hide"), keywordsArg(QStringLiteral("us"), 4));
    const std::string after = live.page();
    const std::shared_ptr<const KeywordTable> current = live.currentTable();
    // Had the table been replaced, the watched one would be gone and lock() would give null, so a
    // new table at a reused address could not pass for the old one.
    EXPECT_EQ(current.get(), watched.lock().get());
    EXPECT_FALSE(facesOf(*current) == watchedBefore);
    Services fresh;
    EXPECT_TRUE(after == fresh.page());
}

} // namespace
