/*
 * Checks that equal texts in a keyword table end up as one string while every compared value stays
 * as it was. The first two tests call share() directly, on loose texts and on rows; the last two
 * build a table with keywordTableNumbers() and look at what its rows hold. Sharing is read from
 * constData(), whose address is equal when two strings use the same storage, and values are
 * compared with ==. Most inputs go through fresh(), so that equal addresses come from the code
 * under test and not from the setup.
 */
#include "app/keywords/table/keyword_table_numbers.h"
#include "app/keywords/table/table_text_pool.h"
#include "tests/app/keywords/numbers/numbers_fixture.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// A text built at run time, so equal texts start out in separate strings.
QString fresh(const char *text)
{
    // Each call allocates its own storage for a non-empty text; copying one QString instead would
    // share it from the start, and the address checks would pass with no pooling at all.
    return QString::fromUtf8(QByteArray(text));
}

// The ranking entry and the card of an id are built by separate calls, and the cards all carry the
// same title, so one snapshot already holds repeated texts to be merged.
SearchSnapshot searchOf(const QString &phrase, const QStringList &ids)
{
    SearchSnapshot snapshot;
    snapshot.phrase = phrase;
    snapshot.marketCode = fresh("de");
    snapshot.day = fresh("2026-12-30");
    snapshot.source = fresh("apple");
    for (const QString &id : ids) {
        snapshot.ranking << fresh(id.toUtf8().constData());
        snapshot.leaders.push_back(test::cardOf(fresh(id.toUtf8().constData()), fresh("Schach Uhr"), 500));
    }
    return snapshot;
}

TEST(TableTextPool, EqualTextsShareOneStringAndKeepTheirValues)
{
    TableTextPool pool;
    QString a = fresh("id7");
    QString b = fresh("id7");
    QString other = fresh("id8");
    QString empty;
    // Sharing has to accept an empty text and an unset optional, and leave them empty and unset.
    std::optional<QString> none;
    for (QString *text : {&a, &b, &other, &empty})
        pool.share(*text);
    pool.share(none);
    // constData() does not detach, so reading the address leaves a shared string shared.
    EXPECT_EQ(a.constData(), b.constData());
    EXPECT_NE(a.constData(), other.constData());
    EXPECT_EQ(b, "id7");
    EXPECT_EQ(other, "id8");
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(none);
}

// The pass leaves rows of different phrases holding the same ids, titles, markets and days in
// one string each, with every value as it was.
TEST(TableTextPool, AnUnsearchedRowKeepsNoSearchFields)
{
    TableTextPool pool;
    KeywordRow searched;
    // Only this row has its search fields written, so the other one must come out of share() with
    // searchPart still unset.
    searched.editSearch().day = fresh("2026-12-29");
    KeywordRow never;
    never.keyword.phrase = fresh("schach");
    pool.share(searched);
    pool.share(never);
    EXPECT_FALSE(never.searchPart.has_value());
    EXPECT_EQ(never.keyword.phrase, "schach");
    EXPECT_EQ(searched.day(), QString("2026-12-29"));
}

TEST(TableTextPool, ThePassSharesRankingsTitlesAndMarketsAcrossRows)
{
    KeywordTableInputs inputs;
    inputs.app.id = "app";
    inputs.app.storeId = "own";
    inputs.markets = {"de"};
    inputs.rules = test::shippedRules();
    QHash<QString, SnapshotPair> pairs;
    for (const char *phrase : {"schach", "uhr"}) {
        TrackedKeyword keyword;
        keyword.uid = QString("k-") + phrase;
        keyword.appId = fresh("app");
        keyword.marketCode = fresh("de");
        keyword.phrase = fresh(phrase);
        inputs.keywords.push_back(keyword);
        pairs[phraseMarketKey(phrase, "de")] =
            SnapshotPair{searchOf(phrase, {"id1", "own", "id2"}), DayRanking{fresh("2026-12-29"), {fresh("id2")}}};
    }
    const KeywordTable table = keywordTableNumbers(inputs, pairs);
    // An assertion that stops the test, since the lines below index both rows.
    ASSERT_EQ(table.rows.size(), 2u);
    const KeywordRow &first = table.rows[0];
    const KeywordRow &second = table.rows[1];
    EXPECT_EQ(first.ranking(), QStringList({"id1", "own", "id2"}));
    EXPECT_EQ(second.rankingBefore(), QStringList({"id2"}));
    // The app's store id "own" is second among id1, own, id2, which gives rank 2.
    EXPECT_EQ(first.rank(), 2);
    for (qsizetype i = 0; i < first.ranking().size(); ++i)
        EXPECT_EQ(first.ranking()[i].constData(), second.ranking()[i].constData()) << i;
    // "id2" is last in the latest ranking and alone in the earlier one, so the string is shared
    // across both lists and both rows.
    EXPECT_EQ(first.ranking()[2].constData(), second.rankingBefore()[0].constData());
    ASSERT_EQ(first.leaders().size(), 3u);
    EXPECT_EQ(first.leaders()[0].id.constData(), second.leaders()[0].id.constData());
    // Different leaders with the same title are compared, so sharing goes by the text and not by
    // the position.
    EXPECT_EQ(first.leaders()[0].name.constData(), second.leaders()[1].name.constData());
    EXPECT_EQ(first.leaders()[0].name, "Schach Uhr");
    EXPECT_EQ(first.keyword.marketCode.constData(), second.keyword.marketCode.constData());
    EXPECT_EQ(first.day()->constData(), second.day()->constData());
    EXPECT_NE(first.keyword.phrase, second.keyword.phrase);
}

// Each row of a huge import keeps a module's number: the source's id, the map's key, and the
// number's day are one string across the rows, not one per row.
TEST(TableTextPool, ThePassSharesTheStoredNumbersSourcesAndDays)
{
    KeywordTableInputs inputs;
    inputs.app.id = "app";
    inputs.markets = {"de"};
    inputs.rules = test::shippedRules();
    qint64 volume = 40;
    for (const char *phrase : {"schach", "uhr"}) {
        TrackedKeyword keyword;
        keyword.uid = QString("k-") + phrase;
        keyword.appId = "app";
        keyword.marketCode = "de";
        keyword.phrase = phrase;
        inputs.keywords.push_back(keyword);
        PhraseNumber number;
        number.source = fresh("astro");
        number.marketCode = fresh("de");
        number.phrase = fresh(phrase);
        number.day = fresh("2026-12-30");
        // The phrases get 40 and 41, which shows below that the rows keep their own numbers while
        // their texts are shared.
        number.volume = volume++;
        number.why = fresh("share of searches");
        inputs.numbers[phraseMarketKey(phrase, "de")] = {number};
    }
    // No search snapshots are passed; the stored numbers reach the rows without them.
    const KeywordTable table = keywordTableNumbers(inputs, {});
    ASSERT_EQ(table.rows.size(), 2u);
    const NumbersBySource &first = table.rows[0].numbersBySource;
    const NumbersBySource &second = table.rows[1].numbersBySource;
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first.begin()->first, "astro");
    EXPECT_EQ(first.begin()->first.constData(), second.begin()->first.constData());
    EXPECT_EQ(first.at("astro").day.constData(), second.at("astro").day.constData());
    EXPECT_EQ(first.at("astro").day, "2026-12-30");
    EXPECT_EQ(first.at("astro").volume, 40);
    EXPECT_EQ(second.at("astro").volume, 41);
    EXPECT_EQ(second.at("astro").why, "share of searches");
}

} // namespace
} // namespace quorvel
