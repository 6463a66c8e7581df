/*
 * Runs short sequences of readings through SnapshotsStore and compares the recency marks left in
 * the database file with marks written out by hand. Where readings are stored one by one, the
 * marks are also recomputed by the sqlite3 program after each reading. A Reading becomes a full
 * row in rowOf, the store writes it, and a separate RawDatabase reads the marks back as text. Both
 * sequence tests share readingSequences, so storing singly and storing as a batch must end in the
 * same marks.
 */
#include "app/core/db/keyword_stores.h"
#include "tests/app/core/db/db_test_support.h"
#include "tests/support/test_support.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

struct Reading
{
    const char *source;
    const char *day;
    int hour;
};

// A marked row as "source day recency".
QStringList markedRows(const RawDatabase &raw)
{
    // The fixed order lets the result be compared line by line with the sqlite3 program's output
    // and with the marks of a Sequence, which must be listed by source and then day.
    return raw.column(QStringLiteral("SELECT source || ' ' || day || ' ' || recency FROM d_b_snapshot_items "
                                     "ORDER BY source, day"));
}

// The marks as the rebuild statement gives them, run by the sqlite3 program on a copy.
QStringList rebuiltByCli(const RawDatabase &raw, const QString &copyPath)
{
    // VACUUM INTO refuses a target that already holds data, and the caller passes the same path
    // after every reading, so the copy of the previous round has to go first.
    QFile::remove(copyPath);
    raw.exec(QStringLiteral("VACUUM INTO '%1'").arg(copyPath));
    QProcess cli;
    // The program runs its SQL arguments in order: the rebuild first, then the query that prints
    // the marks. Working on the copy keeps the rebuild from correcting the very marks under test.
    cli.start(QStringLiteral("sqlite3"),
              {copyPath, recomputeSnapshotRecencyStatement() + QStringLiteral(";"),
               QStringLiteral("SELECT source || ' ' || day || ' ' || recency FROM d_b_snapshot_items "
                              "ORDER BY source, day;")});
    EXPECT_TRUE(cli.waitForFinished(30000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    return QString::fromUtf8(cli.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// All readings share one phrase and "us", so they differ by source, day and hour alone and compete
// for the same marks. The ranking holds a single text, such as ["a-2024-05-01"], which the
// rankMoved check on its size relies on.
DBSnapshotItem rowOf(const Reading &reading)
{
    const QString day = QString::fromLatin1(reading.day);
    const QString source = QString::fromLatin1(reading.source);
    return DBSnapshotItem{QStringLiteral("café \"run\" & رکض"),
                          QStringLiteral("us"),
                          day,
                          source,
                          QStringLiteral("[\"%1-%2\"]").arg(source, day),
                          QStringLiteral("[]"),
                          QDateTime(QDate::fromString(day, Qt::ISODate), QTime(reading.hour, 0), Qt::UTC),
                          0};
}

// In the expected marks 1 stands on the newest day, 2 on the day before it among the stored days,
// and 0 on older ones. Sources read on the same day carry the same mark.
struct Sequence
{
    const char *name;
    std::vector<Reading> readings;
    // After the last reading, as "source day recency".
    QStringList marks;
    // One per reading: the day of the ranking it moved from, or "" for no move.
    QStringList movedFrom;
};

const std::vector<Sequence> &readingSequences()
{
    // In "a day set back between the two newest", 05-01 and 05-03 hold 2 and 1 until 05-02
    // arrives. It takes the 2, 05-01 drops to 0, 05-03 keeps its 1, and the move is reported from
    // 05-01, the nearest earlier day. A day below all others has nothing to move from, hence "".
    static const std::vector<Sequence> sequences = {
        {"days in order",
         {{"a", "2024-05-01", 9}, {"a", "2024-05-02", 9}, {"a", "2024-05-03", 9}},
         {"a 2024-05-01 0", "a 2024-05-02 2", "a 2024-05-03 1"},
         {"", "2024-05-01", "2024-05-02"}},
        {"same day read again by its source",
         {{"a", "2024-05-01", 9}, {"a", "2024-05-02", 9}, {"a", "2024-05-02", 15}},
         {"a 2024-05-01 2", "a 2024-05-02 1"},
         {"", "2024-05-01", ""}},
        {"same day read by another source",
         {{"a", "2024-05-01", 9}, {"b", "2024-05-01", 10}, {"a", "2024-05-02", 9}, {"b", "2024-05-02", 7}},
         {"a 2024-05-01 2", "a 2024-05-02 1", "b 2024-05-01 2", "b 2024-05-02 1"},
         {"", "", "2024-05-01", ""}},
        {"a day set back between the two newest",
         {{"a", "2024-05-01", 9}, {"a", "2024-05-03", 9}, {"a", "2024-05-02", 9}},
         {"a 2024-05-01 0", "a 2024-05-02 2", "a 2024-05-03 1"},
         {"", "2024-05-01", "2024-05-01"}},
        {"a day set back below both",
         {{"a", "2024-05-03", 9}, {"a", "2024-05-04", 9}, {"a", "2024-05-01", 9}},
         {"a 2024-05-01 0", "a 2024-05-03 2", "a 2024-05-04 1"},
         {"", "2024-05-03", ""}},
        {"an old day read again after the clock came back",
         {{"a", "2024-05-01", 9}, {"a", "2024-05-02", 9}, {"a", "2024-05-03", 9}, {"a", "2024-05-01", 18}},
         {"a 2024-05-01 0", "a 2024-05-02 2", "a 2024-05-03 1"},
         {"", "2024-05-01", "2024-05-02", ""}},
    };
    return sequences;
}

} // namespace

TEST(SnapshotMarks, ReadingSequencesKeepTheMarksOfTheirDays)
{
    for (const auto &sequence : readingSequences()) {
        SCOPED_TRACE(sequence.name);
        // A new home for each sequence, so no marks carry over from the one before.
        ScopedHome home;
        const QString path = home.filePath(QStringLiteral("db.sqlite"));
        LocalDatabase db{path};
        SnapshotsStore store{db};
        QStringList stored;
        QStringList movedFrom;
        QObject::connect(&store, &SnapshotsStore::snapshotStored,
                         [&](const DBSnapshotItem &row) { stored << row.source + QLatin1Char(' ') + row.day; });
        QObject::connect(&store, &SnapshotsStore::rankMoved,
                         [&](const DBSnapshotItem &row, const PreviousReading &previous) {
                             movedFrom.last() = previous.day;
                             EXPECT_EQ(previous.phrase, row.phrase);
                             EXPECT_EQ(previous.ranking.size(), 1);
                         });
        for (const auto &reading : sequence.readings) {
            // The placeholder goes in before the row is stored, so the rankMoved handler has a
            // last entry to overwrite. Without a move it stays null, which QString compares as
            // equal to "".
            movedFrom << QString();
            await(store.storeSnapshotRow(rowOf(reading)));
            RawDatabase raw{path};
            EXPECT_EQ(markedRows(raw), rebuiltByCli(raw, home.filePath(QStringLiteral("copy.sqlite"))))
                << "after " << reading.source << " " << reading.day;
        }
        RawDatabase raw{path};
        EXPECT_EQ(markedRows(raw), sequence.marks);
        EXPECT_EQ(movedFrom, sequence.movedFrom);
        // Counts readings, not rows: a day read again by its source is announced again although it
        // replaces its row, so three readings may leave two rows.
        EXPECT_EQ(stored.size(), qsizetype(sequence.readings.size()));
    }
}

// A batch stores its readings in one transaction and tells nobody of rank moves; the
// marks come out as when the readings are stored one by one.
TEST(SnapshotMarks, ABatchOfReadingsKeepsTheMarksOfTheirDays)
{
    for (const auto &sequence : readingSequences()) {
        SCOPED_TRACE(sequence.name);
        ScopedHome home;
        const QString path = home.filePath(QStringLiteral("db.sqlite"));
        LocalDatabase db{path};
        SnapshotsStore store{db};
        int moves = 0;
        QObject::connect(&store, &SnapshotsStore::rankMoved, [&] { ++moves; });
        std::vector<DBSnapshotItem> rows;
        for (const auto &reading : sequence.readings)
            rows.push_back(rowOf(reading));
        await(store.storeSnapshotRows(std::move(rows)));
        RawDatabase raw{path};
        EXPECT_EQ(markedRows(raw), sequence.marks);
        EXPECT_EQ(moves, 0);
    }
}

TEST(SnapshotMarks, KeysOfADayListEveryReadingOfThatDayOnly)
{
    ScopedHome home;
    LocalDatabase db{home.filePath(QStringLiteral("db.sqlite"))};
    SnapshotsStore store{db};
    await(store.storeSnapshotRow(rowOf({"a", "2024-05-01", 9})));
    await(store.storeSnapshotRow(rowOf({"b", "2024-05-02", 10})));
    await(store.storeSnapshotRow(rowOf({"a", "2024-05-02", 11})));
    auto keys = await(store.snapshotKeysOfDay(QStringLiteral("2024-05-02")));
    // Sorted here so that the checks by index do not depend on the order in which the store
    // returns the keys.
    std::sort(keys.begin(), keys.end(), [](const SnapshotKey &x, const SnapshotKey &y) { return x.source < y.source; });
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].source, "a");
    EXPECT_EQ(keys[0].phrase, rowOf({"a", "2024-05-02", 11}).phrase);
    // The hour comes back too: 11:00 UTC on the asked day, not the 09:00 that the same source had
    // the day before.
    EXPECT_EQ(keys[0].takenAt, rowOf({"a", "2024-05-02", 11}).takenAt);
    EXPECT_EQ(keys[1].source, "b");
    EXPECT_TRUE(await(store.snapshotKeysOfDay(QStringLiteral("2024-05-03"))).empty());
}
