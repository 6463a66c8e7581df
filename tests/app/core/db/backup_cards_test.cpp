/*
 * Checks the text form of backup lines, the restore of backup rows into the database, the storing
 * of app cards, and the query plans of three reads. The database tests share a Fixture whose log
 * hears the SQL that runs, which lets them check how the work is done as well as what ends up in
 * the tables. A restore is all or nothing: it replaces the old contents, or a bad row leaves them
 * as they were.
 */
#include "app/core/db/app_cards_repository.h"
#include "app/core/db/backup_restore.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/util/clock.h"
#include "tests/app/core/db/db_test_support.h"
#include "tests/app/core/records/row_samples.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using json = nlohmann::ordered_json;

namespace {

struct Fixture
{
    ScopedHome home;
    LocalDatabase db{home.filePath(QStringLiteral("db.sqlite"))};
    StatementLog log;
    Fixture() { log.attach(db); }
    qint64 count(const QString &table)
    {
        return await(db.run([table](SqliteSession &s) {
            return std::get<qint64>(s.query("SELECT COUNT(*) FROM " + quoteIdentifier(table)).rows[0][0]);
        }));
    }
};

AppCard card(const QString &id, const QString &subtitle)
{
    AppCard c;
    c.id = id;
    c.name = QStringLiteral("Name ") + id;
    c.subtitle = subtitle;
    c.ratings = 5;
    c.stars = 4.5;
    return c;
}

} // namespace

TEST(BackupLines, TablesAndLineForms)
{
    auto tables = backupTables();
    EXPECT_EQ(tables.size(), 15);
    EXPECT_FALSE(tables.contains("d_b_app_card_items"));
    // Comes last because it changes the list; a result of 0 means that no table is named twice.
    EXPECT_EQ(tables.removeDuplicates(), 0);
    EXPECT_EQ(settingsLine(json::object()), R"({"t":"@settings","r":{}})");
    EXPECT_EQ(rowLine("d_b_folder_items", rowJson(DBFolderItem{"f", "n", 1, true})),
              R"({"t":"d_b_folder_items","r":{"id":"f","name":"n","order":1,"folded":true}})");
}

TEST(BackupRestore, RefillsEveryTableAndCountsUnknownOnes)
{
    Fixture f;
    // The backup holds no keyword row, so this one must be gone afterwards: a restore also empties
    // tables it has no rows for.
    await(f.db.run([](SqliteSession &s) { s.insertRow(fullRow<DBKeywordItem>(9)); }));
    std::vector<BackupRow> rows;
    auto snapshot = [](const QString &day) {
        auto row = fullRow<DBSnapshotItem>(1);
        row.day = day;
        // Both days come in with recency 7. The restore numbers them anew from the newest back, so
        // the later day gets 1 and the earlier one 2.
        row.recency = 7;
        return row;
    };
    rows.push_back({"d_b_app_items", rowJson(fullRow<DBAppItem>(1))});
    rows.push_back({"d_b_snapshot_items", rowJson(snapshot("2024-05-01"))});
    rows.push_back({"d_b_snapshot_items", rowJson(snapshot("2024-05-02"))});
    auto extra = rowJson(fullRow<DBChatItem>(1));
    // An unknown column in a known table is tolerated: nothing fails and the row is not counted as
    // left out.
    extra["column from a later version"] = 5;
    rows.push_back({"d_b_chat_items", extra});
    rows.push_back({"d_b_future_items", json::object()});
    rows.push_back({"d_b_future_items", json::object()});
    // The quote in this name would end the identifier if it reached the SQL. It is handled like
    // any other unknown table: counted once, and d_b_app_items still has its row.
    const QString hostile = QStringLiteral("d_b_app_items\"; DROP TABLE \"d_b_app_items");
    rows.push_back({hostile, json::object()});
    const auto leftOut = await(restoreDatabaseRows(f.db, rows));
    EXPECT_EQ(leftOut, (QHash<QString, int>{{"d_b_future_items", 2}, {hostile, 1}}));
    // Row values have to be bound as parameters, so none of their text may show up in the logged
    // SQL.
    for (const auto &sql : f.log.statements())
        EXPECT_FALSE(sql.contains(QStringLiteral("O'Brien"))) << sql.toStdString();
    EXPECT_EQ(f.count("d_b_keyword_items"), 0);
    EXPECT_EQ(f.count("d_b_app_items"), 1);
    EXPECT_EQ(await(f.db.run([](SqliteSession &s) { return s.selectRows<DBAppItem>(); }))[0], fullRow<DBAppItem>(1));
    const auto snapshots =
        await(f.db.run([](SqliteSession &s) { return s.selectRows<DBSnapshotItem>({}, QStringLiteral("\"day\"")); }));
    EXPECT_EQ(snapshots[0].recency, 2);
    EXPECT_EQ(snapshots[1].recency, 1);
}

TEST(BackupRestore, AFailureRollsEverythingBack)
{
    Fixture f;
    await(f.db.run([](SqliteSession &s) { s.insertRow(fullRow<DBKeywordItem>(9)); }));
    auto bad = rowJson(fullRow<DBFolderItem>(1));
    bad["folded"] = "not a truth value";
    // The app row is good and comes before the bad folder row, yet neither it nor the emptying of
    // the keyword table may last: the counts must be 0 and 1.
    EXPECT_THROW(await(restoreDatabaseRows(
                     f.db, {{"d_b_app_items", rowJson(fullRow<DBAppItem>(1))}, {"d_b_folder_items", bad}})),
                 RowReadError);
    EXPECT_EQ(f.count("d_b_keyword_items"), 1);
    EXPECT_EQ(f.count("d_b_app_items"), 0);
    const auto check = await(f.db.run([](SqliteSession &s) {
        return std::get<QString>(s.query(QStringLiteral("PRAGMA integrity_check")).rows[0][0]);
    }));
    EXPECT_EQ(check, "ok");
}

TEST(AppCards, AnswersWithoutSubtitlesKeepStoredOnes)
{
    Fixture f;
    auto clock = std::make_shared<ManualClock>(QDateTime::fromSecsSinceEpoch(1000));
    // The clock is set for the whole app, so the earlier one is kept and put back at the end.
    // Advancing by 60'000 ms moves readAt from 1000 to 1060 seconds.
    auto previous = setAppClock(clock);
    AppCardsRepository cards(f.db);
    await(cards.saveCardAnswer({{{"a", card("a", "Kept")}, {"b", card("b", "")}}, true}, "us", "src"));
    clock->advance(60'000);
    auto renamed = card("a", "");
    renamed.name = "Renamed";
    renamed.stars.reset();
    // This answer is flagged false, so the empty subtitle of a does not overwrite Kept, while its
    // new name is taken over. b had no subtitle before and stays empty.
    const auto stored = await(cards.saveCardAnswer({{{"a", renamed}, {"b", card("b", "")}}, false}, "us", "src"));
    EXPECT_EQ(stored.value("a").subtitle, "Kept");
    EXPECT_EQ(stored.value("a").name, "Renamed");
    EXPECT_EQ(stored.value("b").subtitle, "");
    const auto rows = await(cards.appCardsByIds({"a", "b", "zz"}, "us", "src"));
    ASSERT_EQ(rows.size(), 2u);
    for (const auto &row : rows) {
        EXPECT_EQ(row.readAt, QDateTime::fromSecsSinceEpoch(1060));
        if (row.appId == "a") {
            EXPECT_EQ(row.subtitle, "Kept");
            EXPECT_EQ(row.stars, 4.5); // an absent value keeps the stored one
        }
    }
    setAppClock(previous);
    EXPECT_TRUE(await(cards.saveCardAnswer({}, "us", "src")).isEmpty());
    // Cards are kept per market: a is stored for us, so gb finds nothing.
    EXPECT_TRUE(await(cards.appCardsByIds({"a"}, "gb", "src")).empty());
    await(cards.deleteAllAppCards());
    EXPECT_EQ(f.count("d_b_app_card_items"), 0);
}

TEST(AppCards, NineHundredIdsTakeThreeStatements)
{
    Fixture f;
    AppCardsRepository cards(f.db);
    QStringList ids;
    for (int i = 0; i < 900; ++i)
        ids << QString::number(i);
    // Drops what was logged so far, so that only the lookup counts. The ids are split into groups:
    // 900 take three statements, and an empty list takes none.
    f.log.clear();
    EXPECT_TRUE(await(cards.appCardsByIds(ids, "us", "src")).empty());
    EXPECT_EQ(f.log.count("SELECT * FROM \"d_b_app_card_items\""), 3);
    f.log.clear();
    EXPECT_TRUE(await(cards.appCardsByIds({}, "us", "src")).empty());
    EXPECT_EQ(f.log.count("SELECT"), 0);
}

TEST(QueryPlans, KeywordTableAndNumberReadsUseIndexes)
{
    Fixture f;
    await(f.db.ensureDatabaseOpen());
    const auto plans = await(f.db.run([](SqliteSession &s) {
        QStringList details;
        const QString recent = "EXPLAIN QUERY PLAN SELECT * FROM \"d_b_snapshot_items\" WHERE (\"market_code\" = ?) "
                               "AND (\"source\" = ?) AND (\"recency\" IN (1, 2)) AND (\"phrase\" IN (?, ?))";
        const QString numbers = "EXPLAIN QUERY PLAN SELECT * FROM \"d_b_phrase_number_items\" WHERE (\"phrase\" IN "
                                "(?, ?)) AND (\"market_code\" IN (?))";
        const QString keywords = "EXPLAIN QUERY PLAN SELECT * FROM \"d_b_keyword_items\" WHERE (\"app_id\" = ?)";
        for (const auto &[sql, params] : std::vector<std::pair<QString, std::vector<SqlValue>>>{
                 {recent, {QString("us"), QString("s"), QString("a"), QString("b")}},
                 {numbers, {QString("a"), QString("b"), QString("us")}},
                 {keywords, {QString("x")}}})
            for (const auto &row : s.query(sql, params).rows)
                details << std::get<QString>(row[3]);
        return details;
    }));
    // One plan step for each query, in the order listed above. SEARCH means that an index or key
    // narrows the rows, where SCAN would walk the whole table.
    ASSERT_EQ(plans.size(), 3);
    for (const auto &detail : plans) {
        EXPECT_TRUE(detail.startsWith("SEARCH")) << detail.toStdString();
        EXPECT_TRUE(detail.contains("USING INDEX")) << detail.toStdString();
    }
    EXPECT_TRUE(plans[0].contains("idx_snapshots_recent"));
}
