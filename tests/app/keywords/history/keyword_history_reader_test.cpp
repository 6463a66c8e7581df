/*
 * Fills small database files with readings, runs readKeywordHistory over them and checks the days,
 * the places of each keyword and the log lines for rankings that do not parse. Later tests watch
 * the reader from the database worker through statement observers, which count its pages, sample
 * how much of the file is mapped, or hold the worker at a chosen statement. Observers and test run
 * on different threads, so what they share is atomic or is read after the work has been waited
 * for, and shared pointers keep it alive. Most tests close the database and wait for that before
 * their temporary home goes.
 */
#include "app/keywords/history/keyword_history_reader.h"

#include "app/core/db/sqlite_session.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <QFile>
#include <QFileInfo>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <array>
#include <atomic>
#include <cstddef>

namespace quorvel {
namespace {

using test::awaitTask;

// Global because a Qt message handler is a plain function that cannot carry state of its own.
// Cleared before each read that is checked.
QStringList loggedLines;

void keepLine(QtMsgType, const QMessageLogContext &, const QString &message)
{
    loggedLines << message;
}

// Handed to the reader as its current day, so the results do not depend on the clock. The 30-day
// window then runs from 2026-12-01 to 2026-12-30.
const QString today = "2026-12-30";

// A stored reading; `raw` replaces the ranking's text as stored (a damaged file).
struct Reading
{
    QString phrase;
    QString market;
    QString day;
    QStringList ranking;
    // Also names the source, 6 giving "s6", so two readings of one phrase, market and day are
    // stored as separate rows when their hours differ.
    int hour = 6;
    std::optional<QString> raw;
};

TrackedKeyword keywordOf(const QString &phrase, const QString &market, const QString &uid = {})
{
    TrackedKeyword keyword;
    // Without a uid the keyword is called after its phrase and market, such as "chess@us", and the
    // expected places use that as their key.
    keyword.uid = uid.isEmpty() ? phrase + "@" + market : uid;
    keyword.phrase = phrase;
    keyword.marketCode = market;
    return keyword;
}

// Works in two passes: the store writes well-formed rows, then a plain SQLite connection
// overwrites the rankings that should be damaged, since the store is given encoded lists. Returns
// void because the ASSERT macros need it, and they leave this helper, not the test that called it.
void storeReadings(LocalDatabase &db, const QString &file, const std::vector<Reading> &readings)
{
    SnapshotsStore store{db};
    std::vector<DBSnapshotItem> rows;
    for (const Reading &reading : readings)
        rows.push_back(
            DBSnapshotItem{reading.phrase, reading.market, reading.day, QStringLiteral("s%1").arg(reading.hour),
                           stringListToJson(reading.ranking), QStringLiteral("[]"),
                           QDateTime(QDate::fromString(reading.day, Qt::ISODate), QTime(reading.hour, 0), Qt::UTC), 0});
    // Waited for before the second connection opens, as the updates below need the rows to be
    // there.
    awaitTask(store.storeSnapshotRows(rows));
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &raw), SQLITE_OK);
    for (const Reading &reading : readings) {
        if (!reading.raw)
            continue;
        sqlite3_stmt *statement = nullptr;
        // Phrase, market, day and source together pick out one reading, so damaging the 9 o'clock
        // row leaves the 6 o'clock row of that day as it was.
        ASSERT_EQ(sqlite3_prepare_v2(raw,
                                     "UPDATE d_b_snapshot_items SET ranking = ?1 WHERE phrase = ?2 AND "
                                     "market_code = ?3 AND day = ?4 AND source = ?5",
                                     -1, &statement, nullptr),
                  SQLITE_OK);
        const QByteArray text = reading.raw->toUtf8(), phrase = reading.phrase.toUtf8(),
                         market = reading.market.toUtf8(), day = reading.day.toUtf8(),
                         source = QStringLiteral("s%1").arg(reading.hour).toUtf8();
        sqlite3_bind_text(statement, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, phrase.constData(), int(phrase.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 3, market.constData(), int(market.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 4, day.constData(), int(day.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 5, source.constData(), int(source.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
        sqlite3_finalize(statement);
    }
    sqlite3_close(raw);
}

TEST(KeywordHistoryReader, ThirtyDayKeysEndingToday)
{
    const QStringList days = historyDayKeys("2026-03-01");
    // Today counts as one of the thirty, so the first key lies 29 days back: from 1 March, 28 days
    // lead to 1 February and one more to 31 January.
    ASSERT_EQ(days.size(), 30);
    EXPECT_EQ(days.first(), "2026-01-31");
    EXPECT_EQ(days.last(), "2026-03-01");
}

using Places = std::map<QString, std::vector<HistoryEntry>>;

// One small database and what must be read from it. Keywords without a readable reading in the
// window are missing from places, while nullopt in an entry means the phrase was searched that day
// and the app was not in the ranking.
struct HomeCase
{
    const char *what;
    std::vector<Reading> readings;
    std::vector<TrackedKeyword> keywords;
    QString storeId = "own";
    QStringList days;
    Places places;
    QStringList logged; // a part of each line, in order
};

TEST(KeywordHistoryReader, WhatTheScreensDrawOfSmallHomes)
{
    // Places count positions from 1 and take the first match: x, x, own, own gives 3. Of two
    // readings on one day the later counts, so own second at 6 and first at 9 gives 1. A ranking
    // must parse to its end: ["own" without its bracket yields no place although the id was
    // already seen, and its day is not listed unless another reading of that day can be read.
    const std::vector<HomeCase> cases{
        {"the last reading of a day, the window's edges",
         {{"chess", "us", today, {"x", "own"}, 6},
          {"chess", "us", today, {"own"}, 9},
          {"chess", "us", "2026-12-01", {"x", "y", "own"}},
          {"chess", "us", "2026-11-30", {"own"}},
          {"chess", "us", "2026-12-31", {"own"}}},
         {keywordOf("chess", "us")},
         "own",
         {"2026-12-01", today},
         {{"chess@us", {{"2026-12-01", 3}, {today, 1}}}}},
        {"searched, not listed; days without readings are no days",
         {{"chess", "jp", "2026-12-20", {"x"}}, {"clock", "jp", "2026-12-22", {}}},
         {keywordOf("chess", "jp"), keywordOf("clock", "jp"), keywordOf("never", "jp")},
         "own",
         {"2026-12-20", "2026-12-22"},
         {{"chess@jp", {{"2026-12-20", std::nullopt}}}, {"clock@jp", {{"2026-12-22", std::nullopt}}}}},
        {"a phrase of one market is not read for another, nor phrases of no keyword",
         {{"chess", "us", today, {"own"}}, {"chess", "de", today, {"x", "own"}}, {"other", "us", today, {"own"}}},
         {keywordOf("chess", "de")},
         "own",
         {today},
         {{"chess@de", {{today, 2}}}}},
        {"keywords of one phrase share its places",
         {{"chess", "us", today, {"x", "x", "own", "own"}}},
         {keywordOf("chess", "us", "k1"), keywordOf("chess", "us", "k2")},
         "own",
         {today},
         {{"k1", {{today, 3}}}, {"k2", {{today, 3}}}}},
        {"ids with escapes and look-alikes",
         {{"a", "us", today, {"x\"own", "own\\", "o\"n"}}, {"b", "us", today, {"o\"n"}}},
         {keywordOf("a", "us"), keywordOf("b", "us")},
         "o\"n",
         {today},
         {{"a@us", {{today, 3}}}, {"b@us", {{today, 1}}}}},
        {"a ranking that does not read is left out with one line, the day's others stay",
         {{"chess", "us", today, {}, 6, "oops"},
          {"clock", "us", today, {}, 6, R"({"own": 1})"},
          {"cards", "us", today, {}, 6, R"(["own", 2])"},
          {"dice", "us", today, {}, 6, R"(["own")"},
          {"dice", "us", "2026-12-29", {}, 6, R"(["own"] x)"},
          {"go", "us", today, {}, 6, R"([ "x" , "own" ])"},
          {"bad", "us", today, {}, 6, R"(["\q", "own"])"}},
         {keywordOf("chess", "us"), keywordOf("clock", "us"), keywordOf("cards", "us"), keywordOf("dice", "us"),
          keywordOf("go", "us"), keywordOf("bad", "us")},
         "own",
         {today},
         {{"go@us", {{today, 2}}}},
         {"\"chess\" in us on 2026-12-30", "\"clock\" in us", "\"cards\" in us", "\"dice\" in us on 2026-12-29",
          "\"dice\" in us on 2026-12-30", "\"bad\" in us"}},
        {"a later unreadable reading hides the day's earlier one",
         {{"chess", "us", today, {"own"}, 6}, {"chess", "us", today, {}, 9, "[1]"}},
         {keywordOf("chess", "us")},
         "own",
         {},
         {},
         {"\"chess\" in us on 2026-12-30"}},
    };
    for (const HomeCase &c : cases) {
        SCOPED_TRACE(c.what);
        test::ScopedHome home;
        const QString file = home.filePath("db.sqlite");
        LocalDatabase db{file};
        storeReadings(db, file, c.readings);
        TrackedApp app;
        app.id = "app";
        app.storeId = c.storeId;
        loggedLines.clear();
        // Installed just around the read, so that messages from opening and filling the database
        // are not counted, and then the previous handler is put back.
        const QtMessageHandler previous = qInstallMessageHandler(&keepLine);
        const KeywordHistory history = awaitTask(readKeywordHistory(db, app, c.keywords, today));
        qInstallMessageHandler(previous);

        EXPECT_EQ(history.days, c.days);
        Places places;
        for (const auto &[id, kept] : history.ranks())
            places[id] = kept.entries();
        EXPECT_EQ(places, c.places);
        // Both lists are sorted, so the sequence in which lines were logged does not matter.
        // Matching them by index works as long as the lines share the same text before the
        // expected part.
        QStringList sorted = loggedLines;
        sorted.sort();
        // Must stop the test on a mismatch, since the loop below uses the indices of one list on
        // the other.
        ASSERT_EQ(sorted.size(), c.logged.size()) << loggedLines.join("\n").toStdString();
        QStringList expected = c.logged;
        expected.sort();
        for (qsizetype i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(sorted[i].contains(expected[i])) << sorted[i].toStdString();
        db.closeDatabase().waitForFinished();
    }
}

TEST(KeywordHistoryReader, AnIdeaOrNoKeywordsReadNothing)
{
    test::ScopedHome home;
    const QString file = home.filePath("db.sqlite");
    LocalDatabase db{file};
    // A reading that would match is stored, so an empty history below comes from the missing store
    // id or the missing keywords and not from missing data.
    storeReadings(db, file, {{"chess", "us", today, {"own"}}});
    TrackedApp app;
    app.id = "app";
    // The app has no store id yet, so there is nothing to look for in a ranking and the history
    // stays empty.
    EXPECT_EQ(awaitTask(readKeywordHistory(db, app, {keywordOf("chess", "us")}, today)), KeywordHistory());
    app.storeId = "own";
    EXPECT_EQ(awaitTask(readKeywordHistory(db, app, {}, today)), KeywordHistory());
    db.closeDatabase().waitForFinished();
}

// 400 phrases go to one statement: the 401st starts the next page, and every phrase of
// either page keeps its own places.
TEST(KeywordHistoryReader, PagesOfFourHundredPhrasesAgreeAcrossTheEdge)
{
    for (const int phrases : {399, 400, 401, 801}) {
        SCOPED_TRACE(phrases);
        test::ScopedHome home;
        const QString file = home.filePath("db.sqlite");
        LocalDatabase db{file};
        std::vector<Reading> readings;
        std::vector<TrackedKeyword> keywords;
        for (int p = 0; p < phrases; ++p) {
            const QString phrase = QStringLiteral("phrase %1").arg(p);
            keywords.push_back(keywordOf(phrase, "us"));
            // Puts p % 7 other ids ahead of the app, so neighbouring phrases have different
            // places: phrase 8 gets one x and stands second. A place handed to the wrong phrase
            // would show.
            QStringList ranking(p % 7, "x");
            ranking << "own";
            readings.push_back({phrase, "us", today, ranking});
            // Odd phrases also have a day on which the app is not listed, so the number of entries
            // differs from one phrase to the next as well.
            if (p % 2)
                readings.push_back({phrase, "us", "2026-12-29", {"x"}});
        }
        storeReadings(db, file, readings);
        // Counted on the database worker and read by the test, hence atomic. The shared pointer
        // lets the observer keep the counter alive for as long as it is installed.
        auto statements = std::make_shared<std::atomic<int>>(0);
        db.run([statements](SqliteSession &session) {
              session.setObserver([statements](const QString &sql) {
                  if (sql.contains("\"ranking\"") && sql.startsWith("SELECT"))
                      ++*statements;
              });
          }).waitForFinished();
        TrackedApp app;
        app.id = "app";
        app.storeId = "own";
        const KeywordHistory history = awaitTask(readKeywordHistory(db, app, keywords, today));
        // Division rounded up: 399 and 400 phrases take one statement, 401 take two and 801 take
        // three.
        EXPECT_EQ(*statements, (phrases + 399) / 400);
        EXPECT_EQ(history.days, QStringList({"2026-12-29", today}));
        ASSERT_EQ(history.ranks().size(), size_t(phrases));
        for (int p = 0; p < phrases; ++p) {
            // The pointer is null for a keyword without places, so it is checked before use.
            const DayPlaces *places = history.placesOf(keywords[size_t(p)].uid);
            ASSERT_TRUE(places) << p;
            std::vector<HistoryEntry> expected;
            if (p % 2)
                expected.push_back({"2026-12-29", std::nullopt});
            expected.push_back({today, p % 7 + 1});
            EXPECT_EQ(places->entries(), expected) << p;
        }
        db.run([](SqliteSession &session) { session.setObserver({}); }).waitForFinished();
        db.closeDatabase().waitForFinished();
    }
}

// The pages read the file mapped; once the history is handed over, or a page failed, the
// connection maps what it mapped before.
TEST(KeywordHistoryReader, MapsTheFileOnlyWhileItReads)
{
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "a page fails" : "the read ends well");
        test::ScopedHome home;
        const QString file = home.filePath("db.sqlite");
        LocalDatabase db{file};
        storeReadings(db, file, {{"chess", "us", today, {"x", "own"}}});
        // Asks through the database's own session, because mmap_size is a setting of each
        // connection and another connection would report its own.
        const auto mapped = [&db] {
            return db
                .run([](SqliteSession &session) {
                    return std::get<qint64>(session.query(QStringLiteral("PRAGMA mmap_size")).rows.at(0).at(0));
                })
                .result();
        };
        // A value that is neither zero nor the size the reader asks for, so that putting the old
        // setting back can be told from merely switching the mapping off.
        db.run([](SqliteSession &session) {
              session.execute(QStringLiteral("PRAGMA mmap_size = 4096"));
          }).waitForFinished();
        auto mappedDuring = std::make_shared<std::atomic<qint64>>(0);
        db.run([mappedDuring, failing](SqliteSession &session) {
              // Dropping the table makes the page's SELECT fail after the read has begun.
              if (failing)
                  session.execute(QStringLiteral("DROP TABLE d_b_snapshot_items"));
              session.setObserver([mappedDuring, &session](const QString &sql) {
                  if (sql.contains("\"phrase\" IN"))
                      *mappedDuring = std::get<qint64>(session.query(QStringLiteral("PRAGMA mmap_size")).rows[0][0]);
              });
          }).waitForFinished();
        TrackedApp app;
        app.id = "app";
        app.storeId = "own";
        if (failing) {
            EXPECT_ANY_THROW(awaitTask(readKeywordHistory(db, app, {keywordOf("chess", "us")}, today)));
        } else {
            const KeywordHistory history = awaitTask(readKeywordHistory(db, app, {keywordOf("chess", "us")}, today));
            ASSERT_TRUE(history.placesOf("chess@us"));
            EXPECT_EQ(history.placesOf("chess@us")->entries(), (std::vector<HistoryEntry>{{today, 2}}));
            // While a page is read the limit must cover the whole file, not the 4096 bytes set
            // above.
            EXPECT_GE(*mappedDuring, QFileInfo(file).size());
        }
        db.run([](SqliteSession &session) { session.setObserver({}); }).waitForFinished();
        // Checked on both paths: a failed page must restore the setting just as a completed read
        // does.
        EXPECT_EQ(mapped(), 4096);
        db.closeDatabase().waitForFinished();
    }
}

// The bytes of the file the process maps now, as the system lists its mappings.
qint64 mappedBytesOf(const QString &file)
{
    // Returns -1 when the list cannot be opened, which keeps that apart from 0, the answer when
    // nothing of the file is mapped.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    // The system lists resolved paths, so a temporary directory reached through a symbolic link
    // would not match without this.
    const QByteArray path = QFileInfo(file).canonicalFilePath().toUtf8();
    qint64 bytes = 0;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        // The path ends the line. Matching from the space before it to the very end leaves out
        // longer names such as the -wal and -shm files beside the database.
        if (!line.endsWith(' ' + path))
            continue;
        // The line starts with its address range in hexadecimal, the end exclusive: 1000-3000
        // counts as 0x2000, or 8192 bytes. A file mapped in several pieces has several lines,
        // which are added up.
        const QList<QByteArray> range = line.left(line.indexOf(' ')).split('-');
        bytes += range.value(1).toLongLong(nullptr, 16) - range.value(0).toLongLong(nullptr, 16);
    }
    return bytes;
}

// The pages read through one mapping until the rows read through it pass the budget; the
// next page then starts with the file's pages the last ones touched no longer the process's,
// so a read of many pages never holds the whole file's.
TEST(KeywordHistoryReader, LetsTheMappingGoOnceItsPagesPassTheBudget)
{
    if (!QFile::exists(QStringLiteral("/proc/self/maps")))
        GTEST_SKIP() << "the system does not list the process's mappings";
    // A ranking of about a megabyte: enough of them pass the budget in one page.
    QStringList longRanking;
    // Each id is "app" and ten digits padded with zeros, 13 characters, so 50,000 of them make
    // 650,000 bytes before quotes and commas.
    for (int i = 0; i < 50'000; ++i)
        longRanking << QStringLiteral("app%1").arg(i, 10, 10, QLatin1Char('0'));
    longRanking << "own";
    const qsizetype rankingBytes = stringListToJson(longRanking).toUtf8().size();
    // The division rounds down and the extra one carries the sum past the budget: with a budget of
    // 10 and rankings of 3, four rankings make 12.
    const int pastTheBudget = int(historyMappingBudget / rankingBytes) + 1;
    for (const bool past : {false, true}) {
        SCOPED_TRACE(past ? "the first page passes the budget" : "both pages within it");
        test::ScopedHome home;
        const QString file = home.filePath("db.sqlite");
        LocalDatabase db{file};
        // Two markets: a page each; the first one's rankings long when they pass the budget.
        std::vector<Reading> readings{{"chess", "de", today, {"own"}}};
        std::vector<TrackedKeyword> keywords;
        const int usPhrases = past ? pastTheBudget : 1;
        for (int p = 0; p < usPhrases; ++p) {
            const QString phrase = QStringLiteral("phrase %1").arg(p);
            readings.push_back({phrase, "us", today, past ? longRanking : QStringList{"x", "own"}});
            keywords.push_back(keywordOf(phrase, "us"));
        }
        // Listed after the us keywords, because the long rankings have to belong to the page that
        // is read first.
        keywords.push_back(keywordOf("chess", "de"));
        storeReadings(db, file, readings);
        // Starts with mapping switched off, so that mapped bytes seen later come from the read
        // itself.
        db.run([](SqliteSession &session) {
              session.execute(QStringLiteral("PRAGMA mmap_size = 0"));
          }).waitForFinished();
        auto mappedAtPages = std::make_shared<std::vector<qint64>>();
        db.run([mappedAtPages, file](SqliteSession &session) {
              // Samples the mapping as each page's statement is announced: the first sample shows
              // the state before any page was read, the second what the first page left behind.
              session.setObserver([mappedAtPages, file](const QString &sql) {
                  if (sql.contains("\"phrase\" IN"))
                      mappedAtPages->push_back(mappedBytesOf(file));
              });
          }).waitForFinished();
        TrackedApp app;
        app.id = "app";
        app.storeId = "own";
        const KeywordHistory history = awaitTask(readKeywordHistory(db, app, keywords, today));
        db.run([](SqliteSession &session) { session.setObserver({}); }).waitForFinished();
        ASSERT_EQ(history.ranks().size(), keywords.size());
        // The app stands last in the long ranking, behind 50,000 others, so its place equals the
        // list's size, 50,001. Letting the mapping go must not cost a page its results.
        EXPECT_EQ(history.placesOf("phrase 0@us")->entries(),
                  (std::vector<HistoryEntry>{{today, past ? int(longRanking.size()) : 2}}));
        EXPECT_EQ(history.placesOf("chess@de")->entries(), (std::vector<HistoryEntry>{{today, 1}}));
        // One sample for each market's page. It also proves that the long rankings fitted into a
        // single page, as a further page would add a sample.
        ASSERT_EQ(mappedAtPages->size(), 2u);
        EXPECT_EQ(mappedAtPages->front(), 0);
        // Past the budget the mapping is gone before the second page begins, while within it the
        // same mapping is still in use.
        if (past)
            EXPECT_EQ(mappedAtPages->back(), 0);
        else
            EXPECT_GT(mappedAtPages->back(), 0);
        // Once the read is over the file is not mapped, either way.
        EXPECT_EQ(mappedBytesOf(file), 0);
        db.closeDatabase().waitForFinished();
    }
}

// Holds the database worker at the nth statement holding `marker` until the test lets go.
struct StatementGate
{
    QString marker;
    // Counts from 1, and statements without the marker do not count.
    int occurrence = 1;
    std::atomic<int> seen{0};
    // Set by the worker and polled by the test, which learns from it that the worker has arrived
    // at the statement.
    std::atomic<bool> reached{false};
    QSemaphore go;
};

void holdAt(LocalDatabase &db, const std::shared_ptr<StatementGate> &gate)
{
    // The observer owns a share of the gate, so the semaphore stays valid even if the test's own
    // pointer goes first.
    db.setStatementObserver([gate](const QString &sql) {
        // The order of the two checks matters: the counter moves just for statements with the
        // marker. Comparing for equality holds the nth one and lets later ones through.
        if (!sql.contains(gate->marker) || ++gate->seen != gate->occurrence)
            return;
        // Has to come before the wait, or the test would never learn that the worker is held and
        // would not release it.
        gate->reached = true;
        gate->go.acquire();
    });
}

struct ReadOutcome
{
    bool ended = false;
    std::optional<KeywordHistory> history;
    QString failure;
};

// Turns the end of a read, good or bad, into plain data that a test can poll. The coroutine owns
// the read it awaits but merely refers to the outcome, so the outcome must outlive it.
QCoro::Task<void> watchRead(QCoro::Task<KeywordHistory> read, ReadOutcome &outcome)
{
    try {
        outcome.history = co_await std::move(read);
    } catch (const std::exception &error) {
        outcome.failure = QString::fromUtf8(error.what());
    }
    // Set last on both paths, so whoever sees it true also finds the history or the failure filled
    // in.
    outcome.ended = true;
}

// The database may go (its services disposed) while the read waits on its worker: the read
// then ends with the closed failure and touches nothing of it. Three pages of phrases, the
// worker held at one statement while the database goes.
TEST(KeywordHistoryReader, ADatabaseGoneWhileTheReadWaitsEndsTheReadUntouched)
{
    struct GoneCase
    {
        const char *what;
        QString marker;
        int occurrence;
    };
    const std::vector<GoneCase> cases{
        {"at the file's mapping", "PRAGMA page_count", 1},
        {"at the first page", "\"phrase\" IN", 1},
        {"at the second page", "\"phrase\" IN", 2},
    };
    // Pages of 400 make 400, 400 and 1 of these, so another page is still to come even when the
    // worker is held at the second. No readings are stored, as the read is not meant to finish.
    std::vector<TrackedKeyword> keywords;
    for (int p = 0; p < 801; ++p)
        keywords.push_back(keywordOf(QStringLiteral("phrase %1").arg(p), "us"));
    TrackedApp app;
    app.id = "app";
    app.storeId = "own";
    for (const GoneCase &c : cases) {
        SCOPED_TRACE(c.what);
        test::ScopedHome home;
        // The database lives in storage wiped once it is gone: a touch after that fails at
        // once, with or without a sanitizer.
        alignas(LocalDatabase) std::array<std::byte, sizeof(LocalDatabase)> storage;
        // Built in place, so that the test decides when it is destroyed and still owns the memory
        // afterwards. The destructor must therefore be called by hand.
        auto *db = new (storage.data()) LocalDatabase(home.filePath("db.sqlite"));
        auto gate = std::make_shared<StatementGate>();
        gate->marker = c.marker;
        gate->occurrence = c.occurrence;
        holdAt(*db, gate);
        ReadOutcome outcome;
        // Kept in a variable declared after the outcome, so the task is destroyed before the
        // outcome it writes to.
        QCoro::Task<void> watching = watchRead(readKeywordHistory(*db, app, keywords, today), outcome);
        ASSERT_TRUE(test::spinUntil([&] { return gate->reached.load(); }));
        // Released before the destructor runs on this same thread, because nothing else would let
        // the worker go after that.
        gate->go.release();
        db->~LocalDatabase();
        storage.fill(std::byte{0});
        // The read has to end by itself although its database is gone, so a coroutine left waiting
        // for good fails here.
        ASSERT_TRUE(test::spinUntil([&] { return outcome.ended; }));
        // The hand-over is sent after the last page only: no history can come back.
        EXPECT_FALSE(outcome.history);
        // The exact text shows that the read ended through the closed failure and not through some
        // other error on the way.
        EXPECT_EQ(outcome.failure, "The database is closed");
    }
}

} // namespace
} // namespace quorvel
