/*
 * Checks the typed database layer against a real SQLite file: rows, companions and conditions go
 * in through a SqliteSession, and what comes back is compared with the row that was written.
 * DatabaseFixture gives a test its own file and runs each job to its end before returning, so the
 * steps of a test follow one another. A typed suite repeats the round trip for the types in
 * AllRowTypes, and the plain tests cover conflicts, defaults, batches and values that do not read.
 * StatementLog is attached where a test must show what SQL was or was not sent.
 */
#include "app/core/db/local_database.h"
#include "tests/app/core/db/db_test_support.h"
#include "tests/app/core/records/row_samples.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

struct DatabaseFixture
{
    // Declared before the database because its path is used to open it; members are destroyed in
    // reverse, so the database goes before its home.
    ScopedHome home;
    LocalDatabase db{home.filePath(QStringLiteral("db.sqlite"))};

    // Returns what the job returns. An exception thrown in the job reaches the caller as well,
    // which the tests for refused rows depend on.
    template <typename F>
    auto run(F job)
    {
        return await(db.run(std::move(job)));
    }
};

// Builds the condition that finds a row by its primary key. For key columns x and y the text is
// "x" = ? AND "y" = ?, with the two values bound in that same order; text and params must grow
// together in the loop.
template <typename Row>
SqlCondition keyOf(const Row &row)
{
    const auto &schema = RowTraits<Row>::schema();
    const auto values = rowValues(row);
    SqlCondition where;
    QStringList parts;
    for (const auto &column : schema.primaryKey) {
        // The values of rowValues are in column order, not key order, so each one is looked up
        // through the column's index.
        parts << quoteIdentifier(column) + QStringLiteral(" = ?");
        where.params.push_back(toSqlValue(values[size_t(schema.columnIndex(column))]));
    }
    where.sql = parts.join(QStringLiteral(" AND "));
    return where;
}

} // namespace

template <typename Row>
class TypedLayerTest : public ::testing::Test
{};
TYPED_TEST_SUITE(TypedLayerTest, AllRowTypes);

// Every table: rows with quotes, semicolons and control characters come back
// byte for byte, through insert, upsert and read.
TYPED_TEST(TypedLayerTest, RowsRoundTripThroughTheFile)
{
    using Row = TypeParam;
    DatabaseFixture f;
    StatementLog log;
    // Attached before the first write, so the check at the end covers the statements of every
    // step.
    log.attach(f.db);
    const Row full = fullRow<Row>(1);
    const Row sparse = sparseRow<Row>(2);
    f.run([full, sparse](SqliteSession &s) {
        s.insertRow(full);
        s.upsertRow(sparse);
    });
    // Ordered by rowid to get the rows in the order they were written: full first, then sparse.
    const auto rows = f.run([](SqliteSession &s) { return s.selectRows<Row>({}, QStringLiteral("rowid")); });
    ASSERT_EQ(rows.size(), 2u);
    // Date-times keep whole seconds only; the samples have whole seconds.
    EXPECT_EQ(rows[0], full);
    EXPECT_EQ(rows[1], sparse);

    // A whole-row upsert of the sparse form onto the full row keeps its optional values.
    Row onto = sparseRow<Row>(1);
    // An absent optional leaves the stored value alone instead of writing NULL. The row must equal
    // the full one afterwards, so the sparse and full samples of one number have to agree in all
    // required columns.
    f.run([onto](SqliteSession &s) { s.upsertRow(onto); });
    const auto again = f.run([full](SqliteSession &s) { return s.selectOne<Row>(keyOf(full)); });
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, full);

    // No value ever reached the statement text.
    for (const auto &sql : log.statements())
        EXPECT_FALSE(sql.contains(QStringLiteral("O'Brien"))) << sql.toStdString();

    // A second plain insert of the same key fails with SQLite's constraint error.
    try {
        f.run([full](SqliteSession &s) { return s.insertRow(full); });
        FAIL() << "a duplicate key was inserted";
    } catch (const DatabaseError &error) {
        // SQLite's extended codes keep the primary code in the low byte. A primary key clash is
        // 1555, or 0x613, and the mask leaves 0x13, which is 19, SQLITE_CONSTRAINT. The mask makes
        // the check hold for whichever kind of constraint the table of this row type reports.
        EXPECT_EQ(error.code() & 0xff, SQLITE_CONSTRAINT);
    }
}

TEST(TypedLayer, InsertOrIgnoreGivesTheStoredRowOrNone)
{
    DatabaseFixture f;
    DBKeywordItem first = fullRow<DBKeywordItem>(1);
    DBKeywordItem clash = first;
    // Only uid and note differ from the first row, so the clash comes from the columns the two
    // still share, not from an equal uid.
    clash.uid = QStringLiteral("other uid");
    clash.note = QStringLiteral("other note");
    const auto [a, b] = f.run([first, clash](SqliteSession &s) {
        // Braces evaluate their items from left to right, so first is stored before clash is
        // tried. A call with parentheses would leave that order open.
        return std::pair{s.insertOrIgnore(first), s.insertOrIgnore(clash)};
    });
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(*a, first);
    EXPECT_FALSE(b.has_value());
    const auto rows = f.run([](SqliteSession &s) { return s.selectRows<DBKeywordItem>(); });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].note, first.note);
}

TEST(TypedLayer, RefusedRowsReachNoStatement)
{
    DatabaseFixture f;
    StatementLog log;
    log.attach(f.db);
    // Leaves out two columns, note and favorite. Only note is reported, because favorite has a
    // default to fall back on.
    DBKeywordItemsCompanion noNote;
    noNote.set<&DBKeywordItem::uid>(QStringLiteral("u"))
        .set<&DBKeywordItem::appId>(QStringLiteral("a"))
        .set<&DBKeywordItem::marketCode>(QStringLiteral("us"))
        .set<&DBKeywordItem::phrase>(QStringLiteral("p"))
        .set<&DBKeywordItem::origin>(QStringLiteral("typed"))
        .set<&DBKeywordItem::brand>(false)
        .set<&DBKeywordItem::proof>(QStringLiteral("unchecked"))
        .set<&DBKeywordItem::muted>(false)
        .set<&DBKeywordItem::since>(QDateTime::fromSecsSinceEpoch(10));
    try {
        f.run([noNote](SqliteSession &s) { return s.insertCompanion(noNote); });
        FAIL() << "a keyword without a note was written";
    } catch (const RowCheckError &error) {
        ASSERT_EQ(error.errors().size(), 1u);
        EXPECT_EQ(error.errors()[0], (ColumnError{"note", "This value was required, but isn't present"}));
    }
    // The check runs before any SQL is sent, so the log has no INSERT at all, not a failed one.
    EXPECT_EQ(log.count(QStringLiteral("INSERT")), 0);

    // Without `favorite` the default stores false.
    auto withNote = noNote;
    // An empty text counts as a value that is present; what matters to the check is that the
    // column was set.
    withNote.set<&DBKeywordItem::note>(QString());
    f.run([withNote](SqliteSession &s) { return s.insertCompanion(withNote); });
    const auto rows = f.run([](SqliteSession &s) { return s.selectRows<DBKeywordItem>(); });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows[0].favorite);
    EXPECT_EQ(rows[0].note, QString());
}

TEST(TypedLayer, UpsertWithACompanionChangesOnlyItsColumns)
{
    DatabaseFixture f;
    DBAppCardItem stored = fullRow<DBAppCardItem>(1);
    stored.stars = 4.5;
    DBAppCardItem fresh = fullRow<DBAppCardItem>(2);
    // Takes over the key of the stored row. Without these three assignments the upsert would meet
    // no conflict and add a second row.
    fresh.appId = stored.appId;
    fresh.marketCode = stored.marketCode;
    fresh.source = stored.source;
    DBAppCardItemsCompanion texts;
    texts.set<&DBAppCardItem::name>(fresh.name)
        .set<&DBAppCardItem::developer>(fresh.developer)
        .set<&DBAppCardItem::iconUrl>(fresh.iconUrl)
        .set<&DBAppCardItem::ratings>(fresh.ratings);
    f.run([stored, fresh, texts](SqliteSession &s) {
        s.insertRow(stored);
        // The whole of fresh is what would be inserted if the key were new. On a conflict only the
        // columns set in the companion are written, so the stars of fresh never replace the stored
        // 4.5.
        s.upsertRow(fresh, texts);
    });
    const auto row = f.run([stored](SqliteSession &s) { return s.selectRows<DBAppCardItem>(); });
    ASSERT_EQ(row.size(), 1u);
    DBAppCardItem expected = stored;
    expected.name = fresh.name;
    expected.developer = fresh.developer;
    expected.iconUrl = fresh.iconUrl;
    expected.ratings = fresh.ratings;
    EXPECT_EQ(row[0], expected);

    // A whole-row upsert with no stars keeps the stored 4.5.
    DBAppCardItem noStars = fresh;
    noStars.stars.reset();
    f.run([noStars](SqliteSession &s) { s.upsertRow(noStars); });
    const auto after = f.run([](SqliteSession &s) { return s.selectRows<DBAppCardItem>(); });
    EXPECT_EQ(after[0].stars, 4.5);
    EXPECT_EQ(after[0].name, fresh.name);
}

TEST(TypedLayer, UpdatesAndReadsOfStoredValues)
{
    DatabaseFixture f;
    StatementLog log;
    log.attach(f.db);
    DBSnapshotItemsCompanion nothing;
    // With no column set there is nothing to put after SET, so the call answers 0 changed rows and
    // sends no UPDATE.
    EXPECT_EQ(f.run([nothing](SqliteSession &s) { return s.updateRows(nothing, {}); }), 0);
    EXPECT_EQ(log.count(QStringLiteral("UPDATE")), 0);

    // Values written by another program: a truth value of 5, a date-time of 1.
    f.run([](SqliteSession &s) {
        s.execute(QStringLiteral("INSERT INTO d_b_folder_items VALUES ('f', 'n', 1, 1)"));
        // Turns off CHECK constraints on this connection so that 5 can be stored where the layer
        // itself writes 0 or 1. Any value other than zero is then expected to read as true.
        s.execute(QStringLiteral("PRAGMA ignore_check_constraints = 1"));
        s.execute(QStringLiteral("UPDATE d_b_folder_items SET folded = 5"));
    });
    EXPECT_TRUE(f.run([](SqliteSession &s) { return s.selectRows<DBFolderItem>(); })[0].folded);

    // The 750 milliseconds show that fractions are cut, not rounded: 12:00:00.750 comes back as
    // 12:00:00, where rounding would give 12:00:01.
    const QDateTime noon(QDate(2024, 5, 1), QTime(12, 0, 0, 750), Qt::LocalTime);
    DBChatItem chat{"c", "t", noon, noon};
    f.run([chat](SqliteSession &s) { s.insertRow(chat); });
    const auto read = f.run([](SqliteSession &s) { return s.selectRows<DBChatItem>(); });
    EXPECT_EQ(read[0].createdAt, QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::LocalTime));
    EXPECT_EQ(read[0].createdAt.timeSpec(), Qt::LocalTime);
}

TEST(TypedLayer, AppsWithoutStoreIdsMayShareAStore)
{
    DatabaseFixture f;
    DBAppItem a = sparseRow<DBAppItem>(1);
    DBAppItem b = sparseRow<DBAppItem>(2);
    // Two apps with the same store are accepted as long as they have no store id. Further down, c
    // and d share both store and store id, and the second insert is refused.
    b.store = a.store;
    f.run([a, b](SqliteSession &s) {
        s.insertRow(a);
        s.insertRow(b);
    });
    DBAppItem c = fullRow<DBAppItem>(3);
    DBAppItem d = fullRow<DBAppItem>(4);
    d.store = c.store;
    d.storeId = c.storeId;
    f.run([c](SqliteSession &s) { s.insertRow(c); });
    EXPECT_THROW(f.run([d](SqliteSession &s) { s.insertRow(d); }), DatabaseError);
}

TEST(KeyBatches, EmptyListsMatchNothingAndLongListsAreSliced)
{
    EXPECT_EQ(quoteIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    EXPECT_EQ(quoteIdentifier(QStringLiteral("order")), QStringLiteral("\"order\""));
    // No keys give no batches, so a loop over them runs no statement.
    EXPECT_TRUE(keyBatches({}).isEmpty());
    QStringList keys;
    for (int i = 0; i < 900; ++i)
        keys << QString::number(i);
    const auto batches = keyBatches(keys);
    // 900 keys are cut into slices of 400, 400 and 100, in their order, so the last slice ends
    // with "899".
    ASSERT_EQ(batches.size(), 3);
    EXPECT_EQ(batches[0].size(), 400);
    EXPECT_EQ(batches[2].size(), 100);
    EXPECT_EQ(batches[2].last(), "899");
    // An empty list becomes the constant 0, a condition that is false for every row. Repeated keys
    // are dropped at their later places, so a, b, a gives a, b.
    EXPECT_EQ(columnIn("phrase", QStringList{}).sql, "0");
    EXPECT_EQ(distinctKeys({"a", "b", "a"}), (QStringList{"a", "b"}));
}

TEST(TypedLayer, BatchesOfUpsertsAreOneUnit)
{
    DatabaseFixture f;
    auto chart = fullRow<DBChartItem>(1);
    auto second = fullRow<DBChartItem>(2);
    await(f.db.upsertRows(std::vector<DBChartItem>{chart, second}));
    chart.ranking = QStringLiteral("[\"new\"]");
    // Updates the row in place. The read below orders by rowid and still expects chart before
    // second, so a delete followed by a new insert, which would give chart a later rowid, would
    // fail here.
    await(f.db.upsertRows(std::vector<DBChartItem>{chart}));
    await(f.db.upsertRows(std::vector<DBChartItem>{}));
    EXPECT_EQ(f.run([](SqliteSession &s) { return s.selectRows<DBChartItem>({}, QStringLiteral("rowid")); }),
              (std::vector<DBChartItem>{chart, second}));
    // A second row that SQLite refuses (a trigger stands in for a failing write)
    // leaves nothing of the batch written.
    auto app = fullRow<DBChartAppItem>(1);
    auto broken = fullRow<DBChartAppItem>(3);
    f.run([](SqliteSession &s) {
        s.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON d_b_chart_app_items WHEN NEW.name = 'refused' "
                                 "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));
    });
    broken.name = QStringLiteral("refused");
    // The accepted row comes first on purpose: it must vanish again when the second one is
    // refused. The trigger's ABORT undoes only the statement it fires in, so for rows written by
    // separate statements the batch needs a transaction around it.
    EXPECT_THROW(await(f.db.upsertRows(std::vector<DBChartAppItem>{app, broken})), DatabaseError);
    EXPECT_TRUE(f.run([](SqliteSession &s) { return s.selectRows<DBChartAppItem>(); }).empty());
}

// Rows are built while the statement stands on them: a stored value that does not
// read fails the read with its message, naming its row and column, and the statement
// is let go, so the file is not held against another program's write.
TEST(TypedLayer, AValueThatDoesNotReadLetsTheFileGo)
{
    DatabaseFixture f;
    f.run([](SqliteSession &s) {
        s.execute(QStringLiteral("INSERT INTO d_b_folder_items VALUES ('a', 'first', 1, 0)"));
        // SQLite keeps a text it cannot convert as text, even in an integer column, so the value
        // is stored and only the typed read trips over it. It sits in the second row, so the
        // statement is already under way when the read fails.
        s.execute(QStringLiteral("INSERT INTO d_b_folder_items VALUES ('b', 'second', 'soon', 0)"));
        s.execute(QStringLiteral("INSERT INTO d_b_folder_items VALUES ('c', 7, 2.75, 1)"));
    });
    try {
        f.run([](SqliteSession &s) { return s.selectRows<DBFolderItem>({}, QStringLiteral("rowid")); });
        // ADD_FAILURE instead of FAIL lets the test go on to the check of the file below.
        ADD_FAILURE() << "a text in an integer column was read";
    } catch (const RowReadError &error) {
        EXPECT_STREQ(error.what(), "d_b_folder_items (id = b), order: Not a decimal integer: \"soon\"");
    }
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(f.home.filePath(QStringLiteral("db.sqlite")).toUtf8().constData(), &other), SQLITE_OK);
    // This connection has no busy timeout, so a lock still held by the failed read would show at
    // once as an error.
    EXPECT_EQ(sqlite3_exec(other, "DELETE FROM d_b_folder_items WHERE id = 'b'", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(other);
    sqlite3_close(other);
    // Stored values of another kind read as the column's kind.
    const auto rows = f.run([](SqliteSession &s) { return s.selectRows<DBFolderItem>({}, QStringLiteral("rowid")); });
    ASSERT_EQ(rows.size(), 2u);
    // Row b is gone, so c is now second. Its name 7 reads as "7", and its order 2.75 loses the
    // fraction and reads as 2, not 3.
    EXPECT_EQ(rows[1], (DBFolderItem{"c", "7", 2, true}));
}
