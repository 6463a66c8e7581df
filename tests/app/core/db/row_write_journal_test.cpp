// The rows a connection wrote since a mark, as its update hook told them.
#include "app/core/db/row_write_journal.h"
#include "app/core/db/sqlite_session.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace quorvel;

namespace {

using Written = std::map<QByteArray, std::vector<qint64>>;

TEST(RowWriteJournal, TellsTheRowsOfEachStatementKindSinceAMark)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    {
        SqliteSession session(db);
        session.execute(QStringLiteral("CREATE TABLE a (x INTEGER)"));
        session.execute(QStringLiteral("CREATE TABLE b (y TEXT PRIMARY KEY, z INTEGER)"));
        session.execute(QStringLiteral("INSERT INTO a (x) VALUES (1), (2), (3)"));
        // Taken after the three inserts, so those must not show up in the cases.
        const RowWriteJournal::Mark mark = session.writeJournal().mark();
        struct Case
        {
            const char *statement;
            Written written; // since the mark, after the statement
        };
        // The cases run in order against one mark, so the written rows pile up: b's row stays 1
        // through the upsert, and the ignored insert adds nothing. An update that keeps the value,
        // x = x, still counts as a write, and a deleted row is told by the rowid it had.
        const std::vector<Case> cases = {
            {"UPDATE a SET x = x WHERE x = 2", {{"a", {2}}}},
            {"INSERT INTO b (y, z) VALUES ('k', 1)", {{"a", {2}}, {"b", {1}}}},
            {"INSERT INTO b (y, z) VALUES ('k', 2) ON CONFLICT (y) DO UPDATE SET z = excluded.z",
             {{"a", {2}}, {"b", {1}}}},
            {"DELETE FROM a WHERE x = 3", {{"a", {2, 3}}, {"b", {1}}}},
            {"INSERT OR IGNORE INTO b (y, z) VALUES ('k', 3)", {{"a", {2, 3}}, {"b", {1}}}},
        };
        for (const Case &c : cases) {
            session.execute(QString::fromUtf8(c.statement));
            EXPECT_EQ(session.writeJournal().writtenSince(mark), std::optional<Written>(c.written)) << c.statement;
        }
        // A mark with no writes after it gives an empty map, which is different from std::nullopt.
        EXPECT_EQ(session.writeJournal().writtenSince(session.writeJournal().mark()),
                  std::optional<Written>(Written{}));
        // Prepared statements must be gone before sqlite3_close, which otherwise refuses to close.
        session.finalizeStatements();
    }
    sqlite3_close(db);
}

TEST(RowWriteJournal, AMarkFromBeforeTheHeldEntriesGetsNone)
{
    RowWriteJournal journal;
    const RowWriteJournal::Mark first = journal.mark();
    journal.record("a", 1);
    const RowWriteJournal::Mark second = journal.mark();
    for (size_t i = 0; i < RowWriteJournal::heldEntries; ++i)
        journal.record("b", qint64(i));
    // Here nullopt says that the journal can no longer tell everything since the mark. first would
    // need the write to a; second has exactly heldEntries writes after it, and that is already too
    // many.
    EXPECT_EQ(journal.writtenSince(first), std::nullopt);
    EXPECT_EQ(journal.writtenSince(second), std::nullopt);
    const RowWriteJournal::Mark recent = journal.mark();
    journal.record("c", 7);
    EXPECT_EQ(journal.writtenSince(recent), std::optional<Written>(Written{{"c", {7}}}));
    // A mark from the future (another journal's) is not answered either.
    EXPECT_EQ(journal.writtenSince(RowWriteJournal::Mark{recent.entries + 5}), std::nullopt);
}

} // namespace
