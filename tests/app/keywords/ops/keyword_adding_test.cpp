/*
 * Runs the two ways of adding keywords, typed phrases and copies from another app, against a
 * fixture database and reads the stored rows back with plain SQL. The returned count, the rows and
 * the announced changes have to agree: a call that adds nothing announces nothing, one that adds
 * rows announces once. Rows are compared in rowid order, so the order of writing, market by market
 * and phrase by phrase within each, is part of what is checked. Phrases already tracked in a
 * market stay as they are.
 */
#include "app/keywords/ops/keyword_adding.h"
#include "tests/app/keywords/ops/ops_fixture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

using Change = KeywordOpsFixture::Change;

// Stops after the table name with a trailing blank, so that a test can append its own WHERE or
// ORDER BY.
const char *keywordColumns = "SELECT uid, app_id, market_code, phrase, origin, brand, proof, muted, favorite, note, "
                             "meaning, meaning_lang, since FROM d_b_keyword_items ";

} // namespace

TEST(AddPhrasesToMarkets, WritesEachNormalisedPhraseOnceInEveryMarket)
{
    KeywordOpsFixture f;
    // The length limit from both sides: 100 characters are kept, 101 are dropped.
    const QString longest = QString(100, QLatin1Char('a'));
    const QString tooLong = QString(101, QLatin1Char('b'));
    const QStringList phrases = {QStringLiteral("  Budget \t App "), QStringLiteral("budget app"),
                                 QStringLiteral("BUDGET\u00a0APP"), tooLong, QStringLiteral("   "),
                                 QStringLiteral("Налог  Калькулятор"), QStringLiteral("家計簿 アプリ"), longest,
                                 QStringLiteral("Chess ?"),
                                 // A lone surrogate: UTF-8 cannot carry it, and it must not become the "?" above.
                                 QStringLiteral("chess  ") + QChar(char16_t(0xD83D)),
                                 QStringLiteral("Say \"Hi\" & ♟️ 👑"), QStringLiteral("שחמט\u200F & דמקה")};

    // Twelve inputs leave eight phrases: the three spellings of "budget app" fall together, and
    // the blank and the overlong one are dropped. Eight phrases in two markets make 16 rows.
    EXPECT_EQ(await(addPhrasesToMarkets(f.keywords, "app", phrases, {"us", "jp"})), 16);
    f.settle();
    // One announcement and one transaction cover both markets, not one for each.
    EXPECT_EQ(f.changes, (std::vector<Change>{{"app", true}}));
    EXPECT_EQ(f.log.count("BEGIN"), 1);

    const auto rows = pythonRows(f.path, QString::fromLatin1(keywordColumns) + "ORDER BY rowid");
    ASSERT_EQ(rows.size(), 16u);
    std::vector<std::pair<std::string, std::string>> expected;
    for (const char *market : {"us", "jp"})
        for (const std::string &phrase :
             {std::string("budget app"), std::string("налог калькулятор"), std::string("家計簿 アプリ"),
              longest.toStdString(), std::string("chess ?"), std::string("chess \uFFFD"),
              std::string("say \"hi\" & ♟️ 👑"), std::string("שחמט\u200F & דמקה")})
            expected.emplace_back(market, phrase);
    // Lower case, no braces, with the version digit 4 and the variant digit 8 to b of a random
    // UUID.
    const QRegularExpression uuid4(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    std::set<std::string> uids;
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto &row = rows[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(row["market_code"], expected[i].first);
        EXPECT_EQ(row["phrase"], expected[i].second);
        EXPECT_EQ(row["app_id"], "app");
        EXPECT_EQ(row["origin"], "typed");
        EXPECT_EQ(row["proof"], "unchecked");
        EXPECT_EQ(row["brand"], 0);
        EXPECT_EQ(row["muted"], 0);
        EXPECT_EQ(row["favorite"], 0);
        EXPECT_EQ(row["note"], "");
        EXPECT_TRUE(row["meaning"].is_null());
        EXPECT_TRUE(row["meaning_lang"].is_null());
        // The time is taken once per call: rows with differing times would fail here.
        EXPECT_EQ(row["since"], rows[0]["since"]);
        EXPECT_TRUE(uuid4.match(QString::fromStdString(row["uid"].get<std::string>())).hasMatch()) << row["uid"];
        uids.insert(row["uid"].get<std::string>());
    }
    // The set drops duplicates, so equal sizes mean that no uid was given twice, not even for one
    // phrase in two markets.
    EXPECT_EQ(uids.size(), rows.size());
    const auto loaded = await(f.keywords.loadAppKeywords("app"));
    ASSERT_FALSE(loaded.empty());
    EXPECT_EQ(loaded[0].since, f.clock->now());
}

TEST(AddPhrasesToMarkets, SkipsWhatAMarketTracksAlreadyAndAnnouncesOnlyWrites)
{
    struct Case
    {
        const char *name;
        QStringList phrases;
        QStringList markets;
        int added;
    };
    // Four rows are seeded: two phrases in us and de. "budget app" for us and fr therefore adds
    // only the fr row, while capitals in "Budget App" do not make it a new phrase.
    const std::vector<Case> cases = {
        {"all tracked already", {"Budget App", "tax"}, {"us", "de"}, 0},
        {"one market new", {"budget app"}, {"us", "fr"}, 1},
        {"nothing addable", {"", QString(101, QLatin1Char('x'))}, {"us"}, 0},
        {"no markets", {"savings"}, {}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KeywordOpsFixture f;
        f.seed({storedKeyword("k1", "app", "us", "budget app"), storedKeyword("k2", "app", "de", "budget app"),
                storedKeyword("k3", "app", "us", "tax"), storedKeyword("k4", "app", "de", "tax")});
        EXPECT_EQ(await(addPhrasesToMarkets(f.keywords, "app", c.phrases, c.markets)), c.added);
        f.settle();
        // The announcement hangs on rows written, not on the call: zero added means zero changes.
        EXPECT_EQ(f.changes.size(), c.added > 0 ? 1u : 0u);
        const auto count = pythonRows(f.path, "SELECT count(*) AS n FROM d_b_keyword_items");
        EXPECT_EQ(count[0]["n"], 4 + c.added);
    }
}

// Two phrases for two markets would be four rows; the target already has "impôts" in fr, so three
// are added.
TEST(CopyKeywordsToApp, TakesBrandAndMeaningFromTheFirstAndProofFromTheSameMarket)
{
    KeywordOpsFixture f;
    auto us = storedKeyword("s1", "source", "us", "budget app");
    us.brand = true;
    us.proof = EKeywordProof::confirmed;
    us.meaning = QStringLiteral("an app for budgets");
    us.meaningLang = QStringLiteral("en");
    // Star, hidden mark and note are set on the source only to show below that they do not travel
    // with the copy.
    us.favorite = true;
    us.muted = true;
    us.note = QStringLiteral("keep");
    auto de = storedKeyword("s2", "source", "de", "budget app");
    // No copy may show this proof: de is not among the markets copied to.
    de.proof = EKeywordProof::unconfirmed;
    de.meaning = QStringLiteral("ignored: not the first");
    auto fr = storedKeyword("s3", "source", "fr", "impôts");
    fr.proof = EKeywordProof::confirmed;
    f.seed({us, de, fr, storedKeyword("t1", "target", "fr", "impôts")});

    EXPECT_EQ(await(copyKeywordsToApp(f.keywords, {us, de, fr}, "target", {"us", "fr"})), 3);
    f.settle();
    EXPECT_EQ(f.changes, (std::vector<Change>{{"target", true}}));

    const auto rows = pythonRows(
        f.path, QString::fromLatin1(keywordColumns) + "WHERE app_id = 'target' AND uid <> 't1' ORDER BY rowid");
    ASSERT_EQ(rows.size(), 3u);
    struct Expected
    {
        const char *market;
        std::string phrase;
        int brand;
        const char *proof;
        nlohmann::json meaning;
        nlohmann::json meaningLang;
    };
    // "budget app" is confirmed in us, where the source has that proof, but unchecked in fr, where
    // the source does not track it. Brand and meaning do not depend on the market and come along
    // to both. "impôts" is confirmed only in fr, so its us copy starts unchecked.
    const std::vector<Expected> expected = {
        {"us", "budget app", 1, "confirmed", "an app for budgets", "en"},
        {"us", "impôts", 0, "unchecked", nullptr, nullptr},
        {"fr", "budget app", 1, "unchecked", "an app for budgets", "en"},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i]["market_code"], expected[i].market);
        EXPECT_EQ(rows[i]["phrase"], expected[i].phrase);
        EXPECT_EQ(rows[i]["brand"], expected[i].brand);
        EXPECT_EQ(rows[i]["proof"], expected[i].proof);
        EXPECT_EQ(rows[i]["meaning"], expected[i].meaning);
        EXPECT_EQ(rows[i]["meaning_lang"], expected[i].meaningLang);
        EXPECT_EQ(rows[i]["origin"], "typed");
        EXPECT_EQ(rows[i]["favorite"], 0);
        EXPECT_EQ(rows[i]["muted"], 0);
        EXPECT_EQ(rows[i]["note"], "");
    }
    // The target's own "impôts" in fr was kept, not replaced.
    const auto kept = pythonRows(f.path,
                                 "SELECT uid, proof FROM d_b_keyword_items WHERE app_id = 'target' AND "
                                 "market_code = 'fr' AND phrase = 'impôts'");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]["uid"], "t1");
    // The source is untouched.
    EXPECT_EQ(pythonRows(f.path, "SELECT count(*) AS n FROM d_b_keyword_items WHERE app_id = 'source'")[0]["n"], 3);
}
