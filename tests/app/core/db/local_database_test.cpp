/*
 * Runs LocalDatabase against real SQLite files under a ScopedHome: schema creation, refused and
 * damaged files, locks and closing. Work goes in as jobs that take a SqliteSession; await hands
 * back the job's result or throws its DatabaseError. The first job opens the file and creates a
 * missing schema, so a test that watches the opening attaches its StatementLog before any job.
 * RawDatabase and plain byte reads reach the same file from outside, to prepare a state or to
 * prove what was left on disk.
 */
#include "app/core/db/local_database.h"
#include "tests/app/core/db/db_test_support.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The descriptors of this process that name the file.
int descriptorsOn(const QString &path)
{
    // The links in /proc/self/fd point at resolved paths, so a path through a symlinked folder
    // would match none of them and count 0.
    const QString target = QFileInfo(path).canonicalFilePath();
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const auto &name : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        count += QFileInfo(fds.filePath(name)).symLinkTarget() == target ? 1 : 0;
    return count;
}

// Statement texts that differ in length, as IN lists of every size are.
QString distinctStatement(int length)
{
    QStringList marks;
    // The bound is inclusive, so the list is never empty: length 0 gives IN (0) and length 2 gives
    // IN (0,1,2). Two lengths never share a text, so none can be answered by the other's prepared
    // statement.
    for (int i = 0; i <= length; ++i)
        marks << QString::number(i);
    return QStringLiteral("SELECT COUNT(*) FROM \"d_b_app_items\" WHERE \"id\" IN (%1);").arg(marks.join(u','));
}

// Has to exceed SqliteSession::statementCacheSize, so that the cache overflows. Raising it costs
// more than linearly, as statement i carries i + 1 numbers.
constexpr int manyStatements = 2000;

// Goes through run, so it opens a database that nothing has opened yet, and a failed open surfaces
// here as a DatabaseError. COUNT(*) gives one row even for an empty table, so rows[0][0] exists.
qint64 countRows(LocalDatabase &db, const QString &table)
{
    return await(db.run([table](SqliteSession &session) {
        return std::get<qint64>(
            session.query(QStringLiteral("SELECT COUNT(*) FROM ") + quoteIdentifier(table)).rows[0][0]);
    }));
}

} // namespace

TEST(LocalDatabase, FreshFileIsCreatedInTheSupportFolderWithTheWholeSchema)
{
    ScopedHome home;
    auto db = LocalDatabase::makeLocalDatabase();
    EXPECT_EQ(db->filePath(), home.filePath(QStringLiteral("quorvel_app_db.sqlite")));
    StatementLog log;
    log.attach(*db);
    await(db->ensureDatabaseOpen());

    // 16 tables first in table order, then the 6 indexes in index order.
    QStringList creates;
    for (const auto &sql : log.statements())
        if (sql.startsWith(QStringLiteral("CREATE")))
            creates << sql;
    // Pins which statements ran and in what order; the literal texts below pin the SQL itself.
    EXPECT_EQ(creates, schemaStatements());
    ASSERT_EQ(creates.size(), 22);
    EXPECT_EQ(creates[1],
              QStringLiteral("CREATE TABLE IF NOT EXISTS \"d_b_folder_items\" (\"id\" TEXT NOT NULL, "
                             "\"name\" TEXT NOT NULL, \"order\" INTEGER NOT NULL, \"folded\" INTEGER NOT "
                             "NULL CHECK (\"folded\" IN (0, 1)), PRIMARY KEY (\"id\"));"));
    EXPECT_TRUE(creates[0].endsWith(QStringLiteral("PRIMARY KEY (\"id\"), UNIQUE (\"store\", \"store_id\"));")));
    EXPECT_TRUE(creates[2].endsWith(
        QStringLiteral("PRIMARY KEY (\"uid\"), UNIQUE (\"app_id\", \"market_code\", \"phrase\"));")));
    EXPECT_TRUE(
        creates[2].contains(QStringLiteral("\"favorite\" INTEGER NOT NULL DEFAULT 0 CHECK (\"favorite\" IN (0, 1))")));
    await(db->closeDatabase());

    RawDatabase raw(db->filePath());
    EXPECT_EQ(raw.integer(QStringLiteral("PRAGMA user_version")), 1);
    QStringList tables;
    for (const auto *table : schemaTables())
        tables << table->name;
    EXPECT_EQ(raw.column(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid")), tables);
    // The sql column is NULL for the indexes SQLite makes by itself for PRIMARY KEY and UNIQUE, so
    // the filter leaves the six named ones.
    EXPECT_EQ(raw.column(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql "
                                        "IS NOT NULL ORDER BY rowid")),
              (QStringList{"idx_keywords_market", "idx_snapshots_recent", "idx_snapshots_day", "idx_charts_day",
                           "idx_phrase_numbers_phrase", "idx_formula_results_app"}));
    // Keys are the listed columns: no table numbers a column of its own.
    EXPECT_EQ(raw.column(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE sql LIKE '%AUTOINCREMENT%' "
                                        "OR sql LIKE '%WITHOUT ROWID%' OR sql LIKE '%REFERENCES%'")),
              QStringList{"0"});
}

TEST(LocalDatabase, SecondStartRunsNoCreate)
{
    ScopedHome home;
    const QString path = home.filePath(QStringLiteral("db.sqlite"));
    {
        LocalDatabase first(path);
        await(first.ensureDatabaseOpen());
        await(first.closeDatabase());
    }
    LocalDatabase second(path);
    StatementLog log;
    log.attach(second);
    EXPECT_EQ(countRows(second, QStringLiteral("d_b_app_items")), 0);
    EXPECT_EQ(log.count(QStringLiteral("CREATE")), 0);
    // With the equals sign this is the write of the version; reading it is still allowed.
    EXPECT_EQ(log.count(QStringLiteral("PRAGMA user_version =")), 0);
}

// Version 2 is one above the version a fresh file gets, so the schema is unknown here and each
// statement must fail rather than touch the file.
TEST(LocalDatabase, NewerSchemaVersionFailsEveryStatementAndLeavesTheFileAlone)
{
    ScopedHome home;
    const QString path = home.filePath(QStringLiteral("db.sqlite"));
    {
        RawDatabase raw(path);
        raw.exec(QStringLiteral("CREATE TABLE other (x); PRAGMA user_version = 2;"));
    }
    const QByteArray before = fileBytes(path);
    {
        LocalDatabase db(path);
        StatementLog log;
        log.attach(db);
        // The second round shows that the refusal lasts: a failed open must not let the next
        // statement through.
        for (int i = 0; i < 2; ++i) {
            try {
                countRows(db, QStringLiteral("d_b_app_items"));
                FAIL() << "a statement ran on a newer schema";
            } catch (const DatabaseError &error) {
                EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("schema version 2")));
                EXPECT_TRUE(QString::fromUtf8(error.what()).contains(path));
            }
        }
        EXPECT_EQ(log.count(QStringLiteral("CREATE")), 0);
        await(db.closeDatabase());
    }
    EXPECT_EQ(fileBytes(path), before);
    RawDatabase raw(path);
    EXPECT_EQ(raw.integer(QStringLiteral("PRAGMA user_version")), 2);
}

TEST(LocalDatabase, FileThatIsNoDatabaseGivesAnErrorNamingItAndIsNotOverwritten)
{
    ScopedHome home;
    const QString path = home.filePath(QStringLiteral("db.sqlite"));
    // The pattern starts with the bytes 11, 48 and 85, which is not SQLite's header. It has to be
    // non-empty, because SQLite takes a zero-length file for a new database and would fill it.
    QByteArray junk(8192, '\0');
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 37 + 11) % 251);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(junk);
    }
    {
        LocalDatabase db(path);
        try {
            countRows(db, QStringLiteral("d_b_app_items"));
            FAIL() << "a file that is no database was read";
        } catch (const DatabaseError &error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(path)) << error.what();
        }
        await(db.closeDatabase());
    }
    EXPECT_EQ(fileBytes(path), junk);
}

// Both jobs are queued before either is awaited. The second reads a schema table, so it succeeds
// only if it waited for the creation and not merely for the file.
TEST(LocalDatabase, StatementsBeforeTheOpenFinishesShareOneOpen)
{
    ScopedHome home;
    LocalDatabase db(home.filePath(QStringLiteral("db.sqlite")));
    auto first = db.run([](SqliteSession &s) { return s.query(QStringLiteral("SELECT 1")).rows.size(); });
    auto second = db.run(
        [](SqliteSession &s) { return s.query(QStringLiteral("SELECT COUNT(*) FROM d_b_keyword_items")).rows.size(); });
    EXPECT_EQ(db.openRequestCount(), 1);
    EXPECT_EQ(await(first), 1u);
    EXPECT_EQ(await(second), 1u);
    EXPECT_EQ(db.openRequestCount(), 1);
}

TEST(LocalDatabase, FailedCreationLeavesNoHalfSchemaAndTheNextStartCreatesIt)
{
    ScopedHome home;
    const QString path = home.filePath(QStringLiteral("db.sqlite"));
    {
        // A table squats on the name of an index, so creation fails midway.
        RawDatabase raw(path);
        // Tables and indexes share one namespace in SQLite. idx_charts_day is the fourth index in
        // order, so 16 tables and three indexes come before the failure.
        raw.exec(QStringLiteral("CREATE TABLE idx_charts_day (x)"));
    }
    {
        LocalDatabase db(path);
        EXPECT_THROW(countRows(db, QStringLiteral("d_b_app_items")), DatabaseError);
        await(db.closeDatabase());
    }
    {
        RawDatabase raw(path);
        // Version 0 with no tables means the creation was rolled back as a whole. A version kept
        // without its tables would make the next start skip them.
        EXPECT_EQ(raw.integer(QStringLiteral("PRAGMA user_version")), 0);
        EXPECT_EQ(raw.integer(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'd_b_%'")), 0);
        raw.exec(QStringLiteral("DROP TABLE idx_charts_day"));
    }
    LocalDatabase db(path);
    EXPECT_EQ(countRows(db, QStringLiteral("d_b_chart_items")), 0);
}

TEST(LocalDatabase, RecencyIsRebuiltFromTheDaysPerSource)
{
    ScopedHome home;
    LocalDatabase db(home.filePath(QStringLiteral("db.sqlite")));
    await(db.run([](SqliteSession &s) {
        // Every row starts with recency 9, which is none of the expected values, so each number
        // checked below must come from the recomputation.
        for (const char *day : {"2024-05-01", "2024-05-02", "2024-05-03"})
            s.upsertRow(DBSnapshotItem{"run", "us", QString::fromLatin1(day), "a", "[]", "[]",
                                       QDateTime::fromSecsSinceEpoch(1), 9});
        s.upsertRow(DBSnapshotItem{"run", "us", "2024-05-01", "b", "[]", "[]", QDateTime::fromSecsSinceEpoch(1), 9});
    }));
    await(db.recomputeSnapshotRecency());
    const auto rows = await(db.run(
        [](SqliteSession &s) { return s.selectRows<DBSnapshotItem>({}, QStringLiteral("\"source\", \"day\"")); }));
    ASSERT_EQ(rows.size(), 4u);
    // Rows come as a's three days in ascending order, then b's one. Within a source the newest day
    // gets 1, the one before it 2 and an older one 0, so a's days read 0, 2, 1. b is ranked by
    // itself, so its only day gets 1 although a's row of the same day gets 0.
    EXPECT_EQ(rows[0].recency, 0);
    EXPECT_EQ(rows[1].recency, 2);
    EXPECT_EQ(rows[2].recency, 1);
    EXPECT_EQ(rows[3].recency, 1);
}

TEST(LocalDatabase, BusyFileFailsTheWriteAndTheConnectionStaysUsable)
{
    ScopedHome home;
    const QString path = home.filePath(QStringLiteral("db.sqlite"));
    LocalDatabase db(path);
    // Opened before the lock is taken, so the lock meets the insert and not the creation of the
    // schema.
    await(db.ensureDatabaseOpen());
    const DBFolderItem folder{"f1", "Work", 0, false};
    {
        RawDatabase other(path);
        other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        try {
            await(db.run([folder](SqliteSession &s) { return s.insertRow(folder); }));
            FAIL() << "a write went through an exclusive lock";
        } catch (const DatabaseError &error) {
            // The low byte is SQLite's primary code; extended codes keep their detail in the bits
            // above, so every kind of busy error matches.
            EXPECT_EQ(error.code() & 0xff, SQLITE_BUSY);
        }
        other.exec(QStringLiteral("ROLLBACK"));
    }
    // The same row again: had the failed attempt left it behind, its primary key would clash here.
    await(db.run([folder](SqliteSession &s) { return s.insertRow(folder); }));
    EXPECT_EQ(countRows(db, QStringLiteral("d_b_folder_items")), 1);
    const auto check = await(db.run([](SqliteSession &s) {
        return std::get<QString>(s.query(QStringLiteral("PRAGMA integrity_check")).rows[0][0]);
    }));
    EXPECT_EQ(check, QStringLiteral("ok"));
}

// A closed database must not open itself again, though countRows does open one that was never
// opened.
TEST(LocalDatabase, ClosedDatabaseFailsLaterStatements)
{
    ScopedHome home;
    LocalDatabase db(home.filePath(QStringLiteral("db.sqlite")));
    await(db.ensureDatabaseOpen());
    await(db.closeDatabase());
    EXPECT_THROW(countRows(db, QStringLiteral("d_b_app_items")), DatabaseError);
}

// A prepared statement that is not finalized keeps the SQLite connection alive, and with it the
// descriptor, so one leaked statement among the thousands would show as an open file.
TEST(LocalDatabase, CloseAfterThousandsOfDistinctStatementsReleasesTheFile)
{
    ScopedHome home;
    const QString path = home.filePath(QStringLiteral("db.sqlite"));
    LocalDatabase db(path);
    await(db.run([](SqliteSession &session) {
        for (int i = 0; i < manyStatements; ++i)
            session.query(distinctStatement(i));
        return session.cachedStatementCount();
    }));
    // Without this, the zero after the close could also mean that the lookup finds nothing at all.
    ASSERT_GT(descriptorsOn(path), 0);
    await(db.closeDatabase());
    EXPECT_EQ(descriptorsOn(path), 0);
    EXPECT_EQ(descriptorsOn(path + QStringLiteral("-journal")), 0);
}

TEST(SqliteSession, KeepsAtMostItsCacheSizeAndLeavesNothingOpenForTheClose)
{
    ScopedHome home;
    const QString path = home.filePath(QStringLiteral("db.sqlite"));
    {
        // Creates the table that distinctStatement reads. The temporary lives to the end of the
        // full expression, so the wait ends before its destructor runs.
        LocalDatabase(path).ensureDatabaseOpen().waitForFinished();
    }
    sqlite3 *handle = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    {
        // The session only borrows the handle: its destructor at the end of this block must
        // finalize the kept statements, and the test closes the handle itself.
        SqliteSession session(handle);
        for (int i = 0; i < manyStatements; ++i)
            session.query(distinctStatement(i));
        EXPECT_EQ(session.cachedStatementCount(), SqliteSession::statementCacheSize);
        // The most recent statement is still kept and answers again.
        EXPECT_EQ(session.query(distinctStatement(manyStatements - 1)).rows.size(), 1u);
        EXPECT_EQ(session.cachedStatementCount(), SqliteSession::statementCacheSize);
    }
    // Asked for the statement after nullptr, SQLite gives the first one still prepared, so nullptr
    // means none. With one left, sqlite3_close would return SQLITE_BUSY.
    EXPECT_EQ(sqlite3_next_stmt(handle, nullptr), nullptr);
    EXPECT_EQ(sqlite3_close(handle), SQLITE_OK);
    EXPECT_EQ(descriptorsOn(path), 0);
}

TEST(LocalDatabase, DamagedPagesGiveAnErrorNamingTheFile)
{
    ScopedHome home;
    const QString path = home.filePath(QStringLiteral("db.sqlite"));
    {
        LocalDatabase db(path);
        await(db.run([](SqliteSession &s) {
            s.transaction([&] {
                for (int i = 0; i < 2000; ++i)
                    s.insertRow(DBFolderItem{QStringLiteral("folder %1").arg(i), QString(300, 'x'), i, false});
            });
        }));
        await(db.closeDatabase());
    }
    {
        // Scribble over the pages after the schema, as a failing disk would.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 size = file.size();
        ASSERT_GT(size, 64 * 4096);
        file.seek(8 * 4096);
        // Leaves the first and last 8 blocks of 4096 bytes intact: in a file of 200 blocks, 184
        // are overwritten, from block 8 up to 192. The header survives, so the file still passes
        // for a database and the error comes from reading it.
        file.write(QByteArray(int(size - 16 * 4096), '\x5a'));
    }
    const QByteArray damaged = fileBytes(path);
    LocalDatabase db(path);
    try {
        await(db.run([](SqliteSession &s) { return s.selectRows<DBFolderItem>().size(); }));
        FAIL() << "damaged pages were read as rows";
    } catch (const DatabaseError &error) {
        EXPECT_EQ(error.code() & 0xff, SQLITE_CORRUPT) << error.what();
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(path)) << error.what();
    }
    // The check agrees that the file is damaged (or cannot even walk it).
    try {
        const auto check = await(db.run([](SqliteSession &s) {
            return std::get<QString>(s.query(QStringLiteral("PRAGMA integrity_check")).rows[0][0]);
        }));
        EXPECT_NE(check, QStringLiteral("ok"));
    } catch (const DatabaseError &error) {
        EXPECT_EQ(error.code() & 0xff, SQLITE_CORRUPT);
    }
    await(db.closeDatabase());
    // Failed reads and the close must leave the damaged bytes as they were.
    EXPECT_EQ(fileBytes(path), damaged);
}
