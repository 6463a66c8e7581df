/*
 * Holds the short way from stored search text to a day's numbers against the long way through a
 * whole snapshot. Each case goes through both, and any exception on either side becomes an empty
 * result, so agreement covers failures as well as values. The last test compares the two database
 * reads themselves, row by row, over the same stored rows. Expected numbers are not written out:
 * the whole snapshot's result is the measure.
 */
#include "app/keywords/history/stored_search_text.h"

#include "app/core/db/keyword_stores.h"
#include "app/keywords/history/snapshot_reader.h"
#include "app/keywords/numbers/builtin_kit.h"
#include "app/keywords/table/keyword_table_numbers.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace quorvel {
namespace {

using test::awaitTask;

// Both ways get their rules from here, default bars with the shipped kit's calibration, so a
// difference in the results can only come from the reading.
VerdictRules rules()
{
    return verdictRulesOf(VerdictBars(), readShippedBuiltInKit().calibration);
}

// Three leaders that name the phrase; "own" is the app.
const QByteArray leaders = R"([{"id":"a","n":"habit tracker","r":52000},{"id":"own","n":"Habit Tracker Pro",)"
                           R"("s":"daily habit goals","r":1200},{"id":"c","n":"streaks","r":880,"st":4.5}])";

// A case that leaves out the last field asks for the app "own"; std::nullopt there means that no
// app is asked for.
struct StoredCase
{
    const char *name;
    QByteArray ranking;
    QByteArray leaders;
    std::optional<QString> ownStoreId = QStringLiteral("own");
};

// The day's numbers of one stored search as the whole snapshot gives them, or none where it
// does not read.
std::optional<std::vector<ChosenNumbers>> wholeSnapshotNumbers(const StoredCase &c)
{
    // QString::fromUtf8 puts a replacement character where bytes are not UTF-8, so this way sees
    // the replaced text while the stored text keeps the raw bytes. The cases with such bytes check
    // that the results still agree.
    const DBSnapshotItem row{QStringLiteral("habit tracker"),
                             QStringLiteral("us"),
                             QStringLiteral("2026-03-01"),
                             QStringLiteral("apple"),
                             QString::fromUtf8(c.ranking),
                             QString::fromUtf8(c.leaders),
                             QDateTime(QDate(2026, 3, 1), QTime(6, 0), Qt::UTC),
                             0};
    // Building the snapshot and working out its numbers both stand inside the try, so a failure at
    // either step counts as a row that does not read.
    try {
        return numbersBySnapshot({snapshotFromRow(row)}, c.ownStoreId, rules(), 1.0);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Same search and same rules as above, but from the raw bytes. The market and the app id are
// passed beside the text, since StoredSearchText is given neither.
std::optional<std::vector<ChosenNumbers>> storedTextNumbers(const StoredCase &c)
{
    // 1772344800 is 2026-03-01 06:00 UTC in seconds, the same moment the whole row carries as a
    // QDateTime.
    const StoredSearchText stored{QStringLiteral("habit tracker"), QStringLiteral("2026-03-01"), 1772344800, c.ranking,
                                  c.leaders};
    try {
        return numbersBySnapshot({searchForDayNumbers(stored, QStringLiteral("us"), c.ownStoreId)}, c.ownStoreId,
                                 rules(), 1.0);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// The place and numbers read from the stored text are those of the whole snapshot, and a
// row that does not read fails both ways, whatever the text holds.
TEST(SearchForDayNumbers, GivesTheWholeSnapshotsPlaceAndNumbers)
{
    // The first cases vary where the app and the leaders stand in a readable ranking; later ones
    // bend the encoding, the JSON form or the leaders' fields. Ids such as "ow", "owner" and
    // "xown" catch a match on part of an id.
    const std::vector<StoredCase> cases = {
        {"plain, the app third", R"(["a","x","own","c"])", leaders},
        {"the leaders out of their order", R"(["c","x","y","a","own"])", leaders},
        {"the app not ranked", R"(["a","x","c"])", leaders},
        {"no app asked for", R"(["a","own","c"])", leaders, std::nullopt},
        {"an id twice", R"(["x","own","a","own","a"])", leaders},
        {"ids that begin or hold the app's", R"(["ow","owner","xown","own"])", leaders},
        {"an app id beyond ASCII", R"(["a","own","c"])", leaders, QString::fromUtf8("\xd0\xb8\xd0\xb4")},
        {"spaces and lines between", " [ \"a\" ,\n\t\"own\"\r\n, \"c\" ] \n", leaders},
        {"an empty ranking", "[]", leaders},
        {"an escaped id", R"(["a","\u006fwn","c"])", leaders},
        {"an escaped quote", R"(["a\"","own"])", leaders},
        {"ids beyond ASCII", "[\"a\",\"\xd0\xb8\xd0\xb4\",\"own\"]",
         "[{\"id\":\"\xd0\xb8\xd0\xb4\",\"n\":\"habit\",\"r\":5},{\"id\":\"own\",\"n\":\"tracker\",\"r\":7}]"},
        {"bytes that are not UTF-8 in the ranking", "[\"a\",\"\xff\",\"own\"]", leaders},
        {"bytes that are not UTF-8 in a leader", R"(["a","own"])",
         "[{\"id\":\"a\",\"n\":\"habit \xc3(\",\"r\":5},{\"id\":\"own\",\"n\":\"habit tracker\",\"r\":7}]"},
        {"a byte order mark before the leaders", R"(["a","own"])", "\xef\xbb\xbf" + leaders},
        {"a leader without an id", R"(["a","","own"])",
         R"([{"id":"","n":"habit tracker","r":400},{"id":"own","n":"habit","r":7}])"},
        {"an empty id ranked, none asked", R"(["","a","own"])", leaders},
        {"an empty app id", R"(["","a","own"])", leaders, QStringLiteral("")},
        {"no leaders", R"(["a","own"])", "[]"},
        {"a ranking that holds a number", R"(["a",3,"own"])", leaders},
        {"a ranking that is an object", R"({"a":1})", leaders},
        {"a ranking with more after it", R"(["a","own"] x)", leaders},
        {"a ranking cut short", R"(["a","own")", leaders},
        {"a ranking with a trailing comma", R"(["a","own",])", leaders},
        {"an empty ranking text", "", leaders},
        {"leaders that are not JSON", R"(["a","own"])", "[{"},
        {"leaders that are an object", R"(["a","own"])", R"({"id":"a"})"},
        {"a leader that is a number", R"(["a","own"])", "[3]"},
        {"a leader without ratings", R"(["a","own"])", R"([{"id":"a","n":"habit"}])"},
    };
    int read = 0;
    for (const StoredCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto whole = wholeSnapshotNumbers(c);
        // Two empty results compare equal, so a case that fails both ways passes here. The count
        // below keeps the table from passing that way alone.
        EXPECT_EQ(storedTextNumbers(c), whole);
        read += whole ? 1 : 0;
    }
    // Both kinds are in the table: rows that read and rows that do not.
    EXPECT_GT(read, 10);
    // With 29 cases this asks for 11 to 23 that read, which leaves at least six that do not. The
    // cast keeps the subtraction and the comparison signed.
    EXPECT_LT(read, int(cases.size()) - 5);
}

// The read keeps of each phrase and day the search taken last, as the whole rows' read does,
// with the same bytes; a first day leaves the days before it out.
TEST(StoredSearchTexts, KeepTheWholeRowsReadsChoice)
{
    test::ScopedHome home;
    LocalDatabase db{home.filePath("db.sqlite")};
    SnapshotsStore store{db};
    QStringList phrases;
    std::vector<DBSnapshotItem> rows;
    // 401 phrases are one more than a snapshot chunk takes, so phrase 400 is read by a second
    // statement.
    for (int i = 0; i < 401; ++i)
        phrases << QStringLiteral("phrase %1").arg(i);
    // Source, phrase and hour are written into the texts, so a wrongly chosen row shows in its
    // bytes: source "b" at hour 9 for phrase 0 gives a ranking of "b" and "phrase 0" and a leader
    // "b" with 9 ratings.
    const auto reading = [](const QString &phrase, const QString &market, const QString &day, const QString &source,
                            int hour) {
        return DBSnapshotItem{phrase,
                              market,
                              day,
                              source,
                              stringListToJson({source, phrase}),
                              QStringLiteral("[{\"id\":\"%1\",\"n\":\"n\",\"r\":%2}]").arg(source).arg(hour),
                              QDateTime(QDate::fromString(day, Qt::ISODate), QTime(hour, 0), Qt::UTC),
                              0};
    };
    // On 2026-02-11 sources "a" and "b" share the hour 8. No winner is written down for that tie;
    // the two reads only have to choose the same one.
    rows = {reading("phrase 0", "us", "2026-02-01", "a", 6),   reading("phrase 0", "us", "2026-02-10", "a", 6),
            reading("phrase 0", "us", "2026-02-10", "b", 9),   reading("phrase 0", "us", "2026-02-10", "c", 7),
            reading("phrase 0", "us", "2026-02-11", "a", 8),   reading("phrase 0", "us", "2026-02-11", "b", 8),
            reading("phrase 400", "us", "2026-02-10", "a", 6), reading("phrase 400", "de", "2026-02-10", "a", 6),
            reading("other", "us", "2026-02-10", "a", 6)};
    awaitTask(store.storeSnapshotRows(rows));
    // The first round has no first day and keeps phrase 0's row of 2026-02-01; the second starts
    // on 2026-02-10 and drops it.
    for (const std::optional<QString> &firstDay : {std::optional<QString>(), std::optional<QString>("2026-02-10")}) {
        SCOPED_TRACE(firstDay.value_or("every day").toStdString());
        const std::vector<DBSnapshotItem> whole = awaitTask(readSnapshotsOfPhrases(db, firstDay, "us", phrases));
        const std::vector<StoredSearchText> texts = awaitTask(readStoredSearchTexts(db, firstDay, "us", phrases));
        // Phrase 0's three days (or two) and phrase 400's one.
        EXPECT_EQ(whole.size(), firstDay ? 3u : 4u);
        // The loop below indexes both lists by the size of one, so a difference in size has to
        // stop the test here.
        ASSERT_EQ(texts.size(), whole.size());
        // Neither list is sorted first, so the two reads must also agree on the order of their
        // rows.
        for (size_t i = 0; i < whole.size(); ++i) {
            EXPECT_EQ(texts[i].phrase, whole[i].phrase);
            EXPECT_EQ(texts[i].day, whole[i].day);
            // The text read gives the time in seconds and the whole row a QDateTime, so the latter
            // is converted before comparing.
            EXPECT_EQ(texts[i].takenAt, storedSecondsOf(whole[i].takenAt));
            EXPECT_EQ(QString::fromUtf8(texts[i].ranking), whole[i].ranking);
            EXPECT_EQ(QString::fromUtf8(texts[i].leaders), whole[i].leaders);
        }
    }
    // Waits for the close to finish while the home that holds the file still exists.
    db.closeDatabase().waitForFinished();
}

} // namespace
} // namespace quorvel
