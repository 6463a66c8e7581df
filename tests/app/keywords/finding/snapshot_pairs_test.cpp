// The latest readings in pairs over a real database file, the condition that selects
// one stored reading, and the rival record of a stored row.

#include "app/core/db/local_database.h"
#include "app/core/records/field_value.h"
#include "app/keywords/finding/rival_record.h"
#include "app/keywords/finding/snapshot_pairs.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Stores readings through the real store into a temporary database file and checks the pairs read
// back, keyed "phrase|market", each with the latest reading and the ranking of the day before.
// readingOf builds the input: the day must be an ISO date, as the time of taking is derived from
// it, and the source is fixed to "apple". daysWhere opens the same file over a second connection,
// so SQLite itself judges the condition. The other two tests need no database: one pairs readings
// decoded by hand, the other turns a stored row into a rival record and checks how its categories
// text is read or refused.
SearchSnapshot readingOf(const QString &phrase, const QString &market, const QString &day, QStringList ranking)
{
    SearchSnapshot snapshot;
    snapshot.phrase = phrase;
    snapshot.marketCode = market;
    snapshot.day = day;
    snapshot.source = "apple";
    snapshot.takenAt = QDateTime(QDate::fromString(day, Qt::ISODate), QTime(6, 0), Qt::UTC);
    snapshot.ranking = std::move(ranking);
    return snapshot;
}

// The days the condition selects, run by SQLite itself on the file.
QStringList daysWhere(const QString &path, const SqlStatement &condition)
{
    sqlite3 *db = nullptr;
    // Opened read-only, so the check cannot change the file that the store still holds open.
    EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *statement = nullptr;
    const QByteArray sql = ("SELECT day FROM d_b_snapshot_items WHERE " + condition.sql).toUtf8();
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr), SQLITE_OK);
    // SQLite numbers its parameters from 1, hence i + 1. A parameter that holds something other
    // than a QString makes std::get throw.
    for (int i = 0; i < int(condition.params.size()); ++i) {
        const QByteArray text = std::get<QString>(condition.params[i]).toUtf8();
        // SQLITE_TRANSIENT has SQLite copy the bytes, which it needs because text is gone at the
        // end of each round while the statement runs after the loop.
        sqlite3_bind_text(statement, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    QStringList days;
    while (sqlite3_step(statement) == SQLITE_ROW)
        days << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    // The statement goes before the connection: sqlite3_close refuses to close while a statement
    // is still open.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return days;
}

TEST(SnapshotPairs, LatestReadingsWithTheDayBeforeFromARealFile)
{
    ScopedHome home;
    const QString path = home.filePath("db.sqlite");
    LocalDatabase db{path};
    SnapshotsStore snapshots{db};
    for (const SearchSnapshot &reading :
         {readingOf("chess", "us", "2026-12-29", {"a", "own"}), readingOf("chess", "us", "2026-12-30", {"own", "a"}),
          readingOf("clock", "us", "2026-12-30", {"b"}), readingOf("chess", "jp", "2026-12-30", {"c"}),
          readingOf("go", "us", "2026-12-30", {"d"})})
        awaitTask(snapshots.storeSnapshotRow(snapshotToRow(reading)));

    // Five rows are stored, but chess in jp and go in us fall outside the question. That leaves
    // chess|us with two days and clock|us with one.
    const auto pairs = awaitTask(readLatestSnapshots(snapshots, {"us"}, {"chess", "clock"}));
    ASSERT_EQ(pairs.size(), 2u); // neither another market nor another phrase
    const SnapshotPair &chess = pairs.at("chess|us");
    ASSERT_TRUE(chess.latest && chess.previous);
    EXPECT_EQ(chess.latest->day, "2026-12-30");
    EXPECT_EQ(chess.latest->ranking, QStringList({"own", "a"}));
    // The two days rank the same ids in opposite order, so a mix-up of latest and previous would
    // show here.
    EXPECT_EQ(*chess.previous, (DayRanking{"2026-12-29", {"a", "own"}}));
    const SnapshotPair &clock = pairs.at("clock|us");
    EXPECT_TRUE(clock.latest);
    EXPECT_FALSE(clock.previous);
    // An empty list of markets means no market at all, not each market that has readings.
    EXPECT_TRUE(awaitTask(readLatestSnapshots(snapshots, {}, {"chess"})).empty());

    // Each condition runs against the rows stored above, all of them from "apple", so "google"
    // finds none. The phrase with quotes travels as a bound value and is compared as a whole, so
    // its OR never becomes part of the SQL.
    const struct
    {
        const char *what;
        SqlStatement condition;
        QStringList days;
    } cases[] = {
        {"the latest of the phrase", latestSnapshotCondition("us", "apple", "chess"), {"2026-12-30"}},
        {"another market", latestSnapshotCondition("jp", "apple", "chess"), {"2026-12-30"}},
        {"another source", latestSnapshotCondition("us", "google", "chess"), {}},
        {"a phrase that tries to widen the query", latestSnapshotCondition("us", "apple", "chess' OR '1'='1"), {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(daysWhere(path, c.condition), c.days) << c.what;
}

TEST(SnapshotPairs, AKeyWithOnlyTheReadingBefore)
{
    // The two readings have different keys, so neither can fill the other's missing half: chess|us
    // gets a latest without a previous, schach|de a previous without a latest. PreviousReading
    // takes day, market, phrase, while the key puts the phrase first.
    DecodedSnapshots decoded;
    decoded.latest.push_back(readingOf("chess", "us", "2026-12-30", {"own"}));
    decoded.previous.push_back(PreviousReading{"2026-12-28", "de", "schach", {"x"}});
    const auto pairs = snapshotPairsOf(decoded);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_FALSE(pairs.at("schach|de").latest);
    EXPECT_EQ(pairs.at("schach|de").previous, (DayRanking{"2026-12-28", {"x"}}));
    EXPECT_FALSE(pairs.at("chess|us").previous);
}

TEST(SnapshotPairs, TheRivalOfAStoredRow)
{
    DBRivalItem row;
    row.forAppId = "app";
    row.appId = "r1";
    row.name = "Rival";
    row.subtitle = "Budgets";
    row.developer = "Other Ltd";
    row.iconUrl = "https://icons.test/r1.png";
    row.ratings = 120;
    row.installs = 1000;
    row.installsBelow = 5000;
    row.ignored = true;
    row.since = QDateTime(QDate(2026, 12, 1), QTime(0, 0), Qt::UTC);
    // Missing categories stay nullopt, while "[]" gives a list that is present and empty. The
    // decoded value plays no part in the cases that fail.
    const struct
    {
        const char *what;
        std::optional<QString> categories;
        std::optional<QStringList> decoded;
        bool fails;
    } cases[] = {
        {"none", std::nullopt, std::nullopt, false},
        {"a list", QString(R"(["Finance","Tools"])"), QStringList{"Finance", "Tools"}, false},
        {"an empty list", QString("[]"), QStringList{}, false},
        {"not JSON", QString("Finance"), std::nullopt, true},
        {"a list of numbers", QString("[1]"), std::nullopt, true},
    };
    for (const auto &c : cases) {
        // A fresh copy for each case, so that the categories are the one thing that differs.
        DBRivalItem stored = row;
        stored.categories = c.categories;
        if (c.fails) {
            try {
                rivalFromRow(stored);
                // Reached when the bad text was accepted without an exception.
                ADD_FAILURE() << c.what;
            } catch (const RowReadError &error) {
                // The message must open with the table and the row's own key, here app and r1, so
                // that a log line leads to the damaged row.
                EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith("d_b_rival_items (app, r1)")) << c.what;
            }
            continue;
        }
        const RivalRecord rival = rivalFromRow(stored);
        EXPECT_EQ(rival.categories, c.decoded) << c.what;
        EXPECT_EQ(rival.forAppId, "app");
        EXPECT_EQ(rival.card.id, "r1");
        EXPECT_EQ(rival.card.developer, "Other Ltd");
        EXPECT_EQ(rival.card.installsBelow, 5000);
        // The row has 120 ratings but was never given stars, and the record must leave them absent
        // instead of making up a zero.
        EXPECT_FALSE(rival.card.stars);
        EXPECT_TRUE(rival.ignored);
        EXPECT_EQ(rival.since, row.since);
    }
}

} // namespace
