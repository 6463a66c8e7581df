/*
 * Builds keyword tables from a real database file and checks the rows, scales, verdicts and
 * remembered tables that come out. Each test fills a world of stores through their own write
 * calls, awaits the writes, and then awaits a build by app id. The later tests damage the file
 * from outside with the sqlite3 shell and compare a python3 dump from before and after the build,
 * so they need both programs to run. They separate damage that the table survives, by replacing
 * text or leaving out a reading, from damage that makes the whole build fail with the table and
 * row named.
 */
#include "app/core/util/operation_error.h"
#include "app/core/util/text_utils.h"
#include "app/keywords/numbers/builtin_kit.h"
#include "app/keywords/table/keyword_table_builder.h"
#include "tests/app/keywords/numbers/numbers_fixture.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <QMutex>
#include <QProcess>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace quorvel {
namespace {

using test::awaitTask;

// One database file with the stores a table is built from.
struct TableWorld
{
    // The order of these members matters: the database file lies in the home folder, the stores
    // use the database and the builder points to the stores. They are made from the top down and
    // destroyed from the bottom up, so nothing outlives what it uses. The builder also keeps this
    // object's address, so a world must stay where it was made.
    test::ScopedHome home;
    LocalDatabase db{home.filePath("db.sqlite")};
    AppsRepository apps{db};
    KeywordsStore keywords{db};
    ListingsStore listings{db};
    NumbersStore numbers{db};
    SnapshotsStore snapshots{db};
    // The builder reads this through a callback, so a test can change it after the world is made
    // and before it starts a build.
    AppSettings settings = defaultSettings();
    // The clock is fixed at 08:00 UTC on 2026-12-31, a day after the latest searches in these
    // tests, so moments taken from it can be compared exactly.
    KeywordTableBuilder builder{
        KeywordTableSources{&apps,
                            &keywords,
                            &numbers,
                            &snapshots,
                            [this] { return settings; },
                            [] { return test::shippedRules(); },
                            {},
                            {},
                            {},
                            nullptr,
                            [] { return QDateTime(QDate(2026, 12, 31), QTime(8, 0), Qt::UTC); }}};

    // The store id defaults to "own", the id that the searches use for the app's own card. An app
    // is found in a ranking by this id, not by the id it has in the database, so tests with
    // several apps give each its own.
    TrackedApp addApp(const QString &id, EStore store, QStringList markets, std::optional<QString> storeId = "own")
    {
        TrackedApp app;
        app.id = id;
        app.store = store;
        app.storeId = storeId;
        app.name = id;
        app.markets = std::move(markets);
        app.since = QDateTime(QDate(2026, 12, 1), QTime(0, 0), Qt::UTC);
        awaitTask(apps.addApp(app));
        return app;
    }
    // The uid has the form app:phrase:market, which the expected lists below spell out. Each
    // keyword gets the same since moment, so among tracked keywords the phrase decides the order,
    // whatever order they were added in.
    void track(const QString &appId, const QString &phrase, const QString &market)
    {
        TrackedKeyword keyword;
        keyword.uid = appId + ":" + phrase + ":" + market;
        keyword.appId = appId;
        keyword.phrase = phrase;
        keyword.marketCode = market;
        keyword.since = QDateTime(QDate(2026, 12, 2), QTime(0, 0), Qt::UTC);
        awaitTask(keywords.addKeywordRows({keyword}));
    }
    // The ranking is taken from the leaders in their given order, so the place of a card in the
    // list is its rank: the second card ranks 2. One call stands for one search of a phrase in a
    // market on a day.
    void search(const QString &phrase, const QString &market, const QString &day, std::vector<AppCard> leaders)
    {
        SearchSnapshot snapshot;
        snapshot.phrase = phrase;
        snapshot.marketCode = market;
        snapshot.day = day;
        snapshot.source = "apple";
        snapshot.takenAt = QDateTime(QDate::fromString(day, Qt::ISODate), QTime(6, 0), Qt::UTC);
        snapshot.leaders = std::move(leaders);
        for (const AppCard &card : snapshot.leaders)
            snapshot.ranking << card.id;
        awaitTask(snapshots.storeSnapshotRow(snapshotToRow(snapshot)));
    }
};

// Six apps in "us" with 10,000 ratings and a tenth of that in "de"; the own app third in "de".
void seedScaleSearches(TableWorld &w)
{
    // The own app is put at index 2, which makes it third of seven in "de". The day before it was
    // alone in the answer and so ranked 1. In "us" it does not appear at all.
    std::vector<AppCard> us;
    std::vector<AppCard> de;
    for (int i = 0; i < 6; ++i) {
        us.push_back(test::cardOf(QString("a%1").arg(i), "Chess Master", 10000));
        de.push_back(test::cardOf(QString("a%1").arg(i), "Schach Meister", 1000));
    }
    de.insert(de.begin() + 2, test::cardOf("own", "Schach Uhr", 40));
    w.search("schach", "us", "2026-12-30", us);
    w.search("schach", "de", "2026-12-29", {test::cardOf("own", "Schach Uhr", 40)});
    w.search("schach", "de", "2026-12-30", de);
}

TEST(KeywordTableBuilder, AppStoreTableReadsUsForTheScaleWithoutAUsRow)
{
    // The app has no "us" market and no keyword there, but the searches include one for "us". The
    // scale of "de" has to be read from that search without a "us" row showing up in the table.
    TableWorld w;
    w.addApp("app", EStore::appStore, {"de", "jp"});
    w.track("app", "schach", "de");
    w.track("app", "将棋", "jp");
    seedScaleSearches(w);

    const KeywordTable table = awaitTask(w.builder.buildKeywordTable("app"));
    ASSERT_EQ(table.rows.size(), 2u);
    for (const KeywordRow &row : table.rows)
        EXPECT_NE(row.keyword.marketCode, "us");
    const KeywordRow &de = table.rows[0].keyword.marketCode == "de" ? table.rows[0] : table.rows[1];
    EXPECT_EQ(de.rank(), 3);
    EXPECT_EQ(de.rankBefore(), 1);
    EXPECT_EQ(de.dayBefore(), "2026-12-29");
    EXPECT_EQ(de.answerSize, 7);
    // The typical sizes are 1,000 in "de" and 10,000 in "us"; with one added to each the scale is
    // about 0.1001. The own app's 40 ratings among the seven do not pull it down.
    EXPECT_NEAR(table.marketScales.at("de"), 1001.0 / 10001.0, 1e-3);
    // No search was stored for "jp", so there is nothing to compare and the scale stays at 1.
    EXPECT_EQ(table.marketScales.at("jp"), 1.0);
    EXPECT_EQ(table.ownSizes.at("de"), 40);
    const KeywordRow &jp = table.rows[0].keyword.marketCode == "jp" ? table.rows[0] : table.rows[1];
    EXPECT_EQ(jp.verdict, EStance::unchecked);
}

TEST(KeywordTableBuilder, PlayAppScalesAreOne)
{
    // The same searches are stored, but for "us" and "de". The app's market is "gp-de", so the
    // phrase matches and the market does not: the row stays unchecked and the scale stays 1.
    TableWorld w;
    w.addApp("gp", EStore::googlePlay, {"gp-de"});
    w.track("gp", "schach", "gp-de");
    seedScaleSearches(w);
    const KeywordTable table = awaitTask(w.builder.buildKeywordTable("gp"));
    EXPECT_EQ(table.marketScales.at("gp-de"), 1.0);
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.rows[0].verdict, EStance::unchecked);
}

TEST(KeywordTableBuilder, ExtraPhrasesBecomeUnsavedRowsWhereNotTracked)
{
    TableWorld w;
    w.addApp("app", EStore::appStore, {"de", "jp"});
    w.track("app", "schach", "de");
    // The phrase with a leading space is a phrase of its own, and the repeated one counts once. In
    // "de" plain "schach" is already tracked, so only the spaced one is added there; "jp" gets
    // both. That makes one tracked and three unsaved rows.
    const KeywordTable table =
        awaitTask(w.builder.buildKeywordTable("app", std::nullopt, {"schach", " schach", "schach"}));
    QStringList uids;
    for (const KeywordRow &row : table.rows)
        uids << row.keyword.uid;
    // Tracked first; then per market each distinct phrase, unchanged (no trimming).
    EXPECT_EQ(uids, QStringList({"app:schach:de", " schach|de", "schach|jp", " schach|jp"}));
    // This is "schach|jp". An unsaved row has a bar between phrase and market in its uid and no
    // app id, so it cannot be mistaken for a tracked one.
    const KeywordRow &unsaved = table.rows[2];
    EXPECT_EQ(unsaved.keyword.origin, "typed");
    EXPECT_EQ(unsaved.keyword.proof, "unchecked");
    EXPECT_FALSE(unsaved.keyword.brand || unsaved.keyword.muted || unsaved.keyword.favorite);
    // An unsaved row has no moment of tracking, so it takes the current one from the builder's
    // clock.
    EXPECT_EQ(unsaved.keyword.since, QDateTime(QDate(2026, 12, 31), QTime(8, 0), Qt::UTC));
}

TEST(KeywordTableBuilder, RowsHoldTheKeywordsOfTheTableMarketsInTheirOrder)
{
    // Keywords come in the order they were tracked, then by phrase.
    TableWorld w;
    // The phrases are tracked out of alphabetical order and over three markets, so that neither
    // the order of adding nor the order of the markets can give the expected list by chance.
    w.addApp("app", EStore::googlePlay, {"gp-de", "gp-fr", "gp-jp"});
    w.track("app", "schach", "gp-de");
    w.track("app", "echecs", "gp-fr");
    w.track("app", "uhr", "gp-de");
    w.track("app", "shogi", "gp-jp");
    struct Case
    {
        std::optional<QStringList> markets;
        QStringList extraPhrases;
        QStringList uids;
    };
    // Naming "gp-jp" before "gp-fr" does not change the order of tracked rows. A market that the
    // app does not have gives no rows of its own, yet an extra phrase still gets a row there:
    // "uhr" is already tracked in "gp-de", so only "uhr|gp-us" is added.
    const Case cases[] = {
        {std::nullopt, {}, {"app:echecs:gp-fr", "app:schach:gp-de", "app:shogi:gp-jp", "app:uhr:gp-de"}},
        {QStringList{"gp-de"}, {}, {"app:schach:gp-de", "app:uhr:gp-de"}},
        {QStringList{"gp-jp", "gp-fr"}, {}, {"app:echecs:gp-fr", "app:shogi:gp-jp"}},
        {QStringList{"gp-us"}, {}, {}},
        {QStringList{"gp-de", "gp-us"}, {"uhr"}, {"app:schach:gp-de", "app:uhr:gp-de", "uhr|gp-us"}},
    };
    for (const Case &c : cases) {
        const KeywordTable table = awaitTask(w.builder.buildKeywordTable("app", c.markets, c.extraPhrases));
        QStringList uids;
        for (const KeywordRow &row : table.rows)
            uids << row.keyword.uid;
        EXPECT_EQ(uids, c.uids) << (c.markets ? c.markets->join(",") : QString("the app's")).toStdString();
    }
}

TEST(KeywordTableBuilder, RemembersOnlyDefaultTablesOfTheLastFiveApps)
{
    TableWorld w;
    // Six apps are one more than the builder remembers.
    for (int i = 0; i < 6; ++i) {
        w.addApp(QString("app%1").arg(i), EStore::appStore, {"us"}, QString("own%1").arg(i));
        w.track(QString("app%1").arg(i), "chess", "us");
    }
    awaitTask(w.builder.buildKeywordTable("app0"));
    ASSERT_TRUE(w.builder.rememberedTable("app0"));
    // The default table has the one tracked row. The build with "clock" below would have two, so a
    // count that stays 1 shows that it did not take the place of the default table.
    EXPECT_EQ(w.builder.rememberedTable("app0")->rows.size(), 1u);

    // Built with markets or extra phrases: the remembered table stays the default one.
    awaitTask(w.builder.buildKeywordTable("app0", std::nullopt, {"clock"}));
    // Markets that are passed in count as a choice even when they are the same as the app's own.
    awaitTask(w.builder.buildKeywordTable("app0", QStringList{"us"}));
    EXPECT_EQ(w.builder.rememberedTable("app0")->rows.size(), 1u);
    EXPECT_FALSE(w.builder.rememberedTable("app1"));

    // Together with app0 these make six default tables, so the fifth build here pushes app0 out.
    for (int i = 1; i < 6; ++i)
        awaitTask(w.builder.buildKeywordTable(QString("app%1").arg(i)));
    EXPECT_FALSE(w.builder.rememberedTable("app0"));
    for (int i = 1; i < 6; ++i)
        EXPECT_TRUE(w.builder.rememberedTable(QString("app%1").arg(i))) << i;

    // Building an app again makes it the newest: the next new one drops app2, not app1.
    awaitTask(w.builder.buildKeywordTable("app1"));
    // After the loop the order from oldest to newest is app1 to app5. Building app1 again makes it
    // app2, app3, app4, app5, app1, so the new table for app0 drops app2.
    awaitTask(w.builder.buildKeywordTable("app0"));
    EXPECT_TRUE(w.builder.rememberedTable("app1"));
    EXPECT_FALSE(w.builder.rememberedTable("app2"));
}

TEST(KeywordTableBuilder, AnUntrackedAppFailsAndIsNotRemembered)
{
    TableWorld w;
    // FAIL ends the test function at once, so the check after the catch runs only when the build
    // did throw.
    try {
        awaitTask(w.builder.buildKeywordTable("nobody"));
        FAIL() << "no error";
    } catch (const OperationError &error) {
        EXPECT_EQ(error.message(), "This app is no longer in the list.");
    }
    // A failed build must leave no remembered table behind, or the next look at this app would
    // find one that was never finished.
    EXPECT_FALSE(w.builder.rememberedTable("nobody"));
}

TEST(KeywordTableBuilder, ChosenModuleNumbersJudgeTheRows)
{
    TableWorld w;
    w.addApp("app", EStore::appStore, {"de"});
    w.track("app", "schach", "de");
    w.track("app", "uhr", "de");
    seedScaleSearches(w);
    // "uhr" has a search but gets no number from "astro", so its row can show what happens when
    // the chosen source has nothing to say about a phrase.
    w.search("uhr", "de", "2026-12-30", {test::cardOf("x", "Uhr", 10)});
    StoreListing listing;
    listing.appId = "app";
    listing.marketCode = "de";
    listing.name = "Schach Uhr";
    awaitTask(w.listings.saveListing(listing));
    PhraseNumber number = test::phraseNumberOf("astro", "de", "schach", "2026-12-30", 3, 90);
    awaitTask(w.numbers.savePhraseNumbers({number}));
    // Both leads of the App Store are set to the "astro" source, so its numbers and not the
    // built-in ones are used to judge the rows.
    w.settings.leads.byStore[EStore::appStore] = {NumberLead::source("astro"), NumberLead::source("astro")};

    const KeywordTable table = awaitTask(w.builder.buildKeywordTable("app"));
    ASSERT_EQ(table.rows.size(), 2u);
    // The rows are picked by phrase, so this test does not depend on their order.
    const KeywordRow &schach = table.rows[0].keyword.phrase == "schach" ? table.rows[0] : table.rows[1];
    const KeywordRow &uhr = table.rows[0].keyword.phrase == "uhr" ? table.rows[0] : table.rows[1];
    ASSERT_TRUE(schach.numberResults);
    EXPECT_EQ(schach.numberResults->volume.value, 3);
    EXPECT_EQ(schach.numberResults->volume.trace, QStringList{"astro"});
    // The built-in numbers would hold it (ranked 3rd); the module's demand of 3 keeps it, named and in the top.
    EXPECT_EQ(schach.spot, EListingSpot::name);
    EXPECT_EQ(schach.verdict, EStance::keep);
    // With no "astro" number the row reports the gap and gets the verdict for missing data. It
    // does not fall back on the built-in numbers, although its search is there.
    EXPECT_EQ(uhr.verdict, EStance::noData);
    EXPECT_EQ(uhr.numberResults->volume.gap, ESourceGap::noNumber);
}

TEST(KeywordTableBuilder, ReadsTheFileAsItWasWhenTheBuildBegan)
{
    // Writes sent while the build waits for its reads come after all of them: the rows and
    // their numbers are of one moment, and the next build has the writes.
    TableWorld w;
    w.addApp("app", EStore::appStore, {"de"});
    w.track("app", "schach", "de");
    w.settings.leads.byStore[EStore::appStore] = {NumberLead::source("astro"), NumberLead::source("astro")};
    // The build is started here but awaited only after both writes have been sent. Awaiting it at
    // once would finish it before the writes and the test would show nothing.
    auto building = w.builder.buildKeywordTable("app");
    TrackedKeyword uhr;
    uhr.uid = "app:uhr:de";
    uhr.appId = "app";
    uhr.phrase = "uhr";
    uhr.marketCode = "de";
    uhr.since = QDateTime(QDate(2026, 12, 3), QTime(0, 0), Qt::UTC);
    auto tracking = w.keywords.addKeywordRows({uhr});
    auto numbering = w.numbers.savePhraseNumbers({test::phraseNumberOf("astro", "de", "schach", "2026-12-30", 3, 90)});
    // The tasks are moved into awaitTask, so each can be awaited only once. The second build
    // starts after both writes have finished and so has to see them.
    const KeywordTable before = awaitTask(std::move(building));
    awaitTask(std::move(tracking));
    awaitTask(std::move(numbering));
    const KeywordTable after = awaitTask(w.builder.buildKeywordTable("app"));
    struct Case
    {
        const char *name;
        // A reference avoids copying a whole table; both tables live to the end of the test,
        // longer than the cases.
        const KeywordTable &table;
        QStringList uids;
        std::optional<int> schachVolume;
    };
    // The two writes touch different stores, a keyword and a number. The first table must have
    // neither of them and the second both, so a table with only one would be a mix of two moments.
    const Case cases[] = {
        {"built while the writes waited", before, {"app:schach:de"}, std::nullopt},
        {"built after them", after, {"app:schach:de", "app:uhr:de"}, 3},
    };
    for (const Case &c : cases) {
        QStringList uids;
        for (const KeywordRow &row : c.table.rows)
            uids << row.keyword.uid;
        EXPECT_EQ(uids, c.uids) << c.name;
        ASSERT_FALSE(c.table.rows.empty()) << c.name;
        // "schach" comes first in both tables, since "uhr" was tracked a day later.
        const KeywordRow &schach = c.table.rows.front();
        ASSERT_TRUE(schach.numberResults) << c.name;
        EXPECT_EQ(schach.numberResults->volume.value, c.schachVolume) << c.name;
    }
}

// Qt takes a plain function as message handler, which cannot carry state, so the lines are kept in
// a global list. Messages may come from other threads as well, hence the lock.
QMutex loggedMutex;
QStringList logged;

void keepLine(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&loggedMutex);
    logged << message;
}

// Runs python3's sqlite3 over the file and gives what the script prints.
QString pythonRead(const QString &file, const QString &script)
{
    // The file is read by another process, so the result shows what is stored on disk and not what
    // the app's own connection holds in memory. The script finds the open database as db; the
    // result is empty when python3 cannot be started or prints nothing.
    QProcess python;
    python.start("python3", {"-c", "import sqlite3, sys\ndb = sqlite3.connect(sys.argv[1])\n" + script, file});
    python.waitForFinished(30000);
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

// A high surrogate with no low one after it: text no UTF-8 can carry as it is.
QString loneSurrogate(const QString &before, const QString &after)
{
    return before + QChar(char16_t(0xD83D)) + after;
}

TEST(KeywordTableBuilder, OddTextPassesRowsUnchanged)
{
    struct Case
    {
        const char *name;
        QString phrase;
        bool keptAsTyped; // false: read back as UTF-8 carries it, a lone surrogate as U+FFFD
    };
    const std::vector<Case> cases = {
        {"quotes", QStringLiteral("say \"hi\" 'now'"), true},
        {"a tab", QStringLiteral("tab\there"), true},
        {"a line break", QStringLiteral("two\nlines"), true},
        {"emoji", QStringLiteral("chess ♟️ 👑 board"), true},
        {"right to left", QStringLiteral("שחמט אונליין"), true},
        {"right to left with a mark", QStringLiteral("شطرنج\u200F online"), true},
        {"ampersands", QStringLiteral("b&w & co &amp;"), true},
        {"a lone surrogate", loneSurrogate("chess ", " clock"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a world of its own, so odd text from one case cannot reach the next.
        TableWorld w;
        w.addApp("app", EStore::appStore, {"de"});
        w.track("app", c.phrase, "de");
        // A title of 100,000 characters and one with a lone surrogate lead the search.
        QString longTitle = c.phrase;
        // The title starts with the phrase and grows by ten characters a turn until it has at
        // least 100,000. Its full length is compared further down, so a title cut on the way would
        // show.
        while (longTitle.size() < 100000)
            longTitle += QStringLiteral(" uhr brett");
        w.search(c.phrase, "de", "2026-12-29", {test::cardOf("own", c.phrase, 10)});
        w.search(c.phrase, "de", "2026-12-30",
                 {test::cardOf("x", longTitle, 10), test::cardOf("y", loneSurrogate("Schach ", ""), 10),
                  test::cardOf("own", "Best " + c.phrase, 10)});
        StoreListing listing;
        listing.appId = "app";
        listing.marketCode = "de";
        listing.name = "Best " + c.phrase;
        awaitTask(w.listings.saveListing(listing));
        // The dump is the SQL that would make the whole database again, so two equal dumps mean
        // the same schema and the same rows. It is taken after the last write and before the
        // build.
        const QString dump = "print(list(db.iterdump()))";
        const QString before = pythonRead(w.home.filePath("db.sqlite"), dump);

        const KeywordTable table = awaitTask(w.builder.buildKeywordTable("app"));
        ASSERT_EQ(table.rows.size(), 1u);
        const KeywordRow &row = table.rows[0];
        const QString stored = withoutLoneSurrogates(c.phrase);
        EXPECT_EQ(row.keyword.phrase, c.keptAsTyped ? c.phrase : stored);
        // This checks the case's own flag against the helper, so a case marked the wrong way fails
        // here.
        EXPECT_EQ(c.keptAsTyped, stored == c.phrase);
        EXPECT_EQ(row.keyword.uid, "app:" + stored + ":de");
        // The own app comes after the long title and the one with the surrogate, so it ranks 3 of
        // 3; on the day before it was alone and ranked 1. Both ranks are found only if the odd
        // phrase still matches its searches.
        EXPECT_EQ(row.rank(), 3);
        EXPECT_EQ(row.rankBefore(), 1);
        EXPECT_EQ(row.answerSize, 3);
        // The listing name is "Best " and then the phrase, so the phrase must be found inside it
        // in the same form as the row holds it.
        EXPECT_EQ(row.spot, EListingSpot::name);
        ASSERT_EQ(row.leaders().size(), 3u);
        EXPECT_EQ(row.leaders()[0].name.size(), longTitle.size());
        EXPECT_EQ(row.leaders()[1].name, QStringLiteral("Schach \uFFFD"));
        EXPECT_EQ(row.leaders()[2].name, "Best " + row.keyword.phrase);
        // The long title and the own one start with the phrase; the surrogate one does not.
        EXPECT_EQ(row.leaderRelevance(), std::vector<double>({1, 0, 1}));
        EXPECT_EQ(pythonRead(w.home.filePath("db.sqlite"), dump), before);
    }
}

// Runs the sqlite3 shell over the file; gives its exit code.
int sqliteShell(const QString &file, const QString &sql)
{
    // The statement runs outside the app and so gets round the checks of its stores. A shell that
    // crashed gives -1, so a caller that asks for 0 does not take it for a success.
    QProcess shell;
    shell.start("sqlite3", {file, sql});
    shell.waitForFinished(30000);
    return shell.exitStatus() == QProcess::NormalExit ? shell.exitCode() : -1;
}

TEST(KeywordTableBuilder, AReadingThatDoesNotDecodeGivesWayToTheNewestThatDoes)
{
    // Each case spoils the "uhr" searches of 2026-12-30 (the latest) or 2026-12-29 (the
    // reading before it); "schach" and "brett" stay sound. A latest reading that does not
    // decode, in any field, gives way to the reading before it; a reading before it that does
    // not decode leaves the latest without a move; with both spoiled the phrase reads as
    // never searched.
    struct Case
    {
        // The default rank of 1 fits the cases that fall back to 2026-12-29, where the own app was
        // alone. The cases that spoil the earlier day show 2026-12-30 instead, where another app
        // leads, and so give 2.
        const char *name;
        const char *sql;
        const char *day; // the day the one log line names
        const char *shown = nullptr; // the day the "uhr" row shows; none: never searched
        int rank = 1; // its rank that day
    };
    // Statements without a day in their condition spoil both searches, so those cases name no day
    // to show. They still expect one log line, and it names the later day. The others differ in
    // what is wrong with the JSON: cut short, the wrong type, a missing id or a number out of
    // range.
    const Case cases[] = {
        {"leaders cut short", "UPDATE d_b_snapshot_items SET leaders = '{\"no\":' WHERE phrase = 'uhr';", "2026-12-30"},
        {"leaders not a list",
         "UPDATE d_b_snapshot_items SET leaders = '{\"id\":\"own\"}' WHERE phrase = 'uhr' AND day = '2026-12-30';",
         "2026-12-30", "2026-12-29"},
        {"a leader not an object",
         "UPDATE d_b_snapshot_items SET leaders = '[\"own\"]' WHERE phrase = 'uhr' AND day = '2026-12-30';",
         "2026-12-30", "2026-12-29"},
        {"a leader without an id",
         "UPDATE d_b_snapshot_items SET leaders = '[{\"n\":\"Uhr\",\"r\":1}]' WHERE phrase = 'uhr' AND "
         "day = '2026-12-30';",
         "2026-12-30", "2026-12-29"},
        {"ratings as text",
         "UPDATE d_b_snapshot_items SET leaders = '[{\"id\":\"own\",\"n\":\"Uhr\",\"r\":\"ten\"}]' WHERE "
         "phrase = 'uhr' AND day = '2026-12-30';",
         "2026-12-30", "2026-12-29"},
        {"ratings past any number",
         "UPDATE d_b_snapshot_items SET leaders = '[{\"id\":\"own\",\"n\":\"Uhr\",\"r\":1e999}]' WHERE "
         "phrase = 'uhr' AND day = '2026-12-30';",
         "2026-12-30", "2026-12-29"},
        {"ratings past any integer",
         "UPDATE d_b_snapshot_items SET leaders = '[{\"id\":\"own\",\"n\":\"Uhr\",\"r\":99999999999999999999}]' "
         "WHERE phrase = 'uhr' AND day = '2026-12-30';",
         "2026-12-30", "2026-12-29"},
        {"stars as NaN",
         "UPDATE d_b_snapshot_items SET leaders = '[{\"id\":\"own\",\"n\":\"Uhr\",\"r\":1,\"st\":NaN}]' WHERE "
         "phrase = 'uhr' AND day = '2026-12-30';",
         "2026-12-30", "2026-12-29"},
        {"a title that is a number",
         "UPDATE d_b_snapshot_items SET leaders = '[{\"id\":\"own\",\"n\":7,\"r\":1}]' WHERE "
         "phrase = 'uhr' AND day = '2026-12-30';",
         "2026-12-30", "2026-12-29"},
        {"empty leaders text",
         "UPDATE d_b_snapshot_items SET leaders = '' WHERE phrase = 'uhr' AND day = '2026-12-30';", "2026-12-30",
         "2026-12-29"},
        {"ranking cut short",
         "UPDATE d_b_snapshot_items SET ranking = '[1,2' WHERE phrase = 'uhr' AND day = '2026-12-30';", "2026-12-30",
         "2026-12-29"},
        {"ranking holding a number",
         "UPDATE d_b_snapshot_items SET ranking = '[\"own\",2]' WHERE phrase = 'uhr' AND day = '2026-12-30';",
         "2026-12-30", "2026-12-29"},
        {"ranking as JSON null",
         "UPDATE d_b_snapshot_items SET ranking = 'null' WHERE phrase = 'uhr' AND day = '2026-12-30';", "2026-12-30",
         "2026-12-29"},
        {"ranking and leaders of one search make one line",
         "UPDATE d_b_snapshot_items SET ranking = '{', leaders = '{' WHERE phrase = 'uhr' AND day = '2026-12-30';",
         "2026-12-30", "2026-12-29"},
        {"the latest and the reading before make one line",
         "UPDATE d_b_snapshot_items SET ranking = '{' WHERE phrase = 'uhr';", "2026-12-30"},
        {"the reading before cut short",
         "UPDATE d_b_snapshot_items SET ranking = '[1,2' WHERE phrase = 'uhr' AND day = '2026-12-29';", "2026-12-29",
         "2026-12-30", 2},
        {"the reading before as an object",
         "UPDATE d_b_snapshot_items SET ranking = '{\"own\":1}' WHERE phrase = 'uhr' AND day = '2026-12-29';",
         "2026-12-29", "2026-12-30", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TableWorld w;
        w.addApp("app", EStore::appStore, {"de"});
        // By phrase the rows come out as "brett", "schach", "uhr". The two others are there to
        // show that a spoiled reading does not harm the rows read in the same build.
        w.track("app", "schach", "de");
        w.track("app", "uhr", "de");
        w.track("app", "brett", "de");
        seedScaleSearches(w);
        // The own app was first and alone on the earlier day and is second on the later one, so
        // rank and day together tell which of the two readings a row shows.
        w.search("uhr", "de", "2026-12-29", {test::cardOf("own", "Uhr", 10)});
        w.search("uhr", "de", "2026-12-30", {test::cardOf("x", "Uhr", 10), test::cardOf("own", "Uhr", 10)});
        w.search("brett", "de", "2026-12-29", {test::cardOf("own", "Brett", 10)});
        w.search("brett", "de", "2026-12-30", {test::cardOf("x", "Brett", 10), test::cardOf("own", "Brett", 10)});
        const QString file = w.home.filePath("db.sqlite");
        ASSERT_EQ(sqliteShell(file, c.sql), 0);
        const QString dump = "print(list(db.iterdump()))";
        // The dump is taken after the damage, so the comparison at the end asks for the spoiled
        // text to be still there.
        const QString before = pythonRead(file, dump);

        // The list is emptied before the handler goes in, since it still holds the lines of the
        // case before. The handler is in place only for the build and is taken out before the
        // first assertion that could leave the test.
        logged.clear();
        const QtMessageHandler previous = qInstallMessageHandler(&keepLine);
        const KeywordTable table = awaitTask(w.builder.buildKeywordTable("app"));
        qInstallMessageHandler(previous);

        ASSERT_EQ(table.rows.size(), 3u);
        for (const KeywordRow &row : table.rows) {
            const std::string phrase = row.keyword.phrase.toStdString();
            // In both kinds of case the move is missing: after a fallback to 2026-12-29 there is
            // no earlier search, and with the earlier day spoiled there is nothing to compare
            // 2026-12-30 with.
            if (row.keyword.phrase == "uhr" && c.shown) {
                EXPECT_EQ(row.day(), c.shown);
                EXPECT_EQ(row.rank(), c.rank);
                EXPECT_FALSE(row.rankBefore());
                continue;
            }
            if (row.keyword.phrase == "uhr") {
                EXPECT_EQ(row.verdict, EStance::unchecked);
                EXPECT_FALSE(row.rank());
                EXPECT_FALSE(row.rankBefore());
                EXPECT_FALSE(row.day());
                continue;
            }
            // These ranks are the same in each case: "schach" is third of seven and "brett" second
            // of two, both after being first the day before.
            EXPECT_EQ(row.rank(), row.keyword.phrase == "schach" ? 3 : 2) << phrase;
            EXPECT_EQ(row.rankBefore(), 1) << phrase;
            EXPECT_EQ(row.day(), "2026-12-30") << phrase;
        }
        // The page tells of the spoiled reading first.
        ASSERT_FALSE(table.unreadable.empty());
        EXPECT_EQ(table.unreadable.front().phrase, "uhr");
        EXPECT_EQ(table.unreadable.front().day, c.day);
        QStringList lines;
        for (const QString &line : std::as_const(logged))
            if (line.startsWith("Snapshots: left out"))
                lines << line;
        // One phrase gives one line, whether one field, two fields or both days are spoiled. Other
        // messages are filtered out first, and the full log is printed when the count is wrong.
        ASSERT_EQ(lines.size(), 1) << logged.join("\n").toStdString();
        EXPECT_TRUE(lines[0].contains(QString("\"uhr\" in de on %1").arg(c.day))) << lines[0].toStdString();
        // Nothing is repaired or lost: the file holds what it held.
        EXPECT_EQ(pythonRead(file, dump), before);
        // Two empty dumps would be equal as well, so this shows that python3 did read the file.
        EXPECT_FALSE(before.isEmpty());
    }
}

TEST(KeywordTableBuilder, BrokenTextAndEndlessNumbersInTheFile)
{
    // Written by the sqlite3 shell, as another program or a damaged disk might: bytes
    // that are no UTF-8, blobs in text columns, numbers past any integer.
    struct Case
    {
        const char *name;
        const char *sql;
        // An empty phrase marks a case where the build must throw; the rank and volume are then
        // not looked at, only the text in named.
        const char *phrase; // the "schach" row's phrase as read, in UTF-8; "" when the table fails
        std::optional<int> rank;
        std::optional<qint64> astroVolume;
        const char *named; // what the failure names
    };
    // The last three bytes are U+FFFD in UTF-8, the character that stands in for a byte that
    // cannot be decoded.
    const char *const bad = "schach\xEF\xBF\xBD";
    // Where leaders are replaced by a single card the rank stays 3, because it comes from the
    // ranking column, which those statements leave alone. In the first case the phrase is read
    // with U+FFFD while the number is still stored under "schach", so rank and volume are empty.
    // An infinite raw volume is let through, but an infinite or textual volume and an infinite
    // moment fail the build, naming table, key and column.
    const Case cases[] = {
        {"a phrase that is no UTF-8",
         "UPDATE d_b_keyword_items SET phrase = CAST(x'736368616368ff' AS TEXT) WHERE phrase = 'schach';"
         "UPDATE d_b_snapshot_items SET phrase = CAST(x'736368616368ff' AS TEXT) WHERE phrase = 'schach';",
         bad, std::nullopt, std::nullopt, ""},
        {"a title that is no UTF-8",
         "UPDATE d_b_snapshot_items SET leaders = "
         "CAST(x'5b7b226964223a226f776e222c226e223a2253636861636820fffe222c2272223a357d5d' "
         "AS TEXT) WHERE phrase = 'schach' AND day = '2026-12-30';",
         "schach", 3, 3, ""},
        {"leaders as a blob",
         "UPDATE d_b_snapshot_items SET leaders = CAST('[{\"id\":\"own\",\"n\":\"Schach\",\"r\":5}]' AS BLOB) "
         "WHERE phrase = 'schach' AND day = '2026-12-30';",
         "schach", 3, 3, ""},
        {"a listing name that is no UTF-8", "UPDATE d_b_listing_items SET name = CAST(x'ff536368616368' AS TEXT);",
         "schach", 3, 3, ""},
        {"negative ratings",
         "UPDATE d_b_snapshot_items SET leaders = '[{\"id\":\"own\",\"n\":\"Schach\",\"r\":-9223372036854775808}]' "
         "WHERE phrase = 'schach' AND day = '2026-12-30';",
         "schach", 3, 3, ""},
        {"an endless raw volume", "UPDATE d_b_phrase_number_items SET raw_volume = 9e999;", "schach", 3, 3, ""},
        {"an endless volume", "UPDATE d_b_phrase_number_items SET volume = 9e999;", "", std::nullopt, std::nullopt,
         "d_b_phrase_number_items (source = astro, market_code = de, phrase = schach, day = 2026-12-30), volume: "},
        {"a volume of text", "UPDATE d_b_phrase_number_items SET volume = 'NaN';", "", std::nullopt, std::nullopt,
         "d_b_phrase_number_items (source = astro, market_code = de, phrase = schach, day = 2026-12-30), volume: "},
        {"an endless moment",
         "UPDATE d_b_snapshot_items SET taken_at = -9e999 WHERE phrase = 'schach' AND day = '2026-12-30';", "",
         std::nullopt, std::nullopt,
         "d_b_snapshot_items (phrase = schach, market_code = de, day = 2026-12-30, source = apple), taken_at: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TableWorld w;
        w.addApp("app", EStore::appStore, {"de"});
        w.track("app", "schach", "de");
        w.track("app", "uhr", "de");
        seedScaleSearches(w);
        // This phrase is left whole by the statements aimed at "schach", and its rank of 1 is the
        // sign that the rest of the table was still read.
        w.search("uhr", "de", "2026-12-30", {test::cardOf("own", "Uhr", 10)});
        StoreListing listing;
        listing.appId = "app";
        listing.marketCode = "de";
        listing.name = "Schach Uhr";
        awaitTask(w.listings.saveListing(listing));
        awaitTask(w.numbers.savePhraseNumbers({test::phraseNumberOf("astro", "de", "schach", "2026-12-30", 3, 90)}));
        const QString file = w.home.filePath("db.sqlite");
        ASSERT_EQ(sqliteShell(file, c.sql), 0);
        const QString dump = "print(list(db.iterdump()))";
        const QString before = pythonRead(file, dump);

        try {
            const KeywordTable table = awaitTask(w.builder.buildKeywordTable("app"));
            // Reaching this line means that the build did not throw, so a case that expected a
            // failure is reported here.
            EXPECT_STRNE(c.phrase, "") << "the table was built";
            ASSERT_EQ(table.rows.size(), 2u);
            // The rows are told apart by "uhr", since the phrase of the other row may come back
            // changed.
            const KeywordRow &schach = table.rows[0].keyword.phrase == "uhr" ? table.rows[1] : table.rows[0];
            const KeywordRow &uhr = table.rows[0].keyword.phrase == "uhr" ? table.rows[0] : table.rows[1];
            EXPECT_EQ(schach.keyword.phrase.toStdString(), c.phrase);
            EXPECT_EQ(schach.rank(), c.rank);
            const auto astro = schach.numbersBySource.find("astro");
            // The row is const, so the source is looked up with find; a source that is not there
            // counts as an empty volume, the same as an entry without one.
            EXPECT_EQ(astro == schach.numbersBySource.end() ? std::nullopt : astro->second.volume, c.astroVolume);
            EXPECT_EQ(uhr.rank(), 1);
        } catch (const std::exception &error) {
            // The same rule from the other side: a case with a phrase must not end up here, and
            // its error text is printed when it does.
            EXPECT_STREQ(c.phrase, "") << error.what();
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(c.named)) << error.what();
        }
        EXPECT_EQ(pythonRead(file, dump), before);
    }
}

TEST(KeywordTableBuilder, AnUnknownEnumNameFailsTheTableNamingTableAndRow)
{
    struct Case
    {
        const char *name;
        QString sql;
        QString named; // the table and the row's key the failure names
    };
    // Each statement writes a name that the matching enum does not have. The key in the message
    // differs by table: one column for apps and keywords, six for formula results.
    const Case cases[] = {
        {"an app's store", "UPDATE d_b_app_items SET store = 'windowsStore' WHERE id = 'app';",
         "d_b_app_items (id = app)"},
        {"a keyword's origin", "UPDATE d_b_keyword_items SET origin = 'guess' WHERE phrase = 'uhr';",
         "d_b_keyword_items (uid = app:uhr:de)"},
        {"a formula result's verdict", "UPDATE d_b_formula_result_items SET verdict = 'brilliant';",
         "d_b_formula_result_items (module = calc, version = 2, app_id = app, market_code = de, phrase = "
         "schach, day = 2026-12-30)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TableWorld w;
        w.addApp("app", EStore::appStore, {"de"});
        w.track("app", "schach", "de");
        w.track("app", "uhr", "de");
        seedScaleSearches(w);
        // The result is saved with a valid verdict and changed in the file afterwards, as the
        // store takes an enum value and could not be given an unknown name. Without this row the
        // third statement would have nothing to change.
        FormulaResult result;
        result.module = "calc";
        result.version = "2";
        result.appId = "app";
        result.marketCode = "de";
        result.phrase = "schach";
        result.day = "2026-12-30";
        result.volume = 40;
        result.verdict = EStance::target;
        result.workedAt = QDateTime(QDate(2026, 12, 30), QTime(7, 0), Qt::UTC);
        awaitTask(w.numbers.saveFormulaResults({result}));
        const QString file = w.home.filePath("db.sqlite");
        ASSERT_EQ(sqliteShell(file, c.sql), 0);
        const QString dump = "print(list(db.iterdump()))";
        const QString before = pythonRead(file, dump);

        // Apps read afresh from the file, as on the next start; the world's own
        // repository holds the app from when it was added.
        AppsRepository apps{w.db};
        // This builder shares the world's other stores and settings, so only the source of the
        // apps differs. It holds the address of the local repository and a reference to the world,
        // and is destroyed before both at the end of each turn.
        KeywordTableBuilder builder{
            KeywordTableSources{&apps,
                                &w.keywords,
                                &w.numbers,
                                &w.snapshots,
                                [&w] { return w.settings; },
                                [] { return test::shippedRules(); },
                                {},
                                {},
                                {},
                                nullptr,
                                [] { return QDateTime(QDate(2026, 12, 31), QTime(8, 0), Qt::UTC); }}};
        try {
            awaitTask(builder.buildKeywordTable("app"));
            // Unlike FAIL, this records the failure and goes on, so the file is still compared
            // afterwards.
            ADD_FAILURE() << "the table was built";
        } catch (const std::exception &error) {
            // The message has to name both the table and the row's key, so that the one bad row
            // can be found among many.
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(c.named)) << error.what();
        }
        // Nothing is repaired or lost: the file holds what it held.
        EXPECT_EQ(pythonRead(file, dump), before);
        EXPECT_FALSE(before.isEmpty());
    }
}

} // namespace
} // namespace quorvel
