/*
 * Checks the query functions for app, rival, idea report, keyword and card rows on a real database
 * file. Rows are written in one job, queried in later ones and compared with what went in. The
 * counts returned by updates and deletes are checked too, and empty lists are passed to show that
 * they touch or match nothing.
 */
#include "app/core/db/record_queries.h"
#include "app/core/records/domain_records.h"
#include "tests/app/core/db/db_test_support.h"
#include "tests/app/core/records/row_samples.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

struct Fixture
{
    ScopedHome home;
    LocalDatabase db{home.filePath(QStringLiteral("db.sqlite"))};
    template <typename F>
    auto run(F job)
    {
        return await(db.run(std::move(job)));
    }
};

} // namespace

TEST(RecordQueries, AppsByStoreIdAndFactRefresh)
{
    Fixture f;
    auto row = fullRow<DBAppItem>(1);
    row.store = "googlePlay";
    row.storeId = trickyText(5);
    row.folderId = QStringLiteral("folder");
    f.run([row](SqliteSession &s) { s.insertRow(row); });
    EXPECT_EQ(f.run([](SqliteSession &s) { return queries::appRowByStoreId(s, "googlePlay", trickyText(5)); }), row);
    // A store id counts only together with its store, so the same id under another store finds
    // nothing.
    EXPECT_EQ(f.run([](SqliteSession &s) { return queries::appRowByStoreId(s, "appStore", trickyText(5)); }),
              std::nullopt);

    // Four fields are changed, of which only name may reach the stored row; folderId, order and
    // kind must survive a refresh.
    auto facts = row;
    facts.name = "New";
    facts.folderId.reset();
    facts.order = 77;
    facts.kind = "idea";
    EXPECT_EQ(f.run([facts](SqliteSession &s) { return queries::refreshAppRowFacts(s, facts); }), 1);
    const auto stored = f.run([&](SqliteSession &s) { return queries::appRowById(s, row.id); });
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->name, "New");
    EXPECT_EQ(stored->folderId, QStringLiteral("folder"));
    EXPECT_EQ(stored->order, row.order);
    EXPECT_EQ(stored->kind, row.kind);
}

TEST(RecordQueries, RivalsIdeaReportsAndKeywords)
{
    Fixture f;
    f.run([](SqliteSession &s) {
        for (int i = 0; i < 3; ++i) {
            auto rival = fullRow<DBRivalItem>(i);
            rival.forAppId = "app";
            // Later rows get earlier times, 1000, 999 and 998, so reading in order of since
            // reverses the insertion and rivals[0] is row 2.
            rival.since = QDateTime::fromSecsSinceEpoch(1000 - i);
            queries::saveRivalRow(s, rival);
        }
        for (const char *market : {"us", "gb"})
            s.insertRow(DBIdeaReportItem{"app", market, "{}", QDateTime::fromSecsSinceEpoch(1)});
        // Inserted as b, a to show that the read sorts. uid and phrase carry the same text, so "a"
        // names one row in the update below.
        for (const char *phrase : {"b", "a"}) {
            auto keyword = fullRow<DBKeywordItem>();
            keyword.appId = "app";
            keyword.uid = phrase;
            keyword.phrase = phrase;
            s.insertRow(keyword);
        }
    });
    const auto rivals = f.run([](SqliteSession &s) { return queries::rivalRowsOfApp(s, "app"); });
    ASSERT_EQ(rivals.size(), 3u);
    EXPECT_EQ(rivals[0].appId, fullRow<DBRivalItem>(2).appId);
    EXPECT_EQ(f.run([&](SqliteSession &s) { return queries::deleteRival(s, "app", rivals[0].appId); }), 1);
    EXPECT_EQ(f.run([&](SqliteSession &s) {
        return queries::updateRivalCategories(s, "app", rivals[1].appId, QStringLiteral("[\"x\"]"));
    }),
              1);
    // With rivals[0] deleted, the updated rivals[1] has moved to index 0.
    EXPECT_EQ(f.run([](SqliteSession &s) { return queries::rivalRowsOfApp(s, "app"); })[0].categories,
              QStringLiteral("[\"x\"]"));

    // An empty list of markets deletes nothing; it does not mean all of them.
    EXPECT_EQ(f.run([](SqliteSession &s) { return queries::deleteIdeaReports(s, "app", {}); }), 0);
    // gb has a report and fr has none, so one row goes.
    EXPECT_EQ(f.run([](SqliteSession &s) { return queries::deleteIdeaReports(s, "app", {"gb", "fr"}); }), 1);

    const auto keywords = f.run([](SqliteSession &s) { return queries::keywordRowsOfApp(s, "app"); });
    ASSERT_EQ(keywords.size(), 2u);
    EXPECT_EQ(keywords[0].phrase, "a");
    DBKeywordItemsCompanion star;
    // An empty optional is a value to write, here NULL, so the update clears meaning.
    star.set<&DBKeywordItem::favorite>(true).set<&DBKeywordItem::meaning>(std::optional<QString>{});
    EXPECT_EQ(f.run([star](SqliteSession &s) { return queries::updateKeyword(s, "a", star); }), 1);
    const auto starred = f.run([](SqliteSession &s) { return queries::keywordRowsOfApp(s, "app"); });
    EXPECT_TRUE(starred[0].favorite);
    EXPECT_FALSE(starred[0].meaning.has_value());
    EXPECT_EQ(starred[1].meaning, fullRow<DBKeywordItem>().meaning);
}

TEST(RecordQueries, CardRowsAreReplacedByNewerReads)
{
    Fixture f;
    auto card = fullRow<DBAppCardItem>(1);
    // Keeps the market, source and app id of card, so the second save must replace the row and not
    // add one. The empty save after it changes nothing.
    auto newer = card;
    newer.name = "Renamed";
    newer.ratings = 999;
    newer.readAt = QDateTime::fromSecsSinceEpoch(5000);
    f.run([card, newer](SqliteSession &s) {
        queries::saveAppCardRows(s, {card});
        queries::saveAppCardRows(s, {newer});
        queries::saveAppCardRows(s, {});
    });
    const auto rows = f.run([card](SqliteSession &s) {
        return s.selectRows<DBAppCardItem>(queries::appCardsFilter(card.marketCode, card.source, {card.appId}));
    });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], newer);
    // No app ids match no rows; a filter that dropped the empty list would return the card here.
    EXPECT_TRUE(f.run([card](SqliteSession &s) {
                     return s.selectRows<DBAppCardItem>(queries::appCardsFilter(card.marketCode, card.source, {}));
                 }).empty());
}
