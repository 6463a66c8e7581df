/*
 * Checks the stores for keywords, search readings, listings and numbers on one SQLite file.
 * Keywords and readings are tied together by phrase and market, so the tests store rows built by
 * keyword() and reading() and look at which come back, in what order and with what recency.
 * Several tests also count the SQL statements caught by the fixture's log, as the number of reads
 * is part of what they hold fixed. Others compare string addresses to see that repeated texts
 * share one buffer. Listing tests set a market language lookup outside the fixture and reset it at
 * their end.
 */
#include "app/core/db/keyword_stores.h"
#include "tests/app/core/db/db_test_support.h"
#include "tests/app/core/records/row_samples.h"
#include "tests/app/core/settings/log_capture.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The stores work on the same database, so one can read what another wrote. The log keeps
// collecting from construction on, so a test that has already run statements clears it before the
// step it counts.
struct Fixture
{
    ScopedHome home;
    LocalDatabase db{home.filePath(QStringLiteral("db.sqlite"))};
    KeywordsStore keywords{db};
    SnapshotsStore snapshots{db};
    ListingsStore listings{db};
    NumbersStore numbers{db};
    StatementLog log;

    Fixture() { log.attach(db); }

    std::vector<DBSnapshotItem> snapshotRows()
    {
        // Sorting by source first lets tests use fixed indexes: source a on three days fills rows
        // 0 to 2, and a reading by b then comes at 3.
        return await(db.run([](SqliteSession &s) {
            return s.selectRows<DBSnapshotItem>({}, QStringLiteral("\"source\", \"day\", \"taken_at\""));
        }));
    }
};

// The value of since is in seconds from the epoch and is kept small, as it mainly sets the order
// in which keywords load. The note comes from trickyText, so comparing whole keywords also checks
// that such text survives storage.
TrackedKeyword keyword(const QString &uid, const QString &phrase, qint64 since, const QString &app = "app")
{
    TrackedKeyword k;
    k.uid = uid;
    k.appId = app;
    k.marketCode = "us";
    k.phrase = phrase;
    k.note = trickyText(7);
    k.since = QDateTime::fromSecsSinceEpoch(since);
    return k;
}

DBSnapshotItem reading(const QString &day, const QString &source, int hour, const QString &phrase = "run")
{
    // The ranking names its own source and day, ["a-2024-05-01"] for source a on that day, so a
    // result shows which reading it came from. The final 0 is the recency, which is worked out
    // when the row is stored.
    return DBSnapshotItem{phrase,
                          "us",
                          day,
                          source,
                          QStringLiteral("[\"%1-%2\"]").arg(source, day),
                          "[]",
                          QDateTime(QDate::fromString(day, Qt::ISODate), QTime(hour, 0), Qt::UTC),
                          0};
}

} // namespace

TEST(KeywordsStore, InsertsIgnoringCollisionsAndAnnouncesOnlyNewKeywords)
{
    Fixture f;
    QStringList announced;
    QObject::connect(&f.keywords, &KeywordsStore::keywordsChanged, [&](const QString &id) { announced << id; });
    // An empty list ends before any statement is run, which the count of zero INSERTs confirms.
    EXPECT_EQ(await(f.keywords.addKeywordRows({})), 0);
    EXPECT_EQ(f.log.count("INSERT"), 0);

    const std::vector<TrackedKeyword> first = {keyword("k1", "beta", 10), keyword("k2", "alpha", 10),
                                               keyword("k3", "gamma", 5)};
    EXPECT_EQ(await(f.keywords.addKeywordRows(first)), 3);
    ASSERT_TRUE(spinUntil([&] { return announced.size() == 1; }));
    // Same uid, and same app/market/phrase under another uid: both ignored.
    EXPECT_EQ(await(f.keywords.addKeywordRows({keyword("k1", "delta", 1), keyword("k9", "alpha", 1)})), 0);
    // Gives a wrongly sent signal the chance to arrive before the count is checked again.
    QCoreApplication::processEvents();
    EXPECT_EQ(announced.size(), 1);

    const auto loaded = await(f.keywords.loadAppKeywords("app"));
    ASSERT_EQ(loaded.size(), 3u);
    // Keywords load by since and then by phrase: gamma with 5 comes first, and alpha and beta,
    // both with 10, follow by phrase although beta was added earlier.
    EXPECT_EQ(loaded[0].phrase, "gamma");
    EXPECT_EQ(loaded[1].phrase, "alpha");
    EXPECT_EQ(loaded[2].phrase, "beta");
    // The whole keyword is compared, so the ignored k9 with the same phrase has changed neither
    // its uid nor its since.
    EXPECT_EQ(loaded[1], first[1]);
}

// A huge import's keywords each holding their own copy of the app id and market code would
// weigh tens of megabytes: the read gives every keyword of a market the same text.
TEST(KeywordsStore, ReadKeywordsShareTheAppAndEachMarketsText)
{
    Fixture f;
    std::vector<TrackedKeyword> stored;
    for (int i = 0; i < 6; ++i) {
        TrackedKeyword k = keyword(QStringLiteral("k%1").arg(i), QStringLiteral("phrase %1").arg(i), i);
        // Odd numbers go to "de" and even ones to "us". As since rises with i, the keywords load
        // in the stored order, and loaded[i % 2] is the first one of the same market.
        k.marketCode = i % 2 ? "de" : "us";
        stored.push_back(k);
    }
    await(f.keywords.addKeywordRows(stored));
    const auto loaded = await(f.keywords.loadAppKeywords("app"));
    ASSERT_EQ(loaded.size(), stored.size());
    for (size_t i = 0; i < loaded.size(); ++i) {
        EXPECT_EQ(loaded[i], stored[i]) << i;
        // Equal addresses mean that the strings share one buffer; equal text alone would also hold
        // for separate copies.
        EXPECT_EQ(loaded[i].appId.constData(), loaded[0].appId.constData()) << i;
        EXPECT_EQ(loaded[i].marketCode.constData(), loaded[i % 2].marketCode.constData()) << i;
    }
    EXPECT_NE(loaded[0].marketCode.constData(), loaded[1].marketCode.constData());
}

TEST(KeywordsStore, SearchedKeywordsAreThoseWithAReadingOfTheirPhraseAndMarketOnTheDays)
{
    Fixture f;
    TrackedKeyword inMarket = keyword("k1", "run", 20);
    TrackedKeyword elsewhere = keyword("k2", "run", 10);
    // The same phrase in another market must not count as searched, since the reading of "run"
    // below is for "us".
    elsewhere.marketCode = "de";
    TrackedKeyword earlier = keyword("k3", "walk", 15);
    TrackedKeyword never = keyword("k4", "jump", 5);
    TrackedKeyword later = keyword("k5", "swim", 1);
    TrackedKeyword otherApp = keyword("k6", "run", 1, "other");
    await(f.keywords.addKeywordRows({inMarket, elsewhere, earlier, never, later, otherApp}));
    await(f.snapshots.storeSnapshotRows({reading("2024-05-02", "a", 9, "run"), reading("2024-05-01", "a", 9, "walk"),
                                         reading("2024-05-03", "b", 9, "swim")}));

    const QStringList window = {"2024-05-02", "2024-05-03"};
    // Of the app's five keywords two remain: "swim", read on the 3rd, and "run" in "us", read on
    // the 2nd. "walk" was read a day too early and "jump" not at all.
    const auto searched = await(f.keywords.loadSearchedAppKeywords("app", window));
    ASSERT_EQ(searched.size(), 2u);
    // In the order of loadAppKeywords, by `since`.
    EXPECT_EQ(searched[0], later);
    EXPECT_EQ(searched[1], inMarket);

    EXPECT_EQ(await(f.keywords.loadSearchedAppKeywords("app", {"2024-05-01"})).front(), earlier);
    EXPECT_TRUE(await(f.keywords.loadSearchedAppKeywords("app", {"2024-04-30"})).empty());
    // No days means no keywords, not a search without a limit on days.
    EXPECT_TRUE(await(f.keywords.loadSearchedAppKeywords("app", {})).empty());
    // Five of the six stored keywords, as k6 belongs to the other app.
    EXPECT_EQ(await(f.keywords.loadAppKeywords("app")).size(), 5u);
}

TEST(SnapshotsStore, RecencyFollowsEachSourcesReadingsDayByDay)
{
    Fixture f;
    for (const char *day : {"2024-05-01", "2024-05-02", "2024-05-03"})
        await(f.snapshots.storeSnapshotRow(reading(day, "a", 9)));
    auto rows = f.snapshotRows();
    ASSERT_EQ(rows.size(), 3u);
    // Within one source the newest reading has recency 1, the one before it 2 and older ones 0.
    // With three days stored in turn, the first has gone from 1 over 2 to 0.
    EXPECT_EQ(rows[0].recency, 0);
    EXPECT_EQ(rows[1].recency, 2);
    EXPECT_EQ(rows[2].recency, 1);

    // Reading the newest day again keeps its recency and leaves older days alone.
    auto again = reading("2024-05-03", "a", 11);
    again.ranking = "[\"again\"]";
    await(f.snapshots.storeSnapshotRow(again));
    rows = f.snapshotRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].recency, 1);
    EXPECT_EQ(rows[2].ranking, "[\"again\"]");
    EXPECT_EQ(rows[1].recency, 2);

    // A first reading by another source touches none of the first source's rows.
    await(f.snapshots.storeSnapshotRow(reading("2024-05-03", "b", 8)));
    rows = f.snapshotRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3].source, "b");
    EXPECT_EQ(rows[3].recency, 1);
    EXPECT_EQ(rows[0].recency, 0);
    EXPECT_EQ(rows[1].recency, 2);

    // The upkeep agrees with the rebuild from days alone.
    const auto kept = rows;
    // Works out the recency of the stored rows anew. A difference would mean that the step by step
    // upkeep in storeSnapshotRow had drifted.
    await(f.db.recomputeSnapshotRecency());
    EXPECT_EQ(f.snapshotRows(), kept);
}

TEST(SnapshotsStore, FirstReadingOfADayGivesThePreviousReadingOfAnySource)
{
    Fixture f;
    // Nothing was read before this day, so there is no previous reading to give.
    EXPECT_EQ(await(f.snapshots.storeSnapshotRow(reading("2024-05-01", "a", 9))), std::nullopt);
    await(f.snapshots.storeSnapshotRow(reading("2024-05-01", "b", 10)));
    // The 1st has two readings, a at 9 and b at 10. The later one is given back although it comes
    // from another source than the row being stored.
    const auto previous = await(f.snapshots.storeSnapshotRow(reading("2024-05-02", "a", 9)));
    ASSERT_TRUE(previous.has_value());
    EXPECT_EQ(previous->day, "2024-05-01");
    EXPECT_EQ(previous->ranking, QStringList{"b-2024-05-01"});
    // Not the first reading of that day any more.
    EXPECT_EQ(await(f.snapshots.storeSnapshotRow(reading("2024-05-02", "b", 9))), std::nullopt);
}

TEST(SnapshotsStore, SourcesAreProbedOneByOne)
{
    Fixture f;
    EXPECT_TRUE(await(f.snapshots.snapshotSourcesOf("us")).isEmpty());
    // With no sources a single probe is enough to find that out.
    EXPECT_EQ(f.log.count("SELECT min(source)"), 1);
    for (const char *source : {"c", "a", "b"})
        await(f.snapshots.storeSnapshotRow(reading("2024-05-01", source, 9)));
    f.log.clear();
    EXPECT_EQ(await(f.snapshots.snapshotSourcesOf("us")), (QStringList{"a", "b", "c"}));
    // One probe for each of the three sources and a last one that finds no further source.
    EXPECT_EQ(f.log.count("SELECT min(source)"), 4);
    EXPECT_TRUE(await(f.snapshots.snapshotSourcesOf("gb")).isEmpty());
}

TEST(SnapshotsStore, SearchHistoryKeepsTheLastReadingOfEachDay)
{
    Fixture f;
    f.log.clear();
    // Without any source for the market there is nothing to look up, so no rows are selected.
    EXPECT_TRUE(await(f.snapshots.searchSnapshotsOf("run", "us")).empty());
    EXPECT_EQ(f.log.count("SELECT * FROM"), 0);

    // The last reading wins on each day: b at 10 on the 1st and c at 8 on the 3rd, even though a
    // was listed after c. On the 2nd both are from 12, a tie.
    await(f.snapshots.storeSnapshotRows({reading("2024-05-01", "a", 9), reading("2024-05-01", "b", 10),
                                         reading("2024-05-02", "a", 12), reading("2024-05-02", "b", 12),
                                         reading("2024-05-03", "c", 8), reading("2024-05-03", "a", 7)}));
    const auto all = await(f.snapshots.searchSnapshotsOf("run", "us"));
    ASSERT_EQ(all.size(), 3u);
    // The days come newest first, so the 1st is at index 2.
    EXPECT_EQ(all[0].day, "2024-05-03");
    EXPECT_EQ(all[0].source, "c");
    EXPECT_EQ(all[2].source, "b");

    // Equal times: the first row read is kept.
    std::vector<DBSnapshotItem> tie = {reading("2024-05-02", "a", 12), reading("2024-05-02", "b", 12)};
    EXPECT_EQ(latestSnapshotPerPhraseDay(tie).front().source, "a");
    EXPECT_TRUE(latestSnapshotPerPhraseDay({}).empty());

    // Three sources and a count of 2 read at most 6 rows and give 2 days.
    f.log.clear();
    const auto two = await(f.snapshots.searchSnapshotsOf("run", "us", 2));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1].day, "2024-05-02");
    const auto statements = f.log.statements();
    ASSERT_FALSE(statements.isEmpty());
    // The limit is part of the statement with a bound value, so surplus rows are not read from the
    // database only to be dropped.
    EXPECT_TRUE(statements.last().contains("LIMIT ?"));
}

TEST(SnapshotsStore, AnUnreadableReadingIsLeftOutOfTheHistory)
{
    struct Case
    {
        const char *name;
        QString leaders;
        QString ranking;
    };
    // Each case spoils one of the two JSON columns and leaves the other a valid empty list, so the
    // column named in the case is what makes the reading unreadable.
    const Case cases[] = {
        {"leaders that are not JSON", "[{", "[]"},   {"leaders that are no list", "{\"a\": 1}", "[]"},
        {"a leader that is no object", "[3]", "[]"}, {"a ranking that is not JSON", "[]", "nope"},
        {"a ranking of numbers", "[]", "[1, 2]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        DBSnapshotItem bad = reading("2024-05-02", "a", 9);
        bad.leaders = c.leaders;
        bad.ranking = c.ranking;
        // The bad one last, so that storing reads only good days before it.
        await(f.snapshots.storeSnapshotRows({reading("2024-05-01", "a", 9), reading("2024-05-03", "a", 9), bad}));
        // Capturing begins after the rows are stored, so that the line counted below is the one
        // from reading the history.
        LogCapture log;
        const auto history = await(f.snapshots.searchSnapshotsOf("run", "us"));
        // The bad day lies between two good ones, so both neighbours must survive it and the read
        // must not stop there.
        ASSERT_EQ(history.size(), 2u);
        EXPECT_EQ(history[0].day, "2024-05-03");
        EXPECT_EQ(history[1].day, "2024-05-01");
        const QStringList lines = LogCapture::linesWith("SnapshotsStore:");
        ASSERT_EQ(lines.size(), 1) << LogCapture::lines().join('\n').toStdString();
        EXPECT_TRUE(lines[0].contains("2024-05-02")) << lines[0].toStdString();
        // The count is of days: the two newest are the good third and the bad second.
        const auto two = await(f.snapshots.searchSnapshotsOf("run", "us", 2));
        ASSERT_EQ(two.size(), 1u);
        EXPECT_EQ(two[0].day, "2024-05-03");
    }
}

TEST(SnapshotsStore, AReadingIsStoredAfterADayWhoseRankingDoesNotRead)
{
    Fixture f;
    DBSnapshotItem bad = reading("2024-05-01", "a", 9);
    bad.ranking = "nope";
    await(f.snapshots.storeSnapshotRow(bad));
    LogCapture log;
    // The day before exists but its ranking cannot be parsed. The call then gives no previous
    // reading instead of throwing, which would keep the new row from being stored.
    EXPECT_EQ(await(f.snapshots.storeSnapshotRow(reading("2024-05-02", "a", 9))), std::nullopt);
    const auto rows = f.snapshotRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].day, "2024-05-02");
    // The new row also takes over recency 1, as the unreadable one still counts as a stored
    // reading.
    EXPECT_EQ(rows[1].recency, 1);
    EXPECT_EQ(LogCapture::linesWith("SnapshotsStore:").size(), 1);
}

// More phrases than one batch holds are read in one walk over the newest readings, with
// the same rows, in the same order, as their batches read one by one.
TEST(SnapshotsStore, TheNewestReadingsOfManyPhrasesAreReadInOneWalk)
{
    Fixture f;
    QStringList asked;
    std::vector<DBSnapshotItem> rows;
    // Of the 900 phrases 90 are left out, those whose number ends in 3, so 810 are asked for.
    // Phrase 7 is a trickyText and stays in the list.
    for (int i = 0; i < 900; ++i) {
        const QString phrase = i == 7 ? trickyText(7) : QStringLiteral("phrase %1").arg(i);
        for (const QString &day : {QStringLiteral("2024-05-01"), QStringLiteral("2024-05-02")})
            rows.push_back(reading(day, "a", 9, phrase));
        // Every tenth phrase is not asked for: its readings stay out.
        if (i % 10 != 3)
            asked << phrase;
    }
    // The last reading of one phrase does not read: the one before it is shown instead.
    rows.push_back(reading("2024-05-03", "a", 9, asked[500]));
    rows.back().ranking = QStringLiteral("not a list");
    await(f.snapshots.storeSnapshotRows(rows));

    f.log.clear();
    const LatestSnapshotRows all = await(f.snapshots.latestSnapshotRows(asked, {"us", "gb"}));
    // Only statements that pick the newest rows are counted. One read per batch would give more
    // than one here.
    const QStringList newestReads = f.log.statements().filter(QStringLiteral("\"recency\" = 1"));
    EXPECT_EQ(newestReads.size(), 1) << newestReads.join(QLatin1Char('\n')).left(300).toStdString();
    // All 810 asked phrases have a latest and a previous row, including the one whose newest
    // reading cannot be parsed. The market "gb" has no readings and adds nothing.
    EXPECT_EQ(all.latest.size(), size_t(asked.size()));
    EXPECT_EQ(all.previous.size(), size_t(asked.size()));
    ASSERT_EQ(all.unreadable.size(), 1u);
    EXPECT_EQ(all.unreadable.front().phrase, asked[500]);

    LatestSnapshotRows batched;
    // Reads the same phrases batch by batch and joins the answers in order. The comparisons below
    // then cover the order of the rows as well as their content.
    for (const QStringList &batch : keyBatches(asked)) {
        LatestSnapshotRows one = await(f.snapshots.latestSnapshotRows(batch, {"us", "gb"}));
        batched.latest.insert(batched.latest.end(), one.latest.begin(), one.latest.end());
        batched.previous.insert(batched.previous.end(), one.previous.begin(), one.previous.end());
        batched.unreadable.insert(batched.unreadable.end(), one.unreadable.begin(), one.unreadable.end());
    }
    EXPECT_EQ(all.latest, batched.latest);
    EXPECT_EQ(all.previous, batched.previous);
    EXPECT_EQ(all.unreadable, batched.unreadable);
}

TEST(ListingsStore, MarketsSharingALocaleShareOneListing)
{
    // The lookup is set by a free function, not through the fixture, so it would outlast this test
    // without the reset at the end. Here "us" and "ca" share a locale and "gb" has its own.
    setMarketLanguageLookup([](const QString &code) -> std::optional<QString> {
        if (code == "us" || code == "ca")
            return QStringLiteral("en-US");
        if (code == "gb")
            return QStringLiteral("en-GB");
        return std::nullopt;
    });
    Fixture f;
    StoreListing listing{"app", "us", trickyText(1), "Sub", "a,b", std::nullopt, trickyText(2), std::nullopt};
    await(f.listings.saveListing(listing));
    EXPECT_EQ(await(f.listings.findListingForMarket("app", "gb")), std::nullopt);
    // Finds the listing saved for "us" through the common locale. It comes back with the market
    // that was asked for, not the one it was saved under.
    const auto shared = await(f.listings.findListingForMarket("app", "ca"));
    ASSERT_TRUE(shared.has_value());
    EXPECT_EQ(shared->marketCode, "ca");
    EXPECT_EQ(shared->name, listing.name);
    EXPECT_EQ(shared->description, listing.description);
    setMarketLanguageLookup({});
}

TEST(ListingsStore, TheRowsOfOneApp)
{
    // "us" and "de" get different locales here, so the two listings of the app stay apart as two
    // rows.
    setMarketLanguageLookup([](const QString &code) -> std::optional<QString> {
        return code == "de" ? QStringLiteral("de-DE") : QStringLiteral("en-US");
    });
    Fixture f;
    await(f.listings.saveListing({"app", "us", "Name", "Sub", "a,b", std::nullopt, "About", std::nullopt}));
    await(f.listings.saveListing({"app", "de", "Name DE", "", "", std::nullopt, "", std::nullopt}));
    await(f.listings.saveListing({"other", "us", "Other", "", "", std::nullopt, "", std::nullopt}));
    const auto rows = await(f.listings.selectAppListingRows("app"));
    ASSERT_EQ(rows.size(), 2u);
    for (const auto &row : rows)
        EXPECT_EQ(row.appId, "app");
    EXPECT_TRUE(await(f.listings.selectAppListingRows("nobody")).empty());
    // An id that looks like a pattern matches only itself.
    EXPECT_TRUE(await(f.listings.selectAppListingRows("%")).empty());
    setMarketLanguageLookup({});
}

TEST(ListingsStore, ASavedListingIsStoredWholeSoClearedValuesStayCleared)
{
    // The market's language is the same throughout, so both saves below go to the same listing and
    // the second replaces the first.
    setMarketLanguageLookup([](const QString &) -> std::optional<QString> { return QStringLiteral("en-US"); });
    Fixture f;
    const StoreListing read{"app",   "us",
                            "Name",  "Sub",
                            "a,b",   QStringLiteral("draft-1"),
                            "About", QDateTime::fromSecsSinceEpoch(1700000000)};
    await(f.listings.saveListing(read));
    ASSERT_EQ(await(f.listings.findListingForMarket("app", "us")), read);

    StoreListingChanges changes;
    changes.keywords = QStringLiteral("c");
    // A field left unset in the changes keeps its old value, as readAt does below. Emptying one
    // therefore needs a flag of its own.
    changes.clearKeywordsFrom = true;
    const StoreListing edited = copyStoreListing(read, changes);
    await(f.listings.saveListing(edited));
    const auto stored = await(f.listings.findListingForMarket("app", "us"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->keywords, "c");
    EXPECT_EQ(stored->keywordsFrom, std::nullopt) << "the cleared origin stays cleared in the file";
    EXPECT_EQ(stored->readAt, read.readAt);
    setMarketLanguageLookup({});
}

TEST(NumbersStore, PhraseListsAreReadInSlicesOf400)
{
    Fixture f;
    QStringList phrases;
    std::vector<PhraseNumber> numbers;
    std::vector<FormulaResult> results;
    // The volume of each number and result equals its index, so a value read back shows which
    // phrase it belongs to.
    for (int i = 0; i < 1000; ++i) {
        const QString phrase = i == 7 ? trickyText(7) : QStringLiteral("phrase %1").arg(i);
        phrases << phrase;
        numbers.push_back(PhraseNumber{"src", "us", phrase, "2024-05-01", i, std::nullopt, 0.5, std::nullopt,
                                       std::nullopt, QDateTime::fromSecsSinceEpoch(1), std::nullopt, std::nullopt,
                                       std::nullopt});
        results.push_back(FormulaResult{"mod", "1", "app", "us", phrase, "2024-05-01", i, 3, std::nullopt,
                                        EStance::target, std::nullopt, QDateTime::fromSecsSinceEpoch(1)});
    }
    int changes = 0;
    QObject::connect(&f.numbers, &NumbersStore::numbersChanged, [&] { ++changes; });
    await(f.numbers.savePhraseNumbers(numbers));
    await(f.numbers.saveFormulaResults(results));
    EXPECT_EQ(changes, 0); // announced from the event loop, not inside the write
    // Two saves, one announcement: the numbers and the results are announced together once the
    // event loop runs.
    ASSERT_TRUE(spinUntil([&] { return changes == 1; }));
    // Saving an empty list changes nothing and so must not announce anything.
    await(f.numbers.saveFormulaResults({}));
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 1);

    f.log.clear();
    phrases << phrases.first(); // the same phrase twice is asked once
    const auto byKey = await(f.numbers.phraseNumbersByPhraseMarket(phrases, {"us", "gb"}));
    // The 1000 phrases are read as 400, 400 and 200, which makes three statements.
    EXPECT_EQ(f.log.count("SELECT * FROM \"d_b_phrase_number_items\""), 3);
    EXPECT_EQ(byKey.size(), 1000);
    ASSERT_TRUE(byKey.contains(phraseMarketKey(trickyText(7), "us")));
    EXPECT_EQ(byKey.value(phraseMarketKey(trickyText(7), "us")).front().volume, 7);
    // Each number's source, market and day are one string across the numbers read, and its
    // phrase the one asked for, not a copy per number.
    const PhraseNumber first = byKey.value(phraseMarketKey(phrases[3], "us")).front();
    // Phrases 3 and 600 fall into different slices, so the shared strings compared below must be
    // shared across statements, not just within one.
    const PhraseNumber second = byKey.value(phraseMarketKey(phrases[600], "us")).front();
    EXPECT_EQ(first.source, "src");
    EXPECT_EQ(first.day, "2024-05-01");
    EXPECT_EQ(second.volume, 600);
    EXPECT_EQ(first.source.constData(), second.source.constData());
    EXPECT_EQ(first.marketCode.constData(), second.marketCode.constData());
    EXPECT_EQ(first.day.constData(), second.day.constData());
    EXPECT_EQ(second.phrase, phrases[600]);
    EXPECT_EQ(second.phrase.constData(), phrases[600].constData());

    f.log.clear();
    const auto formula = await(f.numbers.formulaResultsByPhraseMarket("app", phrases, {"us"}));
    EXPECT_EQ(f.log.count("SELECT * FROM \"d_b_formula_result_items\""), 3);
    EXPECT_EQ(formula.size(), 1000);
    // An empty list of markets gives an empty answer, not the results of every market.
    EXPECT_TRUE(await(f.numbers.formulaResultsByPhraseMarket("app", phrases, {})).isEmpty());
    EXPECT_TRUE(await(f.numbers.formulaResultsByPhraseMarket("other", phrases, {"us"})).isEmpty());

    // A newer result for the same key replaces the stored one.
    auto newer = results[3];
    newer.volume = 12345;
    newer.verdict = EStance::dead;
    await(f.numbers.saveFormulaResults({newer}));
    const auto again = await(f.numbers.formulaResultsOf("mod", "1", "app"));
    // Still 1000 results, so the save replaced the row and did not add one.
    EXPECT_EQ(again.size(), 1000u);
    const auto stored = await(f.numbers.formulaResultsByPhraseMarket("app", {results[3].phrase}, {"us"}));
    EXPECT_EQ(stored.value(phraseMarketKey(results[3].phrase, "us")), std::vector<FormulaResult>{newer});
}

TEST(NumbersStore, KeysWithNumbersCountFromTheFirstDay)
{
    Fixture f;
    // Varies just the source, phrase and day, the values that decide whether a key is given back.
    auto number = [](const QString &source, const QString &phrase, const QString &day) {
        return PhraseNumber{source,
                            "us",
                            phrase,
                            day,
                            1,
                            1,
                            std::nullopt,
                            std::nullopt,
                            std::nullopt,
                            QDateTime::fromSecsSinceEpoch(1),
                            std::nullopt,
                            std::nullopt,
                            std::nullopt};
    };
    await(f.numbers.savePhraseNumbers({number("src", "alpha", "2024-05-01"), number("src", "beta", "2024-04-30"),
                                       number("other", "gamma", "2024-05-02")}));
    // The first day itself counts, so alpha is in. Beta is one day too early and gamma comes from
    // another source. A key is the phrase and market joined by a bar.
    EXPECT_EQ(await(f.numbers.phraseMarketKeysWithNumbers("src", "2024-05-01")), QSet<QString>{"alpha|us"});
}

TEST(KeywordHistory, OneRowPerStoredDayOldestFirstWithTheDayBefore)
{
    Fixture f;
    TrackedApp app;
    app.id = "app";
    TrackedKeyword never = keyword("k", "never searched", 1);
    using Row = std::pair<QString, std::optional<DayRanking>>;
    // Keeps the day and the ranking handed in as the previous one, so the tests can see what
    // keywordHistoryRows passes for each row.
    auto build = [](const SearchSnapshot &s, const std::optional<DayRanking> &previous,
                    const std::optional<StoreListing> &) {
        return Row{s.day, previous};
    };
    // A keyword without readings gives no rows, and build has nothing to be called for.
    EXPECT_TRUE(await(keywordHistoryRows<Row>(f.snapshots, f.listings, app, never, build)).empty());

    TrackedKeyword run = keyword("k2", "run", 1);
    await(f.snapshots.storeSnapshotRow(reading("2024-05-02", "a", 9)));
    auto one = await(keywordHistoryRows<Row>(f.snapshots, f.listings, app, run, build));
    ASSERT_EQ(one.size(), 1u);
    // The first stored day has no day before it, so build gets an empty ranking.
    EXPECT_FALSE(one[0].second.has_value());

    // Stored after the 2nd and by another source: the history has to sort by day, not by the order
    // of storing, and to take in every source.
    await(f.snapshots.storeSnapshotRow(reading("2024-05-01", "b", 9)));
    await(f.snapshots.storeSnapshotRow(reading("2024-05-03", "a", 9)));
    const auto rows = await(keywordHistoryRows<Row>(f.snapshots, f.listings, app, run, build));
    ASSERT_EQ(rows.size(), 3u);
    // The rows run oldest first, the reverse of what searchSnapshotsOf gives.
    EXPECT_EQ(rows[0].first, "2024-05-01");
    EXPECT_EQ(rows[2].first, "2024-05-03");
    // The row of the 3rd gets the ranking of the 2nd, the nearest stored day before it, together
    // with that day's date.
    EXPECT_EQ(rows[2].second, (DayRanking{"2024-05-02", {"a-2024-05-02"}}));
}
