// A heavy user's database: 20 apps, 1,500 keywords each over 5 markets, a year
// of daily search snapshots. Measures our layer beside the same work written by
// hand on the sqlite3 C API, in the same run, and prints the ratios. The file is
// seeded once; each run works on fresh copies of it, one for ours and one for the
// reference, so the days a run writes neither see an earlier run's nor each other's.
#include "app/core/db/keyword_stores.h"
#include "app/core/db/local_database.h"
#include "app/core/records/domain_records.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QRandomGenerator>

#include "bench/bench_reporter.h"
#include "bench/raw_sqlite.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>

using namespace quorvel;

namespace {

// Together these give 30,000 keywords, 300 for each app and market, 1480 * 5 * 365 = 2,701,000
// snapshots and 10,000 * 5 = 50,000 phrase numbers. An existing seed file is reused as it is, so a
// change here has no effect until that file is deleted.
constexpr int appCount = 20;
constexpr int keywordsPerApp = 1500;
constexpr int marketCount = 5;
constexpr int phrasesPerMarket = 1480; // shared pool: 7,400 phrase-market pairs
constexpr int dayCount = 365;
constexpr int numberPhrases = 10000;
const char *const source = "builtin";

QString marketOf(int m)
{
    return QStringLiteral("m%1").arg(m);
}
QString phraseOf(int p)
{
    return QStringLiteral("phrase %1 tracker").arg(p);
}
// Day 0 is 2024-01-01 and the last seeded day, 364, is 2024-12-30, the date also written into the
// phrase numbers. The ISO form sorts as text in date order, which MAX(day) in main relies on.
QString dayOf(int d)
{
    return QDate(2024, 1, 1).addDays(d).toString(Qt::ISODate);
}
QString appOf(int a)
{
    return QStringLiteral("app-%1").arg(a);
}

// The phrases of an app in a market: 300 of the market's pool.
int phraseIndexOf(int app, int k)
{
    // 7 and 1480 share no factor, so the 300 values of k give 300 different phrases. App 3 starts
    // at 183, then 190, and wraps past 1479 to end at 796. A step sharing a factor with the pool
    // size could repeat phrases within an app. The 61 shifts the apps against each other, so they
    // overlap in part.
    return (app * 61 + k * 7) % phrasesPerMarket;
}

QString seedPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("db_heavy_user.sqlite"));
}

// The copy one side of a run works on.
QString oursPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("db_heavy_user-ours.sqlite"));
}
QString rawPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("db_heavy_user-raw.sqlite"));
}

// Replaces the run's copy with the seeded file; false when it could not be written.
bool freshCopy(const QString &path)
{
    // QFile::copy does not overwrite, so the old copy has to go first. Its side files must go with
    // it: SQLite could otherwise take a leftover log for one that belongs to the new file.
    for (const QString &suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(path + suffix);
    return QFile::copy(seedPath(), path);
}

using quorvel::bench::bindText;
using quorvel::bench::check;

// Draws 20 numbers from the caller's generator. Both sides get equal rows because they start from
// equal seeds and draw in the same order, so an extra draw would change whatever follows it.
QString rankingJson(QRandomGenerator &random)
{
    QStringList ids;
    for (int i = 0; i < 20; ++i)
        ids << QStringLiteral("\"id%1\"").arg(random.bounded(100000));
    return QLatin1Char('[') + ids.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString leadersJson(QRandomGenerator &random)
{
    return QStringLiteral(
               R"([{"id":"id%1","n":"Leader app","d":"Maker","r":%2,"st":4.5},{"id":"id%3","n":"Second","r":%4}])")
        .arg(random.bounded(100000))
        .arg(random.bounded(100000))
        .arg(random.bounded(100000))
        .arg(random.bounded(1000));
}

// Builds the seeded file once with plain SQL; later runs copy it.
void buildDatabase()
{
    const QString path = seedPath();
    // An existing file is taken as finished. That holds because the file gets this name by the
    // rename at the very end; an interrupted build leaves a .part file, which the next run
    // removes.
    if (QFileInfo::exists(path))
        return;
    const QString temp = path + QStringLiteral(".part");
    QFile::remove(temp);
    {
        // Our own layer opens the new file first so that it creates the tables; the statements
        // below insert into them and create none. It is closed again before the raw connection
        // opens.
        LocalDatabase db(temp);
        QEventLoop loop;
        auto open = db.ensureDatabaseOpen();
        open.waitForFinished();
        db.closeDatabase().waitForFinished();
    }
    sqlite3 *db = nullptr;
    sqlite3_open(temp.toUtf8().constData(), &db);
    // Without a journal or syncing, the nearly 2.8 million inserts go much faster. A crash could
    // ruin the file, but it would still carry the .part name. One transaction spans all the
    // inserts.
    sqlite3_exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN", nullptr, nullptr, nullptr);
    // A fixed seed, so a rebuilt file holds the same values.
    QRandomGenerator random(7);

    sqlite3_stmt *app = nullptr;
    // The INSERT statements here name no columns, so they depend on the number and order of the
    // columns in each table. A schema change has to be followed in all four.
    sqlite3_prepare_v2(db,
                       "INSERT INTO d_b_app_items VALUES (?, ?, 'appStore', ?, 'Dev', NULL, NULL, NULL, '[]', 'mine', "
                       "NULL, ?, '', 0, ?)",
                       -1, &app, nullptr);
    sqlite3_stmt *keyword = nullptr;
    sqlite3_prepare_v2(
        db, "INSERT INTO d_b_keyword_items VALUES (?, ?, ?, ?, 'typed', 0, 'unchecked', 0, 0, '', NULL, NULL, ?)", -1,
        &keyword, nullptr);
    const QString markets = QStringLiteral(R"(["m0","m1","m2","m3","m4"])");
    for (int a = 0; a < appCount; ++a) {
        bindText(app, 1, appOf(a));
        bindText(app, 2, QStringLiteral("store-%1").arg(a));
        bindText(app, 3, QStringLiteral("App %1").arg(a));
        bindText(app, 4, markets);
        sqlite3_bind_int(app, 5, a);
        check(sqlite3_step(app), db);
        sqlite3_reset(app);
        for (int k = 0; k < keywordsPerApp; ++k) {
            // k % 5 picks the market and k / 5 the place in it, so five keywords in a row share
            // one phrase across the markets. For app 3, k = 7 gives market m2 and place 1: (183 +
            // 7) % 1480, "phrase 190 tracker".
            const int m = k % marketCount;
            bindText(keyword, 1, QStringLiteral("%1-k%2").arg(appOf(a)).arg(k));
            bindText(keyword, 2, appOf(a));
            bindText(keyword, 3, marketOf(m));
            bindText(keyword, 4, phraseOf(phraseIndexOf(a, k / marketCount)));
            // Grows with k, so reading in order of since gives the keywords back in the order they
            // were written.
            sqlite3_bind_int64(keyword, 5, 1'700'000'000 + k);
            check(sqlite3_step(keyword), db);
            // A statement that has been stepped must be reset before it can be bound and run
            // again.
            sqlite3_reset(keyword);
        }
    }
    sqlite3_stmt *snapshot = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO d_b_snapshot_items VALUES (?, ?, ?, ?, ?, ?, ?, ?)", -1, &snapshot, nullptr);
    for (int d = 0; d < dayCount; ++d) {
        const QString day = dayOf(d);
        // 1 marks the newest day, 2 the one before it and 0 the rest: day 364 gets 1, day 363 gets
        // 2. The keyword table asks for recency 1 and 2 and so reads two rows for a phrase instead
        // of a year of them. Writers must keep this up, as rawStoreDay does.
        const int recency = d == dayCount - 1 ? 1 : d == dayCount - 2 ? 2 : 0;
        for (int m = 0; m < marketCount; ++m) {
            for (int p = 0; p < phrasesPerMarket; ++p) {
                bindText(snapshot, 1, phraseOf(p));
                bindText(snapshot, 2, marketOf(m));
                bindText(snapshot, 3, day);
                bindText(snapshot, 4, QString::fromLatin1(source));
                bindText(snapshot, 5, rankingJson(random));
                bindText(snapshot, 6, leadersJson(random));
                // Moves on by 86,400 seconds a day, plus one second for each phrase.
                sqlite3_bind_int64(snapshot, 7, 1'704'067'200LL + d * 86'400LL + p);
                sqlite3_bind_int(snapshot, 8, recency);
                check(sqlite3_step(snapshot), db);
                sqlite3_reset(snapshot);
            }
        }
    }
    sqlite3_stmt *number = nullptr;
    sqlite3_prepare_v2(
        db, "INSERT INTO d_b_phrase_number_items VALUES ('src', ?, ?, '2024-12-30', ?, ?, NULL, NULL, NULL, 1)", -1,
        &number, nullptr);
    // Covers 10,000 phrases, far more than the 1,480 that have snapshots, so that the lookup
    // benchmark has a large set of keys.
    for (int p = 0; p < numberPhrases; ++p) {
        for (int m = 0; m < marketCount; ++m) {
            bindText(number, 1, marketOf(m));
            bindText(number, 2, phraseOf(p));
            sqlite3_bind_int(number, 3, random.bounded(100));
            sqlite3_bind_int(number, 4, random.bounded(100));
            check(sqlite3_step(number), db);
            sqlite3_reset(number);
        }
    }
    // sqlite3_close refuses to close a connection that still has open statements, so they are
    // finalized first.
    sqlite3_finalize(app);
    sqlite3_finalize(keyword);
    sqlite3_finalize(snapshot);
    sqlite3_finalize(number);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
    // The last step, after the commit and the close: from here on the file counts as complete.
    QFile::rename(temp, path);
}

// ---- our layer ----

template <typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::optional<T> &out, QEventLoop &loop, bool &done)
{
    // The task is a by-value parameter, so the coroutine's frame owns it while it waits. out, loop
    // and done are references to locals of await, which does not return before done is set.
    out = co_await std::move(task);
    done = true;
    loop.quit();
}

template <typename T>
T await(QCoro::Task<T> &&task)
{
    QEventLoop loop;
    bool done = false;
    std::optional<T> out;
    capture<T>(std::move(task), out, loop, done);
    // The task may finish without ever suspending. quit() has then been called on a loop that was
    // not running, which does nothing, and exec() would wait forever; the flag prevents that.
    if (!done)
        loop.exec();
    return std::move(*out);
}

// A separate version because std::optional<void> does not exist; otherwise it works like capture.
QCoro::Task<void> captureVoid(QCoro::Task<void> task, QEventLoop &loop, bool &done)
{
    co_await std::move(task);
    done = true;
    loop.quit();
}

void await(QCoro::Task<void> &&task)
{
    QEventLoop loop;
    bool done = false;
    captureVoid(std::move(task), loop, done);
    if (!done)
        loop.exec();
}

// The stores are built on db, so it must stay the first member: members are constructed in the
// order of declaration and destroyed in reverse.
struct Ours
{
    LocalDatabase db{oursPath()};
    KeywordsStore keywords{db};
    SnapshotsStore snapshots{db};
    NumbersStore numbers{db};
};

// The database object is created on first use, so main must have put the fresh copy in place
// before anything calls this.
Ours &ours()
{
    static Ours instance;
    return instance;
}

struct KeywordTableInputs
{
    std::vector<TrackedKeyword> keywords;
    std::vector<DBSnapshotItem> snapshots;
};

// Reads the keywords first, since their markets and phrases shape the snapshot queries, then reads
// market by market, each awaited before the next. An app of the seeded data gives 1,500 keywords
// and 5 * 300 * 2 = 3,000 snapshots. appId is taken by value so that it lives in the coroutine's
// frame across the waits.
QCoro::Task<KeywordTableInputs> loadKeywordTable(Ours &o, QString appId)
{
    KeywordTableInputs inputs;
    auto loading = o.keywords.loadAppKeywords(appId);
    inputs.keywords = co_await loading;
    std::map<QString, QStringList> phrasesByMarket;
    for (const auto &keyword : inputs.keywords)
        phrasesByMarket[keyword.marketCode] << keyword.phrase;
    for (const auto &[market, phrases] : phrasesByMarket) {
        auto reading = o.snapshots.recentSnapshotRows(phrases, market, QString::fromLatin1(source));
        auto rows = co_await reading;
        inputs.snapshots.insert(inputs.snapshots.end(), rows.begin(), rows.end());
    }
    co_return inputs;
}

// The generator is seeded from app and day (app 5 on day 365 gives 5365), so our side and the raw
// side write identical rows for the same day. The two JSON texts are drawn inside braces, where
// C++ fixes the order from left to right.
std::vector<DBSnapshotItem> dayOfReadings(int app, int day)
{
    std::vector<DBSnapshotItem> rows;
    QRandomGenerator random(quint32(app * 1000 + day));
    for (int k = 0; k < keywordsPerApp; ++k) {
        rows.push_back(DBSnapshotItem{phraseOf(phraseIndexOf(app, k / marketCount)), marketOf(k % marketCount),
                                      dayOf(day), QString::fromLatin1(source), rankingJson(random), leadersJson(random),
                                      QDateTime::fromSecsSinceEpoch(1'704'067'200LL + day * 86'400LL), 0});
    }
    return rows;
}

QStringList numberKeys()
{
    QStringList phrases;
    for (int p = 0; p < numberPhrases; ++p)
        phrases << phraseOf(p);
    return phrases;
}

// ---- the same work by hand ----

struct Raw
{
    // Also the flag for the destructor: main closes the connection early and sets this to null,
    // and sqlite3_close does nothing on null, so it is not closed twice.
    sqlite3 *db = nullptr;
    Raw() { sqlite3_open(rawPath().toUtf8().constData(), &db); }
    ~Raw() { sqlite3_close(db); }
};

Raw &raw()
{
    static Raw instance;
    return instance;
}

// A NULL column has no text and zero bytes and comes out as an empty string. Where NULL must be
// told from empty text, optionalText checks the type first.
QString columnText(sqlite3_stmt *s, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
}
std::optional<QString> optionalText(sqlite3_stmt *s, int i)
{
    if (sqlite3_column_type(s, i) == SQLITE_NULL)
        return std::nullopt;
    return columnText(s, i);
}

// Has to give the same inputs as loadKeywordTable, or the ratio compares different work. Columns
// are read by position from SELECT *, so a column added or moved in the table shifts the numbers
// below.
KeywordTableInputs rawLoadKeywordTable(sqlite3 *db, const QString &appId)
{
    KeywordTableInputs inputs;
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM d_b_keyword_items WHERE app_id = ? ORDER BY since ASC, phrase ASC", -1, &s,
                       nullptr);
    bindText(s, 1, appId);
    while (sqlite3_step(s) == SQLITE_ROW) {
        TrackedKeyword k;
        k.uid = columnText(s, 0);
        k.appId = columnText(s, 1);
        k.marketCode = columnText(s, 2);
        k.phrase = columnText(s, 3);
        k.origin = enumFromName<EKeywordOrigin>(columnText(s, 4));
        k.brand = sqlite3_column_int(s, 5) != 0;
        k.proof = enumFromName<EKeywordProof>(columnText(s, 6));
        k.muted = sqlite3_column_int(s, 7) != 0;
        k.favorite = sqlite3_column_int(s, 8) != 0;
        k.note = columnText(s, 9);
        k.meaning = optionalText(s, 10);
        k.meaningLang = optionalText(s, 11);
        k.since = QDateTime::fromSecsSinceEpoch(sqlite3_column_int64(s, 12));
        inputs.keywords.push_back(std::move(k));
    }
    sqlite3_finalize(s);
    std::map<QString, QStringList> phrasesByMarket;
    for (const auto &keyword : inputs.keywords)
        phrasesByMarket[keyword.marketCode] << keyword.phrase;
    for (const auto &[market, phrases] : phrasesByMarket) {
        QStringList unique = phrases;
        // A repeated phrase in the IN list would add a parameter without adding a row.
        unique.removeDuplicates();
        // Batches keep the number of bound parameters bounded. A market of a seeded app has 300
        // phrases, so one batch with 302 parameters is enough here.
        for (qsizetype start = 0; start < unique.size(); start += 400) {
            const auto batch = unique.mid(start, 400);
            QString sql = QStringLiteral("SELECT * FROM d_b_snapshot_items WHERE market_code = ? AND source = ? AND "
                                         "recency IN (1, 2) AND phrase IN (");
            // Writes one question mark per phrase: three phrases give "?,?,?". The text depends on
            // the batch size, so the statement is prepared anew for each batch.
            sql += QStringList(batch.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
            sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr);
            bindText(s, 1, market);
            bindText(s, 2, QString::fromLatin1(source));
            // Parameters count from 1, and the first two hold the market and the source, so phrase
            // 0 goes to 3.
            for (int i = 0; i < batch.size(); ++i)
                bindText(s, i + 3, batch[i]);
            while (sqlite3_step(s) == SQLITE_ROW)
                inputs.snapshots.push_back(DBSnapshotItem{columnText(s, 0), columnText(s, 1), columnText(s, 2),
                                                          columnText(s, 3), columnText(s, 4), columnText(s, 5),
                                                          QDateTime::fromSecsSinceEpoch(sqlite3_column_int64(s, 6)),
                                                          sqlite3_column_int64(s, 7)});
            sqlite3_finalize(s);
        }
    }
    return inputs;
}

// Keeps the recency marks right while it writes. A reading that already exists for the day keeps
// its mark and is overwritten; a new one pushes the older marks down and takes 1. Days must
// therefore arrive in rising order, since a late, older day would be marked as the newest.
void rawStoreDay(sqlite3 *db, const std::vector<DBSnapshotItem> &rows)
{
    sqlite3_stmt *sameDay = nullptr, *shift = nullptr, *write = nullptr;
    sqlite3_prepare_v2(
        db, "SELECT source, recency FROM d_b_snapshot_items WHERE phrase = ? AND market_code = ? AND day = ?", -1,
        &sameDay, nullptr);
    // Moves 1 to 2 and 2 to 0 in a single statement, so no row is shifted twice. On the first new
    // day, day 364 goes from 1 to 2 and day 363 from 2 to 0. The plus sign before source keeps
    // SQLite from using an index for that term, without changing what it matches.
    sqlite3_prepare_v2(db,
                       "UPDATE d_b_snapshot_items SET recency = CASE recency WHEN 2 THEN 0 ELSE 2 END WHERE phrase = ? "
                       "AND market_code = ? AND +source = ? AND recency IN (1, 2)",
                       -1, &shift, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO d_b_snapshot_items VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(phrase, "
                       "market_code, day, source) DO UPDATE SET ranking = excluded.ranking, leaders = "
                       "excluded.leaders, taken_at = excluded.taken_at, recency = excluded.recency",
                       -1, &write, nullptr);
    // One transaction for the whole day, so there is one commit and not one for each statement.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto &row : rows) {
        bindText(sameDay, 1, row.phrase);
        bindText(sameDay, 2, row.marketCode);
        bindText(sameDay, 3, row.day);
        int recency = 1;
        bool found = false;
        // The query returns the readings of all sources for that day, and the wanted one is picked
        // here.
        while (sqlite3_step(sameDay) == SQLITE_ROW)
            if (columnText(sameDay, 0) == row.source) {
                recency = sqlite3_column_int(sameDay, 1);
                found = true;
            }
        // Ends the read before the same table is written below.
        sqlite3_reset(sameDay);
        if (!found) {
            bindText(shift, 1, row.phrase);
            bindText(shift, 2, row.marketCode);
            bindText(shift, 3, row.source);
            check(sqlite3_step(shift), db);
            sqlite3_reset(shift);
        }
        bindText(write, 1, row.phrase);
        bindText(write, 2, row.marketCode);
        bindText(write, 3, row.day);
        bindText(write, 4, row.source);
        bindText(write, 5, row.ranking);
        bindText(write, 6, row.leaders);
        sqlite3_bind_int64(write, 7, row.takenAt.toSecsSinceEpoch());
        // Takes the mark worked out above; the recency in the incoming row is not read.
        sqlite3_bind_int(write, 8, recency);
        check(sqlite3_step(write), db);
        sqlite3_reset(write);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    for (auto *s : {sameDay, shift, write})
        sqlite3_finalize(s);
}

// Results are grouped under "phrase|market", for example "phrase 12 tracker|m0". With 10,000
// phrases and one market this runs 25 queries of 400 phrases, each with 401 parameters.
QHash<QString, std::vector<PhraseNumber>> rawNumbers(sqlite3 *db, const QStringList &phrases,
                                                     const QStringList &markets)
{
    QHash<QString, std::vector<PhraseNumber>> byKey;
    for (qsizetype start = 0; start < phrases.size(); start += 400) {
        const auto batch = phrases.mid(start, 400);
        QString sql = QStringLiteral("SELECT * FROM d_b_phrase_number_items WHERE phrase IN (") +
            QStringList(batch.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
            QStringLiteral(") AND market_code IN (") +
            QStringList(markets.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr);
        // One running number for both lists: phrases first, then markets, in the order of their
        // question marks in the SQL.
        int i = 1;
        for (const auto &phrase : batch)
            bindText(s, i++, phrase);
        for (const auto &market : markets)
            bindText(s, i++, market);
        while (sqlite3_step(s) == SQLITE_ROW) {
            PhraseNumber n;
            n.source = columnText(s, 0);
            n.marketCode = columnText(s, 1);
            n.phrase = columnText(s, 2);
            n.day = columnText(s, 3);
            // SQLite reads a NULL number as 0, so the type is checked first and the field is left
            // as it was created when there is no value.
            if (sqlite3_column_type(s, 4) != SQLITE_NULL)
                n.volume = sqlite3_column_int64(s, 4);
            if (sqlite3_column_type(s, 5) != SQLITE_NULL)
                n.difficulty = sqlite3_column_int64(s, 5);
            if (sqlite3_column_type(s, 6) != SQLITE_NULL)
                n.rawVolume = sqlite3_column_double(s, 6);
            if (sqlite3_column_type(s, 7) != SQLITE_NULL)
                n.rawDifficulty = sqlite3_column_double(s, 7);
            n.raw = optionalText(s, 8);
            n.readAt = QDateTime::fromSecsSinceEpoch(sqlite3_column_int64(s, 9));
            // The key is built before n is moved from: the expression in front of the call is
            // evaluated first, and the move itself happens inside push_back.
            byKey[n.phrase + QLatin1Char('|') + n.marketCode].push_back(std::move(n));
        }
        sqlite3_finalize(s);
    }
    return byKey;
}

// ---- benchmarks ----

void BM_A_KeywordTable_Ours(benchmark::State &state)
{
    for (auto _ : state) {
        auto inputs = await(loadKeywordTable(ours(), appOf(3)));
        benchmark::DoNotOptimize(inputs);
        // Two recent days for 1,500 keywords give 3,000 rows. Fewer than 1,500 means that keywords
        // lack readings, and a time for that would flatter our side.
        if (inputs.snapshots.size() < size_t(keywordsPerApp))
            state.SkipWithError("too few snapshots");
    }
}
void BM_A_KeywordTable_Raw(benchmark::State &state)
{
    for (auto _ : state) {
        auto inputs = rawLoadKeywordTable(raw().db, appOf(3));
        benchmark::DoNotOptimize(inputs);
    }
}

// Both sides write the same days of the same app, each on its own copy.
int oursNextDay = dayCount;
// The counters are globals and never go back, so an iteration always inserts a day that is not
// there yet, from 2024-12-31 on. Each side has its own, and both start at the same day.
int rawNextDay = dayCount;

} // namespace
namespace {

void BM_B_DayOfSnapshots_Ours(benchmark::State &state)
{
    for (auto _ : state) {
        // Building 1,500 rows of JSON text is kept out of the time, which then covers storing
        // them.
        state.PauseTiming();
        auto rows = dayOfReadings(5, oursNextDay++);
        state.ResumeTiming();
        await(ours().snapshots.storeSnapshotRows(std::move(rows)));
    }
}
void BM_B_DayOfSnapshots_Raw(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto rows = dayOfReadings(5, rawNextDay++);
        state.ResumeTiming();
        rawStoreDay(raw().db, rows);
    }
}

void BM_C_PhraseNumbers_Ours(benchmark::State &state)
{
    // The lists are made before the loop. One market of the five is asked for, so 10,000 of the
    // 50,000 rows match.
    const auto phrases = numberKeys();
    const auto markets = QStringList{marketOf(0)};
    for (auto _ : state) {
        auto numbers = await(ours().numbers.phraseNumbersByPhraseMarket(phrases, markets));
        benchmark::DoNotOptimize(numbers);
    }
}
void BM_C_PhraseNumbers_Raw(benchmark::State &state)
{
    const auto phrases = numberKeys();
    const auto markets = QStringList{marketOf(0)};
    for (auto _ : state) {
        auto numbers = rawNumbers(raw().db, phrases, markets);
        benchmark::DoNotOptimize(numbers);
    }
}

BENCHMARK(BM_A_KeywordTable_Ours)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_A_KeywordTable_Raw)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// A fixed count on both sides makes them write the same ten days into tables of the same size; a
// count chosen by time would let the faster side write more.
BENCHMARK(BM_B_DayOfSnapshots_Ours)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_B_DayOfSnapshots_Raw)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_C_PhraseNumbers_Ours)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_C_PhraseNumbers_Raw)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The queries are written out here with sample values, so they must be changed by hand when the
// real ones change. It uses the raw connection and has to run before main closes it.
void printPlans()
{
    sqlite3 *db = raw().db;
    const char *queries[] = {
        "EXPLAIN QUERY PLAN SELECT * FROM \"d_b_keyword_items\" WHERE (\"app_id\" = 'x') ORDER BY \"since\" ASC, "
        "\"phrase\" ASC",
        "EXPLAIN QUERY PLAN SELECT * FROM \"d_b_snapshot_items\" WHERE (\"market_code\" = 'm0') AND (\"source\" = 'b') "
        "AND (\"recency\" IN (1, 2)) AND (\"phrase\" IN ('a', 'b'))",
        "EXPLAIN QUERY PLAN SELECT * FROM \"d_b_phrase_number_items\" WHERE (\"phrase\" IN ('a', 'b')) AND "
        "(\"market_code\" IN ('m0'))",
    };
    std::printf("\nQuery plans:\n");
    for (const char *query : queries) {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db, query, -1, &s, nullptr);
        // Skips "EXPLAIN QUERY PLAN ", which is 19 characters long, and prints the query alone.
        std::printf("  %s\n", query + 19);
        // Column 3 of a plan row holds the readable description of the step.
        while (sqlite3_step(s) == SQLITE_ROW)
            std::printf("    -> %s\n", sqlite3_column_text(s, 3));
        sqlite3_finalize(s);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::printf("Preparing the heavy user's database (seeded once, copied fresh for each run)...\n");
    buildDatabase();
    // Comes before the first use of ours() or raw(), which open these files and keep them open.
    if (!freshCopy(oursPath()) || !freshCopy(rawPath())) {
        std::fprintf(stderr, "could not copy %s next to it\n", qPrintable(seedPath()));
        return 1;
    }
    {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(raw().db, "SELECT COUNT(*), MAX(day) FROM d_b_snapshot_items", -1, &s, nullptr);
        // An aggregate without GROUP BY gives exactly one row, so a single step is enough. A
        // complete seed shows 2,701,000 rows up to 2024-12-30.
        sqlite3_step(s);
        std::printf("%lld snapshot rows up to %s\n", sqlite3_column_int64(s, 0), qPrintable(columnText(s, 1)));
        sqlite3_finalize(s);
    }
    std::printf("Ours beside raw sqlite3, as times (goal: keyword table at most 1.1x):\n");
    const int code = quorvel::bench::runPairs(
        argc, argv,
        {
            {"keyword table", "BM_A_KeywordTable_Ours", "BM_A_KeywordTable_Raw", quorvel::bench::Ratio::Time},
            {"day of snapshots", "BM_B_DayOfSnapshots_Ours", "BM_B_DayOfSnapshots_Raw", quorvel::bench::Ratio::Time},
            {"phrase numbers", "BM_C_PhraseNumbers_Ours", "BM_C_PhraseNumbers_Raw", quorvel::bench::Ratio::Time},
        });
    printPlans();
    // Both connections are closed before the copies are removed, so no open database still uses
    // the files. The seed file stays for the next run.
    ours().db.closeDatabase().waitForFinished();
    sqlite3_close(raw().db);
    raw().db = nullptr;
    for (const QString &path : {oursPath(), rawPath()})
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(path + suffix);
    return code;
}
