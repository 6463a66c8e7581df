/*
 * Tests edits to stored keywords: starring, hiding, removing, rephrasing, and writing meanings and
 * proofs. Each test seeds a fixture database, runs the edit, then looks at three things: the rows
 * read back with SQL, the statement log for transactions and batches, and the announced changes.
 * Tests that check announcements settle the fixture first. A second, raw connection plays the part
 * of another program, to refuse a write or to race for a phrase. The common rule is that an edit
 * is stored whole per app or not at all, and that only stored edits are announced.
 */
#include "app/keywords/ops/keyword_edits.h"
#include "tests/app/keywords/ops/ops_fixture.h"

#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <thread>

using namespace quorvel;
using namespace quorvel::test;

namespace {

using Change = KeywordOpsFixture::Change;

// Uids run from "a-0" to "a-(count-1)", in list order. The tests rely on this to know which batch
// a keyword falls into.
std::vector<TrackedKeyword> manyKeywords(const QString &appId, int count)
{
    std::vector<TrackedKeyword> keywords;
    for (int i = 0; i < count; ++i)
        keywords.push_back(
            storedKeyword(QStringLiteral("%1-%2").arg(appId).arg(i), appId, "us", QStringLiteral("phrase %1").arg(i)));
    return keywords;
}

// How many uids each batch statement of the log bound.
std::vector<int> batchSizes(const QStringList &statements, const QString &prefix)
{
    // Only placeholders after " IN (" count, so a "?" in the SET part does not inflate the size:
    // "SET favorite = ? WHERE uid IN (?, ?)" gives 2. A placeholder after the list would be
    // counted as well.
    std::vector<int> sizes;
    for (const auto &sql : statements)
        if (sql.startsWith(prefix))
            sizes.push_back(int(sql.section(QStringLiteral(" IN ("), 1).count(QLatin1Char('?'))));
    return sizes;
}

} // namespace

TEST(KeywordBatchEdits, RunInBatchesOfFourHundredInOneTransactionAndAnnounceOnce)
{
    struct Case
    {
        const char *name;
        // One signature for all three edits, so that the loop below need not know their extra
        // arguments.
        std::function<QCoro::Task<void>(KeywordsStore &, std::vector<TrackedKeyword>)> edit;
        const char *statement;
        const char *check; // rows of app "a" that show the edit
        bool phrasesChanged;
    };
    const std::vector<Case> cases = {
        {"star", [](KeywordsStore &s, std::vector<TrackedKeyword> k) { return starKeywords(s, std::move(k), true); },
         "UPDATE", "SELECT count(*) AS n FROM d_b_keyword_items WHERE app_id = 'a' AND favorite = 1", false},
        {"hide",
         [](KeywordsStore &s, std::vector<TrackedKeyword> k) {
             // nullopt leaves the notes alone; an empty string would clear them.
             return hideKeywords(s, std::move(k), true, std::nullopt);
         },
         "UPDATE", "SELECT count(*) AS n FROM d_b_keyword_items WHERE app_id = 'a' AND muted = 1", false},
        {"remove", [](KeywordsStore &s, std::vector<TrackedKeyword> k) { return removeKeywords(s, std::move(k)); },
         "DELETE", "SELECT 901 - count(*) AS n FROM d_b_keyword_items WHERE app_id = 'a'", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KeywordOpsFixture f;
        auto named = manyKeywords("a", 901);
        // Stored in app "a" but not named in the edit, so an edit that hit the whole app would
        // show up here.
        const TrackedKeyword spared = named.back();
        named.pop_back();
        // The same phrase and uid scheme in another app: never touched.
        f.seed(named);
        f.seed({spared});
        f.seed(manyKeywords("b", 3));
        // The first ten are named twice. Without dropping the repeats the last batch would hold
        // 110 uids instead of 100.
        auto twice = named;
        twice.insert(twice.end(), named.begin(), named.begin() + 10);

        await(c.edit(f.keywords, twice));
        f.settle();
        EXPECT_EQ(f.log.count("BEGIN"), 1);
        EXPECT_EQ(f.log.count("COMMIT"), 1);
        EXPECT_EQ(batchSizes(f.log.statements(), c.statement), (std::vector<int>{400, 400, 100}));
        EXPECT_EQ(f.changes, (std::vector<Change>{{"a", c.phrasesChanged}}));
        EXPECT_EQ(pythonRows(f.path, c.check)[0]["n"], 900);
        const auto untouched = pythonRows(f.path,
                                          "SELECT count(*) AS n FROM d_b_keyword_items WHERE (app_id = 'b' "
                                          "OR uid = 'a-900') AND favorite = 0 AND muted = 0");
        // The three rows of app "b" and the spared "a-900".
        EXPECT_EQ(untouched[0]["n"], 4);
    }
}

TEST(KeywordBatchEdits, EachAppInItsOwnTransactionAndAFailedOneKeepsItsRows)
{
    KeywordOpsFixture f;
    auto first = manyKeywords("a", 5);
    auto second = manyKeywords("b", 500);
    f.seed(first);
    f.seed(second);
    // The apps are interleaved: b, then all of a, then the rest of b. Two transactions, not three,
    // show that keywords are grouped by app, and "b" goes first because it is named first.
    std::vector<TrackedKeyword> named = {second[0], first[0]};
    named.insert(named.end(), first.begin() + 1, first.end());
    named.insert(named.end(), second.begin() + 1, second.end());

    await(starKeywords(f.keywords, named, true));
    f.settle();
    EXPECT_EQ(f.changes, (std::vector<Change>{{"b", false}, {"a", false}}));
    EXPECT_EQ(f.log.count("BEGIN"), 2);

    // A refusal in the second batch of app "b": its first batch is rolled back with it,
    // app "a" before it keeps its change.
    RawDatabase raw(f.path);
    // "b-450" falls in the second batch of app "b", which holds b-400 to b-499. In SQLite, ABORT
    // undoes only the failing statement and leaves the transaction open, so the first batch goes
    // back only if the edit rolls back itself.
    raw.exec("CREATE TRIGGER refuse BEFORE UPDATE ON d_b_keyword_items WHEN NEW.uid = 'b-450' "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // Forgets the announcements of the first edit, so that the check below sees those of the
    // failing one only.
    f.changes.clear();
    std::vector<TrackedKeyword> again = first;
    again.insert(again.end(), second.begin(), second.end());
    EXPECT_THROW(await(starKeywords(f.keywords, again, false)), DatabaseError);
    f.settle();
    // App "a" was committed before the failure and is announced although the call as a whole
    // throws; "b" is not.
    EXPECT_EQ(f.changes, (std::vector<Change>{{"a", false}}));
    const auto stars = pythonRows(f.path,
                                  "SELECT app_id, sum(favorite) AS n FROM d_b_keyword_items GROUP BY app_id "
                                  "ORDER BY app_id");
    // All five stars of "a" are gone, and all 500 of "b" remain, including the 400 whose batch had
    // gone through.
    EXPECT_EQ(stars, nlohmann::json::parse(R"([{"app_id": "a", "n": 0}, {"app_id": "b", "n": 500}])"));
}

TEST(HideKeywords, WritesTheNoteOnlyWhenOneIsGiven)
{
    struct Case
    {
        const char *name;
        bool hidden;
        std::optional<QString> note;
        int muted;
        std::vector<std::string> notes;
    };
    // No note and an empty note are different: the first keeps the old texts, the second clears
    // them, and a blank one is trimmed to empty. Trimming touches the ends only, so the tab inside
    // the last note survives.
    const std::vector<Case> cases = {
        {"hide, no note", true, std::nullopt, 1, {"old one", "old two"}},
        {"hide, empty note", true, QString(), 1, {"", ""}},
        {"hide, blank note", true, QStringLiteral(" \t "), 1, {"", ""}},
        {"show again with a note",
         false,
         QStringLiteral("  back: \"tabs\"\tand 'quotes' "),
         0,
         {"back: \"tabs\"\tand 'quotes'", "back: \"tabs\"\tand 'quotes'"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KeywordOpsFixture f;
        auto one = storedKeyword("k1", "app", "us", "one");
        one.note = QStringLiteral("old one");
        // Starts in the opposite state, so that an edit that does nothing cannot pass.
        one.muted = !c.hidden;
        auto two = storedKeyword("k2", "app", "us", "two");
        two.note = QStringLiteral("old two");
        two.muted = !c.hidden;
        auto other = storedKeyword("k3", "app", "us", "three");
        other.note = QStringLiteral("untouched");
        other.muted = !c.hidden;
        f.seed({one, two, other});

        await(hideKeywords(f.keywords, {one, two}, c.hidden, c.note));
        const auto rows = pythonRows(f.path, "SELECT uid, muted, note FROM d_b_keyword_items ORDER BY uid");
        ASSERT_EQ(rows.size(), 3u);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(rows[i]["muted"], c.muted);
            EXPECT_EQ(rows[i]["note"], c.notes[i]);
        }
        // The third keyword was not named, so it keeps the opposite state it was seeded with.
        EXPECT_EQ(rows[2]["muted"], c.hidden ? 0 : 1);
        EXPECT_EQ(rows[2]["note"], "untouched");
    }
}

// A phrase has to be unique within one app and market. Text that normalises to the current phrase,
// or to nothing, counts as success without a write; only a clash gives false.
TEST(RephraseKeyword, RefusesAPhraseTheMarketTracksAndKeepsTheMarks)
{
    struct Case
    {
        const char *name;
        QString text;
        bool result;
        std::string storedPhrase;
        bool written;
    };
    // "haushaltsbuch" is tracked in de only, so the us keyword may take it. The apostrophe in
    // "Bill's" would break a statement that pasted the text in instead of binding it.
    const std::vector<Case> cases = {
        {"its own phrase in capitals and blanks", "  Budget \t APP ", true, "budget app", false},
        {"blank", " \n ", true, "budget app", false},
        {"another keyword's in the same market", "Tax Planner", false, "budget app", false},
        {"another market's phrase", "Haushaltsbuch", true, "haushaltsbuch", true},
        {"new, with quotes and an emoji", "Bill's \"Split\" 💸", true, "bill's \"split\" 💸", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KeywordOpsFixture f;
        auto keyword = storedKeyword("k1", "app", "us", "budget app");
        keyword.brand = true;
        keyword.proof = EKeywordProof::confirmed;
        keyword.meaning = QStringLiteral("budget");
        keyword.meaningLang = QStringLiteral("en");
        keyword.favorite = true;
        keyword.muted = true;
        keyword.note = QStringLiteral("a note");
        keyword.origin = EKeywordOrigin::listing;
        f.seed({keyword, storedKeyword("k2", "app", "us", "tax planner"),
                storedKeyword("k3", "app", "de", "haushaltsbuch")});

        EXPECT_EQ(await(rephraseKeyword(f.keywords, keyword, c.text)), c.result);
        f.settle();
        EXPECT_EQ(f.log.count("UPDATE"), c.written ? 1 : 0);
        EXPECT_EQ(f.changes, (c.written ? std::vector<Change>{{"app", true}} : std::vector<Change>{}));
        const auto row = pythonRows(f.path, "SELECT * FROM d_b_keyword_items WHERE uid = 'k1'");
        ASSERT_EQ(row.size(), 1u);
        EXPECT_EQ(row[0]["phrase"], c.storedPhrase);
        // Brand, proof and meaning describe the old wording, so a new phrase resets them. The
        // star, hidden mark, note and origin below belong to the keyword and stay.
        EXPECT_EQ(row[0]["brand"], c.written ? 0 : 1);
        EXPECT_EQ(row[0]["proof"], c.written ? "unchecked" : "confirmed");
        EXPECT_EQ(row[0]["meaning"].is_null(), c.written);
        EXPECT_EQ(row[0]["meaning_lang"].is_null(), c.written);
        EXPECT_EQ(row[0]["favorite"], 1);
        EXPECT_EQ(row[0]["muted"], 1);
        EXPECT_EQ(row[0]["note"], "a note");
        EXPECT_EQ(row[0]["origin"], "listing");
        EXPECT_EQ(row[0]["market_code"], "us");
    }
}

TEST(RephraseKeyword, AGoneRowIsRefused)
{
    KeywordOpsFixture f;
    f.seed({storedKeyword("k2", "app", "us", "tax")});
    // "k1" was never stored. The call has to report false and must not insert the row; the count
    // below stays at 1.
    EXPECT_FALSE(await(rephraseKeyword(f.keywords, storedKeyword("k1", "app", "us", "budget"), "savings")));
    f.settle();
    EXPECT_TRUE(f.changes.empty());
    EXPECT_EQ(pythonRows(f.path, "SELECT count(*) AS n FROM d_b_keyword_items")[0]["n"], 1);
}

namespace {

// The rows with the phrase in the app's "us" market, by uid.
std::vector<std::string> holdersOf(const QString &path, const QString &phrase)
{
    // The phrase is pasted into the SQL text, so callers must pass one without an apostrophe, in
    // its normalised form, since the comparison is exact.
    std::vector<std::string> uids;
    for (const auto &row : pythonRows(path,
                                      QStringLiteral("SELECT uid FROM d_b_keyword_items WHERE app_id = 'app' AND "
                                                     "market_code = 'us' AND phrase = '%1'")
                                          .arg(phrase)))
        uids.push_back(row["uid"].get<std::string>());
    return uids;
}

// OR IGNORE turns a clash with the unique key into an insert of zero rows instead of an error, so
// the outside writer can lose the race quietly.
const char *addFromOutside = "INSERT OR IGNORE INTO d_b_keyword_items (uid, app_id, market_code, phrase, origin, "
                             "brand, proof, muted, favorite, note, since) VALUES ('%1', 'app', 'us', '%2', 'typed', "
                             "0, 'unchecked', 0, 0, '', 0)";

} // namespace

TEST(RephraseKeyword, AnAddFromAnotherConnectionLandsWhollyBeforeOrAfter)
{
    // The other connection holds its write until after the rephrase has started: the
    // rephrase waits for it, then finds the phrase taken.
    {
        KeywordOpsFixture f;
        const auto keyword = storedKeyword("k1", "app", "us", "budget");
        f.seed({keyword});
        RawDatabase raw(f.path);
        sqlite3_busy_timeout(raw.handle(), 5000);
        // IMMEDIATE takes the write lock at once rather than at the first write, so the rephrase
        // is sure to meet a locked database.
        raw.exec("BEGIN IMMEDIATE");
        raw.exec(QString::fromLatin1(addFromOutside).arg("outside", "savings"));
        // The timer needs the event loop, which runs on this thread while await waits. If waiting
        // for the lock blocked this thread, the COMMIT would never come in time.
        QTimer::singleShot(300, [&raw] { raw.exec("COMMIT"); });
        EXPECT_FALSE(await(rephraseKeyword(f.keywords, keyword, "Savings")));
        EXPECT_EQ(holdersOf(f.path, "savings"), std::vector<std::string>{"outside"});
        EXPECT_EQ(holdersOf(f.path, "budget"), std::vector<std::string>{"k1"});
    }
    // The rephrase first: the add is ignored by the unique key.
    {
        KeywordOpsFixture f;
        const auto keyword = storedKeyword("k1", "app", "us", "budget");
        f.seed({keyword});
        EXPECT_TRUE(await(rephraseKeyword(f.keywords, keyword, "Savings")));
        RawDatabase raw(f.path);
        raw.exec(QString::fromLatin1(addFromOutside).arg("outside", "savings"));
        // Zero rows changed tells an ignored insert from a stored one; exec reports no error in
        // either case.
        EXPECT_EQ(sqlite3_changes(raw.handle()), 0);
        EXPECT_EQ(holdersOf(f.path, "savings"), std::vector<std::string>{"k1"});
    }
    // Truly at once, many times: each round ends in one of the two outcomes, with one row.
    KeywordOpsFixture f;
    std::vector<TrackedKeyword> keywords = manyKeywords("app", 20);
    f.seed(keywords);
    for (const auto &keyword : keywords) {
        // Already in lower case with single blanks, so the normalised phrase equals the one the
        // outside writer inserts and both really compete for the same key.
        const QString phrase = QStringLiteral("raced ") + keyword.uid;
        // Opens its own connection inside the thread. It captures the loop's variables by
        // reference, which holds because it is joined within the same round.
        std::thread other([&] {
            RawDatabase raw(f.path);
            sqlite3_busy_timeout(raw.handle(), 5000);
            raw.exec(QString::fromLatin1(addFromOutside).arg("outside-" + keyword.uid, phrase));
        });
        const bool result = await(rephraseKeyword(f.keywords, keyword, phrase));
        // Joined before the first ASSERT: a return from the test with the thread still joinable
        // would end the whole program. Only now are both writes done and the rows worth counting.
        other.join();
        const auto holders = holdersOf(f.path, phrase);
        ASSERT_EQ(holders.size(), 1u) << phrase.toStdString();
        // The returned value has to name the winner: true means that the keyword holds the phrase,
        // false that the outside row does.
        EXPECT_EQ(holders[0], result ? keyword.uid.toStdString() : ("outside-" + keyword.uid).toStdString());
    }
    EXPECT_EQ(pythonRows(f.path, "PRAGMA integrity_check")[0]["integrity_check"], "ok");
}

TEST(KeywordStoreWrites, MeaningsAndProofsChangeTheirColumnsOnlyInOneTransaction)
{
    KeywordOpsFixture f;
    auto first = storedKeyword("k1", "app", "jp", "家計簿");
    first.note = QStringLiteral("kept");
    first.favorite = true;
    f.seed({first, storedKeyword("k2", "app", "de", "haushaltsbuch"), storedKeyword("k3", "app", "us", "budget")});

    // An empty meaning is stored as an empty string with its language, which stays distinct from
    // the null of "k3", for which none was written.
    await(f.keywords.writeKeywordMeanings({{"k1", "household budget"}, {"k2", ""}}, "en"));
    EXPECT_EQ(f.log.count("BEGIN"), 1);
    await(f.keywords.updateKeywordProofs({{"k1", EKeywordProof::confirmed}, {"k3", EKeywordProof::unconfirmed}}));
    EXPECT_EQ(f.log.count("BEGIN"), 2);
    // An empty list must not even open a transaction, so the count stays at 2.
    await(f.keywords.writeKeywordMeanings({}, "en"));
    EXPECT_EQ(f.log.count("BEGIN"), 2);
    f.settle();
    // Meanings and proofs are written without announcing a change, unlike the edits above.
    EXPECT_TRUE(f.changes.empty());

    const auto rows = pythonRows(
        f.path, "SELECT uid, phrase, meaning, meaning_lang, proof, note, favorite FROM d_b_keyword_items ORDER BY uid");
    // Whole rows are compared, so a write that reset a neighbouring column, such as the note or
    // star of "k1", would show.
    EXPECT_EQ(rows, nlohmann::json::parse(R"([
        {"uid": "k1", "phrase": "家計簿", "meaning": "household budget", "meaning_lang": "en", "proof": "confirmed",
         "note": "kept", "favorite": 1},
        {"uid": "k2", "phrase": "haushaltsbuch", "meaning": "", "meaning_lang": "en", "proof": "unchecked",
         "note": "", "favorite": 0},
        {"uid": "k3", "phrase": "budget", "meaning": null, "meaning_lang": null, "proof": "unconfirmed",
         "note": "", "favorite": 0}])"));
}
