// The heavy user's seeded file as the sqlite3 program and the app's own table builder read
// it: the counts the sizes ask for, the latest searches on the last day with the day before
// them, rankings that hold each app at varying places or not, leaders titled in the market's
// language, the module's numbers, and the same file again from the same seed.

#include "app/core/db/apps_repository.h"
#include "app/core/db/local_database.h"
#include "app/keywords/numbers/builtin_kit.h"
#include "app/keywords/table/keyword_table_builder.h"
#include "tests/support/await_task.h"
#include "app/core/development/heavy_user_seed.h"
#include "tests/support/test_support.h"

#include <QCryptographicHash>
#include <QProcess>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Sizes small enough to check by hand, shared by the first three tests. Two apps, 40 phrases and 3
// markets make 2 * 40 * 3 = 240 keyword rows over 120 phrase and market pairs, and 4 days make 480
// snapshots. The literal counts in those tests follow from these values, so change them together.
seed::HeavyUserSizes smallSizes()
{
    seed::HeavyUserSizes sizes;
    sizes.apps = 2;
    sizes.phrases = 40;
    sizes.markets = {"us", "ru", "jp"};
    sizes.days = 4;
    sizes.rankingLength = 30;
    // Shorter than rankingLength, so the leaders can be checked as the first 10 of 30 ranked ids.
    sizes.leaders = 10;
    return sizes;
}

// Hashes the text of the SQL dump, not the bytes of the file, so two databases count as equal when
// their schema and rows match, however SQLite laid out the pages.
QByteArray contentDigest(const QString &file)
{
    const QStringList dump = test::sqliteShellLines(file, QStringLiteral(".dump"));
    return QCryptographicHash::hash(dump.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha256);
}

// Opens a seeded file through the app's own stores. Member order matters: the stores are built on
// db and the builder holds pointers to the stores, so db has to be declared first and the builder
// last. Destruction then runs in the opposite order.
struct Reader
{
    LocalDatabase db;
    AppsRepository apps{db};
    KeywordsStore keywords{db};
    NumbersStore numbers{db};
    SnapshotsStore snapshots{db};
    // The time handed to the builder is fixed at the morning of 2026-12-31, one day after the
    // newest seeded day, so the result does not depend on the date the test runs.
    KeywordTableBuilder builder{
        KeywordTableSources{&apps,
                            &keywords,
                            &numbers,
                            &snapshots,
                            [] { return defaultSettings(); },
                            [] { return verdictRulesOf(VerdictBars(), readShippedBuiltInKit().calibration); },
                            {},
                            {},
                            {},
                            nullptr,
                            [] { return QDateTime(QDate(2026, 12, 31), QTime(8, 0), Qt::UTC); }}};

    explicit Reader(const QString &file) : db(file) {}
    // Waits for the close to finish while the stores and db still exist; members are destroyed
    // only after this body returns.
    ~Reader() { db.closeDatabase().waitForFinished(); }
};

} // namespace

TEST(HeavyUserSeed, HoldsWhatTheSizesAskFor)
{
    test::ScopedHome home;
    const QString file = home.filePath("heavy.sqlite");
    const seed::HeavyUserSizes sizes = smallSizes();
    seed::writeHeavyUser(file, sizes);
    EXPECT_EQ(test::sqliteShellLines(file, "PRAGMA integrity_check;"), QStringList{"ok"});

    // Counts by table: 40 phrases of which 0, 11, 22 and 33 have no module number.
    const struct
    {
        // Each query has to print exactly one line, because the result is compared with a list of
        // one string. Queries that look for violations therefore count them and expect 0. In the
        // day summary, recency is 1 on the last day, 2 on the day before and 0 on older days.
        const char *sql;
        QString expected;
    } counts[] = {
        {"SELECT count(*) FROM d_b_app_items", "2"},
        {"SELECT count(*) FROM d_b_keyword_items", "240"},
        {"SELECT count(DISTINCT phrase || market_code) FROM d_b_keyword_items", "120"},
        {"SELECT count(*) FROM d_b_listing_items", "6"},
        {"SELECT count(*) FROM d_b_snapshot_items", QString::number(seed::seededSnapshotCount(sizes))},
        {"SELECT count(*) FROM d_b_phrase_number_items", "108"},
        {"SELECT group_concat(day || ':' || recency || ':' || n) FROM (SELECT day, recency, count(*) AS n FROM "
         "d_b_snapshot_items GROUP BY day, recency ORDER BY day)",
         "2026-12-27:0:120,2026-12-28:0:120,2026-12-29:2:120,2026-12-30:1:120"},
        {"SELECT count(*) FROM d_b_snapshot_items WHERE json_array_length(ranking) != 30 OR "
         "json_array_length(leaders) != 10",
         "0"},
        // Leaders are the ranking's first ids, in order.
        {"SELECT count(*) FROM d_b_snapshot_items, json_each(leaders) AS l WHERE json_extract(l.value, '$.id') != "
         "json_extract(ranking, '$[' || l.key || ']')",
         "0"},
        // No id twice in a ranking.
        {"SELECT count(*) FROM (SELECT s.rowid, r.value FROM d_b_snapshot_items s, json_each(s.ranking) r GROUP BY "
         "s.rowid, r.value HAVING count(*) > 1)",
         "0"},
        {"SELECT count(*) FROM d_b_snapshot_items WHERE market_code = 'jp' AND leaders NOT LIKE '%チェス%' AND "
         "leaders NOT LIKE '%時計%' AND leaders NOT LIKE '%タイマー%'",
         "0"},
    };
    for (const auto &count : counts)
        EXPECT_EQ(test::sqliteShellLines(file, QString::fromUtf8(count.sql)), QStringList{count.expected}) << count.sql;
}

TEST(HeavyUserSeed, TheTableBuilderReadsEveryAppsRows)
{
    test::ScopedHome home;
    const QString file = home.filePath("heavy.sqlite");
    const seed::HeavyUserSizes sizes = smallSizes();
    seed::writeHeavyUser(file, sizes);
    Reader reader(file);
    for (int app = 0; app < sizes.apps; ++app) {
        const KeywordTable table = test::awaitTask(reader.builder.buildKeywordTable(seed::seededAppId(app)));
        // Half of the 240 keyword rows belong to each app. This stops the test on a wrong count,
        // since the per-row checks below would pass unnoticed on an empty table.
        ASSERT_EQ(table.rows.size(), 120u);
        int ranked = 0;
        int unranked = 0;
        int withNumbers = 0;
        for (const KeywordRow &row : table.rows) {
            EXPECT_EQ(row.day(), "2026-12-30");
            EXPECT_EQ(row.dayBefore(), "2026-12-29");
            EXPECT_EQ(row.answerSize, 30);
            EXPECT_EQ(row.leaders().size(), 10u);
            // indexOf counts from 0 and gives -1 for an absent id, while rank counts from 1 and is
            // empty when the app is not ranked: index 0 must read as rank 1, and -1 as no rank.
            const qsizetype place = row.ranking().indexOf(seed::seededStoreId(app));
            EXPECT_EQ(row.rank(), place < 0 ? std::nullopt : std::optional<int>(int(place) + 1));
            (row.rank() ? ranked : unranked) += 1;
            withNumbers += int(row.numbersBySource.count(seed::seededModule));
        }
        // Bounds, not exact counts, because the places vary. Of 120 rows, 21 to 114 may be ranked,
        // so both cases are sure to occur for each app.
        EXPECT_GT(ranked, 20) << "app " << app;
        EXPECT_GT(unranked, 5) << "app " << app;
        // 36 of the 40 phrases have a module number, in 3 markets: 36 * 3 = 108.
        EXPECT_EQ(withNumbers, 108);
        // Every app shares its apps with "us", a tenth to a fifth as rated.
        EXPECT_EQ(table.marketScales.at("us"), 1.0);
        EXPECT_NEAR(table.marketScales.at("ru"), 0.2, 0.02);
        EXPECT_NEAR(table.marketScales.at("jp"), 0.15, 0.02);
    }
}

TEST(HeavyUserSeed, TheSameSeedWritesTheSameFileAndAnotherSeedAnother)
{
    test::ScopedHome home;
    seed::HeavyUserSizes sizes = smallSizes();
    seed::writeHeavyUser(home.filePath("one.sqlite"), sizes);
    seed::writeHeavyUser(home.filePath("two.sqlite"), sizes);
    // The seed is the one field that changes, so a different digest can come from nothing else.
    // The first two files use the default seed, which must not be 23.
    sizes.seed = 23;
    seed::writeHeavyUser(home.filePath("three.sqlite"), sizes);
    const QByteArray one = contentDigest(home.filePath("one.sqlite"));
    EXPECT_EQ(one, contentDigest(home.filePath("two.sqlite")));
    EXPECT_NE(one, contentDigest(home.filePath("three.sqlite")));
}

// The "recipe" phrases of the first market, as many as fit: shown ones with starred and
// brand phrases among them, then hidden ones; a market without brand phrases has none.
TEST(HeavyUserSeed, RecipePhrasesAndBrandlessMarkets)
{
    test::ScopedHome home;
    seed::HeavyUserSizes sizes;
    // The order matters: recipe phrases go to the first market, so "us" gets them and "jp" gets
    // none. The number of phrases is left at its default, and the counts below depend on it: 1500
    // distinct phrases in "us".
    sizes.markets = {"us", "jp"};
    sizes.days = 1;
    sizes.rankingLength = 10;
    const QString file = home.filePath("recipes.sqlite");
    seed::writeHeavyUser(file, sizes);
    const struct
    {
        // The recipe query groups by market yet expects a single line, which also proves that "jp"
        // has no such phrase. Of its 126 phrases 6 are muted, leaving 120 shown.
        const char *sql;
        QString expected;
    } counts[] = {
        {"SELECT count(*) FROM d_b_keyword_items", "3000"},
        {"SELECT market_code || ':' || count(*) || ':' || sum(muted) || ':' || sum(favorite) || ':' || sum(brand) "
         "FROM d_b_keyword_items WHERE phrase LIKE '%recipe%' GROUP BY market_code",
         "us:126:6:15:12"},
        {"SELECT count(*) FROM d_b_keyword_items WHERE market_code = 'jp' AND brand", "0"},
        {"SELECT count(*) FROM d_b_keyword_items WHERE market_code = 'us' AND brand AND phrase NOT LIKE '%recipe%'",
         "47"},
        {"SELECT count(DISTINCT phrase) FROM d_b_keyword_items WHERE market_code = 'us'", "1500"},
        // The searches and the numbers are of the same phrases.
        {"SELECT count(*) FROM d_b_snapshot_items s JOIN d_b_keyword_items k ON k.phrase = s.phrase AND "
         "k.market_code = s.market_code",
         "3000"},
        {"SELECT count(*) FROM d_b_phrase_number_items WHERE phrase LIKE '%recipe%'", "126"},
    };
    for (const auto &count : counts)
        EXPECT_EQ(test::sqliteShellLines(file, QString::fromUtf8(count.sql)), QStringList{count.expected}) << count.sql;
    EXPECT_EQ(seed::seededPhrase("us", 7, sizes), "pro recipe 0");
    // Recipe 0 sits at phrase 7 and recipe 125, the last of 126, at 7 + 11 * 125 = 1382. The next
    // step, 1393, is still below 1500 but gives -1, so the recipes run out before the phrases do.
    EXPECT_EQ(seed::seededRecipeIndex("us", 7 + 11 * 125, sizes), 125);
    EXPECT_EQ(seed::seededRecipeIndex("us", 7 + 11 * 126, sizes), -1);
    EXPECT_EQ(seed::seededRecipeIndex("jp", 7, sizes), -1);
}
