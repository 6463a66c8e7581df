/*
 * Covers the reading of stored snapshots for many phrases, from the SQL conditions up to rows read
 * from a real database file. The pure tests pin the filter's text, its bound values and the split
 * into chunks of at most 400 phrases. The database test then stores competing readings, watches
 * the statements that run, and checks which rows come back with and without a first day.
 */
#include "app/keywords/history/snapshot_reader.h"

#include "app/core/db/keyword_stores.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QMutexLocker>

namespace quorvel {
namespace {

using test::awaitTask;

// The source is also the only id in the ranking, and the hour alone sets which reading of a day
// was taken last.
DBSnapshotItem readingOf(const QString &phrase, const QString &market, const QString &day, const QString &source,
                         int hour)
{
    return DBSnapshotItem{phrase,
                          market,
                          day,
                          source,
                          stringListToJson({source}),
                          QStringLiteral("[]"),
                          QDateTime(QDate::fromString(day, Qt::ISODate), QTime(hour, 0), Qt::UTC),
                          0};
}

// Numbers start at 0, so 401 phrases end with "phrase 400", the one that falls into the second
// chunk.
QStringList phrasesNumbered(int count)
{
    QStringList phrases;
    for (int i = 0; i < count; ++i)
        phrases << QStringLiteral("phrase %1").arg(i);
    return phrases;
}

TEST(SnapshotChunkFilter, MarketAndPhrasesAndTheFirstDayWhenGiven)
{
    const SqlCondition withoutDay = snapshotChunkFilter({std::nullopt, "us", {"a", "b"}});
    EXPECT_EQ(withoutDay.sql, R"(("market_code" = ?) AND ("phrase" IN (?, ?)))");
    // One value for each question mark: the market, then "a" and "b".
    EXPECT_EQ(withoutDay.params.size(), 3u);
    const SqlCondition withDay = snapshotChunkFilter({QStringLiteral("2026-02-01"), "us", {"a"}});
    EXPECT_EQ(withDay.sql, R"(("market_code" = ?) AND ("phrase" IN (?)) AND ("day" >= ?))");
    // Values are bound by position, so the day has to come last, as its condition does.
    EXPECT_EQ(withDay.params.back(), SqlValue(QStringLiteral("2026-02-01")));
}

TEST(SnapshotChunkFilter, FourHundredAndOnePhrasesMakeTwoChunksInOrder)
{
    const QStringList phrases = phrasesNumbered(401);
    const auto chunks = snapshotChunks(std::nullopt, "de", phrases);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].phrases.size(), 400);
    EXPECT_EQ(chunks[1].phrases, QStringList{"phrase 400"});
    EXPECT_EQ(chunks[0].phrases.first(), "phrase 0");
    // No phrases give no chunk, so no statement with an empty IN list is built.
    EXPECT_TRUE(snapshotChunks(std::nullopt, "de", {}).empty());
}

// One statement per chunk on the real file; of each phrase and day the reading taken
// last stays, and with a first day the days before it are left out.
TEST(SnapshotReader, ReadsChunksAndKeepsTheLastReadingOfADay)
{
    // Declared before the database so that it is destroyed after it; the file lives in this home.
    test::ScopedHome home;
    LocalDatabase db{home.filePath("db.sqlite")};
    SnapshotsStore store{db};
    const QStringList phrases = phrasesNumbered(401);
    // For phrase 0 on 2026-02-10 the hours are listed as 6, 9, 7. The winner stands in the middle,
    // so keeping simply the first or the last listed row would fail.
    std::vector<DBSnapshotItem> rows = {
        readingOf("phrase 0", "us", "2026-02-01", "a", 6),   readingOf("phrase 0", "us", "2026-02-10", "a", 6),
        readingOf("phrase 0", "us", "2026-02-10", "b", 9), // later the same day: wins
        readingOf("phrase 0", "us", "2026-02-10", "c", 7),   readingOf("phrase 400", "us", "2026-02-10", "a", 6),
        readingOf("phrase 400", "de", "2026-02-10", "a", 6), // another market
        readingOf("other", "us", "2026-02-10", "a", 6),
    };
    awaitTask(store.storeSnapshotRows(rows));
    QMutex mutex;
    QStringList statements;
    // The observer holds references to the mutex and the list, so it is taken off again before
    // these locals end.
    db.setStatementObserver([&](const QString &sql) {
        QMutexLocker lock(&mutex);
        if (sql.contains("d_b_snapshot_items") && sql.startsWith("SELECT"))
            statements << sql;
    });

    auto all = awaitTask(readSnapshotsOfPhrases(db, std::nullopt, "us", phrases));
    {
        // The lock must end with this block: the observer takes the same mutex during the next
        // read.
        QMutexLocker lock(&mutex);
        ASSERT_EQ(statements.size(), 2);
        // The quoted column name shows up only when the day condition is part of the statement.
        EXPECT_FALSE(statements[0].contains("\"day\""));
        statements.clear();
    }
    // Sorted here so that the checks by index do not depend on the order in which the chunks' rows
    // come back.
    std::sort(all.begin(), all.end(), [](const DBSnapshotItem &a, const DBSnapshotItem &b) {
        return std::tie(a.phrase, a.day) < std::tie(b.phrase, b.day);
    });
    // Phrase 0 on two days and phrase 400 on one; the "de" row and the phrase "other" were not
    // asked for.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].day, "2026-02-01");
    EXPECT_EQ(all[1].source, "b");
    EXPECT_EQ(all[2].phrase, "phrase 400");
    EXPECT_EQ(all[2].marketCode, "us");

    // The first day is itself included: the rows of 2026-02-10 stay and only phrase 0's row of
    // 2026-02-01 goes.
    const auto recent = awaitTask(readSnapshotsOfPhrases(db, QStringLiteral("2026-02-10"), "us", phrases));
    ASSERT_EQ(recent.size(), 2u);
    for (const DBSnapshotItem &row : recent)
        EXPECT_EQ(row.day, "2026-02-10");
    {
        QMutexLocker lock(&mutex);
        ASSERT_EQ(statements.size(), 2);
        EXPECT_TRUE(statements[1].contains("\"day\" >= ?"));
    }
    db.setStatementObserver({});
    db.closeDatabase().waitForFinished();
}

} // namespace
} // namespace quorvel
