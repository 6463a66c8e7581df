// (c) A 500-row page of keywords_list with every field, run as an agent through runAction over
// the real services on a heavy user's file (one app, 5,000 keywords in 10 markets, 30 days of
// searches), beside the hand-written SQL reads of the same rows on the sqlite3 C API: the app,
// its keywords, the newest two searches of each phrase and market, the phrases' numbers and the
// listings. With the peak memory of the process and the worst lateness of a 1 ms timer on the
// main thread while ours runs.
// (d) The places history of an app over 1 million stored searches (6,667 phrases in 5 markets,
// 30 days), beside the same statements, 400 phrases to one, run bare on the C API.

#include "app/ai/actions/handlers/app_overview_action.h"
#include "app/ai/actions/run_action.h"
#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/db/local_database.h"
#include "app/core/db/rivals_store.h"
#include "app/core/secrets/credential_store.h"
#include "app/core/services/service_registration.h"
#include "app/keywords/apps/tracked_app_rows.h"
#include "app/keywords/history/keyword_history_services.h"
#include "app/keywords/numbers/number_services.h"
#include "app/keywords/ops/keyword_service_rows.h"
#include "app/keywords/table/keyword_table_services.h"
#include "app/sources/routing/source_service_rows.h"
#include "bench/bench_reporter.h"
#include "bench/raw_sqlite.h"
#include "tests/app/ai/actions/keyword_action_seeds.h"
#include "tests/support/await_task.h"
#include "app/core/development/heavy_user_seed.h"
#include "tests/support/test_support.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace quorvel;

namespace {

// Sent as the page limit and also demanded back as the row count in BM_OursFullPage, so the two
// move together.
constexpr int pageSize = 500;

// 500 phrases in 10 markets make the 5,000 keywords that both benchmarks of (c) check for as a
// plain number. Change the phrases or markets here and those checks abort the run until they are
// changed too.
seed::HeavyUserSizes listSizes()
{
    seed::HeavyUserSizes sizes;
    sizes.phrases = 500;
    sizes.markets = {"us", "de", "fr", "ru", "jp", "gb", "ca", "au", "it", "es"};
    sizes.days = 30;
    sizes.rankingLength = 50;
    return sizes;
}

// 6,667 phrases in 5 markets over 30 days make 6,667 x 5 x 30 = 1,000,050 searches, the number
// printed in the title of the (d) pair.
seed::HeavyUserSizes placesSizes()
{
    seed::HeavyUserSizes sizes;
    sizes.phrases = 6667;
    sizes.markets = {"us", "de", "fr", "ru", "jp"};
    sizes.days = 30;
    sizes.rankingLength = 10;
    sizes.leaders = 1;
    return sizes;
}

// The services over the heavy file of (c), made once.
struct ListSide
{
    // Made together with the struct, so it stands before listSide asks for the default file path.
    // placesSide puts its own file in it as well.
    test::ScopedHome home;
    QString path;
    std::shared_ptr<ServiceContainer> services;
    std::unique_ptr<ActionRegistry> registry;
};

ListSide &listSide()
{
    // Built on the first call and never deleted. A static object with a destructor would be torn
    // down after main returns, when the QCoreApplication living there is already gone.
    static ListSide *side = [] {
        auto *made = new ListSide;
        std::printf("Writing the heavy user's file of (c) (%lld searches)...\n",
                    seed::seededSnapshotCount(listSizes()));
        // Stdout may be buffered; without the flush the notice could appear only after the long
        // write it announces.
        std::fflush(stdout);
        made->path = LocalDatabase::defaultFilePath();
        // The file is filled before the services are registered, so they start on a finished file
        // and no seeding runs beside them.
        seed::writeHeavyUser(made->path, listSizes());
        made->services = test::awaitTask(registerServices(test::keywordActionSeeds()));
        made->registry = std::make_unique<ActionRegistry>(made->services);
        return made;
    }();
    return *side;
}

// A running maximum over every call of runWithTimer, never reset, so one late tick in any
// iteration decides the number main prints.
double worstLatenessMs = 0;
// Stays 0 until BM_OursFullPage has finished an iteration.
long peakKilobytes = 0;

// Takes the kernel's high-water mark of resident memory, which covers the whole process since its
// start and does not fall when memory is freed. Gives 0 where the file or the line is absent, so a
// 0 means "unknown".
long peakResidentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A line such as "VmHWM:   204800 kB" loses its six-character label, then the blanks, and the
    // first word left is 204800.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// Measures how long the main thread is kept from its event loop while the action runs. Each tick
// compares itself with the one before: ticks at 2.0 ms and 7.5 ms are 5.5 ms apart, less the 1 ms
// interval, so 4.5 ms late.
ActionAnswer runWithTimer(const char *name, ToolArgs args)
{
    QTimer timer;
    // Qt's default coarse timers may shift a timeout to save wakeups; here the timing of the tick
    // is the very thing measured.
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1);
    QElapsedTimer clock;
    qint64 last = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worstLatenessMs = std::max(worstLatenessMs, double(now - last) / 1e6 - 1.0);
        last = now;
    });
    // Started before the timer, with last at 0, so the wait for the first tick is measured like
    // the later ones.
    clock.start();
    timer.start();
    ActionCallContext context;
    context.origin = EActionOrigin::agent;
    ActionAnswer answer =
        test::awaitTask(runAction(*listSide().registry, QString::fromLatin1(name), std::move(args), context));
    // A block at the end of the call has no tick after it to report it, so the stretch since the
    // last tick is counted by hand. If the call held the thread for 12 ms without a single tick,
    // this gives 11 ms. A stretch under 1 ms comes out negative and the maximum ignores it.
    worstLatenessMs = std::max(worstLatenessMs, double(clock.nsecsElapsed() - last) / 1e6 - 1.0);
    return answer;
}

// Each round first touches one keyword row with the clock stopped, then times the whole
// keywords_list call through runWithTimer. A wrong page aborts the process, so no ratio is printed
// for it.
void BM_OursFullPage(benchmark::State &state)
{
    const std::string app = seed::seededAppId(0).toStdString();
    const QString uid = seed::seededKeywordUid(0, QStringLiteral("de"), 1);
    for (auto _ : state) {
        // A write that leaves the row as it was: the table is built anew, not served from memory.
        state.PauseTiming();
        // The wait at the end matters: the write must be done before the clock resumes, or the
        // list could run beside it.
        listSide()
            .services->resolve<LocalDatabase>()
            .run([uid](SqliteSession &s) {
                // SQLite treats a row set to its own value as updated all the same, while the data
                // the page is checked against stays as seeded.
                s.execute(QStringLiteral("UPDATE d_b_keyword_items SET note = note WHERE uid = ?"), {uid});
            })
            .waitForFinished();
        state.ResumeTiming();
        // Made anew each round, because the call below moves it away.
        ToolArgs args{{"app", app}, {"fields", "all"}, {"limit", pageSize}, {"hidden", true}};
        const ActionAnswer answer = runWithTimer("keywords_list", std::move(args));
        // Ours must have made the whole page, or the ratio means nothing.
        if (answer.at("keywords").size() != size_t(pageSize) || answer.at("total").get<int>() != 5000) {
            // Cut to 300 characters, enough to read an error answer without printing hundreds of
            // rows.
            std::fprintf(stderr, "a short page: %s\n", answer.dump().substr(0, 300).c_str());
            std::abort();
        }
        peakKilobytes = std::max(peakKilobytes, peakResidentKilobytes());
    }
}
BENCHMARK(BM_OursFullPage)->Unit(benchmark::kMillisecond);

// Copies the text out, since SQLite's pointer dies with the next step or finalize. The text is
// asked for before its byte count, so the count belongs to the UTF-8 form. SQL NULL becomes an
// empty string and can't be told from one afterwards.
std::string columnText(sqlite3_stmt *s, int i)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(s, i));
    return text ? std::string(text, size_t(sqlite3_column_bytes(s, i))) : std::string();
}

// The caller owns the connection and must finalize its statements before sqlite3_close, which
// otherwise refuses to close. Read-only mode also means a missing file is an error rather than a
// new empty database.
sqlite3 *openBare(const QString &path)
{
    sqlite3 *db = nullptr;
    bench::check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db);
    return db;
}

// The rows the page is made from, read with hand-written statements.
struct ReadRows
{
    // Fields stand in the order of the SELECT in readPageRows, which picks the market as [1] and
    // the phrase as [2]; reordering the columns there breaks the grouping.
    std::vector<std::array<std::string, 6>> keywords;
    std::vector<std::array<std::string, 5>> searches;
    std::vector<std::array<std::string, 5>> numbers;
    std::vector<std::string> listings;
};

// SQLite binds single values, not lists, so an IN needs one mark for each: 3 gives "?, ?, ?". Zero
// gives an empty string; the caller's batches hold at least one phrase.
std::string questionMarks(size_t count)
{
    std::string marks;
    for (size_t i = 0; i < count; ++i)
        marks += i == 0 ? "?" : ", ?";
    return marks;
}

// Reads the keywords first, because their markets and phrases are the keys for the searches and
// numbers that follow. Everything is copied into ReadRows, so the result outlives the statements.
ReadRows readPageRows(sqlite3 *db)
{
    ReadRows rows;
    const std::string appId = seed::seededAppId(0).toStdString();
    sqlite3_stmt *s = nullptr;
    // One transaction around all the reads gives them the same state of the file and spares SQLite
    // taking and dropping its read lock for each statement.
    bench::check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    bench::check(sqlite3_prepare_v2(db, "SELECT markets FROM d_b_app_items WHERE id = ?", -1, &s, nullptr), db);
    sqlite3_bind_text(s, 1, appId.c_str(), -1, SQLITE_TRANSIENT);
    bench::check(sqlite3_step(s), db);
    // Read for its cost only; the markets used below come from the keyword rows.
    benchmark::DoNotOptimize(columnText(s, 0));
    sqlite3_finalize(s);
    bench::check(sqlite3_prepare_v2(db,
                                    "SELECT uid, market_code, phrase, note, meaning, since FROM d_b_keyword_items "
                                    "WHERE app_id = ? ORDER BY since, phrase",
                                    -1, &s, nullptr),
                 db);
    sqlite3_bind_text(s, 1, appId.c_str(), -1, SQLITE_TRANSIENT);
    // Grouped by market because each statement below binds a single market beside its list of
    // phrases.
    std::map<std::string, std::vector<std::string>> phrasesOfMarket;
    while (sqlite3_step(s) == SQLITE_ROW) {
        rows.keywords.push_back({columnText(s, 0), columnText(s, 1), columnText(s, 2), columnText(s, 3),
                                 columnText(s, 4), columnText(s, 5)});
        phrasesOfMarket[rows.keywords.back()[1]].push_back(rows.keywords.back()[2]);
    }
    sqlite3_finalize(s);
    for (const auto &[market, phrases] : phrasesOfMarket)
        for (size_t start = 0; start < phrases.size(); start += 400) {
            // The last batch takes what is left: a market's 500 phrases go as 400 and then 100.
            // With two tables and 10 markets that makes 40 statements.
            const size_t count = std::min<size_t>(400, phrases.size() - start);
            for (const char *table : {"snapshot", "number"}) {
                // Compared as a std::string, since == on two char pointers would compare
                // addresses. The flag picks both the SQL and the vector the rows go to.
                const bool searches = std::string(table) == "snapshot";
                // Both statements select five columns and take the market first, then the phrases,
                // so the binding and reading code below serves either.
                const std::string sql = searches
                    ? "SELECT phrase, day, ranking, leaders, taken_at FROM d_b_snapshot_items WHERE market_code = ? "
                      "AND recency IN (1, 2) AND phrase IN (" +
                        questionMarks(count) + ")"
                    : "SELECT source, phrase, day, volume, difficulty FROM d_b_phrase_number_items WHERE "
                      "market_code = ? AND phrase IN (" +
                        questionMarks(count) + ")";
                bench::check(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), db);
                sqlite3_bind_text(s, 1, market.c_str(), -1, SQLITE_TRANSIENT);
                // Parameter 1 is the market, so phrase i goes to i + 2, and a full batch ends at
                // 401.
                for (size_t i = 0; i < count; ++i)
                    sqlite3_bind_text(s, int(i + 2), phrases[start + i].c_str(), -1, SQLITE_TRANSIENT);
                while (sqlite3_step(s) == SQLITE_ROW) {
                    std::array<std::string, 5> row{columnText(s, 0), columnText(s, 1), columnText(s, 2),
                                                   columnText(s, 3), columnText(s, 4)};
                    (searches ? rows.searches : rows.numbers).push_back(std::move(row));
                }
                sqlite3_finalize(s);
            }
        }
    bench::check(sqlite3_prepare_v2(db,
                                    "SELECT name, subtitle, keywords, description FROM d_b_listing_items WHERE "
                                    "app_id = ?",
                                    -1, &s, nullptr),
                 db);
    sqlite3_bind_text(s, 1, appId.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(s) == SQLITE_ROW)
        rows.listings.push_back(columnText(s, 0) + columnText(s, 1) + columnText(s, 2) + columnText(s, 3));
    sqlite3_finalize(s);
    // Without this the next round's BEGIN would fail, as SQLite doesn't nest transactions.
    bench::check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    return rows;
}

// The connection is opened once, outside the timing, so its page cache stays warm between rounds,
// while the statements are prepared again in each. It reads all 5,000 keywords, not just the 500
// of the page.
void BM_ReferencePageReads(benchmark::State &state)
{
    sqlite3 *db = openBare(listSide().path);
    for (auto _ : state) {
        const ReadRows rows = readPageRows(db);
        if (rows.keywords.size() != 5000) {
            std::fprintf(stderr, "the reference read %zu keywords\n", rows.keywords.size());
            std::abort();
        }
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_ReferencePageReads)->Unit(benchmark::kMillisecond);

// ---- (d) ----

struct PlacesSide
{
    std::unique_ptr<LocalDatabase> database;
    std::vector<TrackedKeyword> keywords;
    QString firstDay;
    QString storeId;
};

// Reaches through listSide for the home, so the file of (c) is always written first, whichever is
// called first.
PlacesSide &placesSide()
{
    static PlacesSide *side = [] {
        auto *made = new PlacesSide;
        const seed::HeavyUserSizes sizes = placesSizes();
        // In the home of (c): one home for the whole run.
        const QString path = listSide().home.filePath(QStringLiteral("places.sqlite"));
        std::printf("Writing the heavy user's file of (d) (%lld searches)...\n", seed::seededSnapshotCount(sizes));
        std::fflush(stdout);
        seed::writeHeavyUser(path, sizes);
        made->database = std::make_unique<LocalDatabase>(path);
        KeywordsStore keywords(*made->database);
        // Loaded once here, so neither side of (d) has the reading of the keywords in its time.
        made->keywords = test::awaitTask(keywords.loadAppKeywords(seed::seededAppId(0)));
        // The last day counts as part of the span, hence the minus one: 3 days ending on the 10th
        // begin on the 8th. As ISO text, days sort in date order.
        made->firstDay = sizes.lastDay.addDays(-(placesHistoryDays - 1)).toString(Qt::ISODate);
        made->storeId = seed::seededStoreId(0);
        return made;
    }();
    return *side;
}

// Times the app's whole path, from the keywords to the finished history. The check on the number
// of days keeps a quick but incomplete answer from passing as a fast one.
void BM_OursPlaces(benchmark::State &state)
{
    PlacesSide &side = placesSide();
    for (auto _ : state) {
        const AppPlaces places =
            test::awaitTask(readAppPlaces(*side.database, side.firstDay, side.keywords, side.storeId));
        if (places.days.size() != size_t(placesHistoryDays)) {
            std::fprintf(stderr, "places on %lld days\n", qint64(places.days.size()));
            std::abort();
        }
        benchmark::DoNotOptimize(places);
    }
}
BENCHMARK(BM_OursPlaces)->Unit(benchmark::kMillisecond);

// Groups the phrases by market before the clock starts, then runs the app's own SQL text in
// batches. 6,667 phrases make 16 batches of 400 and one of 267, so 17 statements a market and 85 a
// round.
void BM_ReferencePlaces(benchmark::State &state)
{
    PlacesSide &side = placesSide();
    std::map<std::string, std::vector<std::string>> phrasesOfMarket;
    for (const TrackedKeyword &keyword : side.keywords)
        phrasesOfMarket[keyword.marketCode.toStdString()].push_back(keyword.phrase.toStdString());
    // The quotes are part of the bound value: with them, 123 is not found inside "91234".
    const std::string quoted = "\"" + side.storeId.toStdString() + "\"";
    const std::string firstDay = side.firstDay.toStdString();
    sqlite3 *db = openBare(side.database->filePath());
    for (auto _ : state) {
        size_t read = 0;
        bench::check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
        for (const auto &[market, phrases] : phrasesOfMarket)
            for (size_t start = 0; start < phrases.size(); start += 400) {
                const size_t count = std::min<size_t>(400, phrases.size() - start);
                // The binds below rely on its parameter order: quoted id, market, first day, then
                // the phrases.
                const QByteArray sql = placesStatement(qsizetype(count)).toUtf8();
                sqlite3_stmt *s = nullptr;
                bench::check(sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr), db);
                sqlite3_bind_text(s, 1, quoted.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(s, 2, market.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(s, 3, firstDay.c_str(), -1, SQLITE_TRANSIENT);
                // Three parameters come before the phrases, so they start at 4 and a full batch
                // ends at 403.
                for (size_t i = 0; i < count; ++i)
                    sqlite3_bind_text(s, int(i + 4), phrases[start + i].c_str(), -1, SQLITE_TRANSIENT);
                while (sqlite3_step(s) == SQLITE_ROW) {
                    // Columns are fetched but not copied, so unlike readPageRows this side makes
                    // no strings of its own.
                    benchmark::DoNotOptimize(sqlite3_column_text(s, 0));
                    benchmark::DoNotOptimize(sqlite3_column_text(s, 1));
                    benchmark::DoNotOptimize(sqlite3_column_int64(s, 2));
                    benchmark::DoNotOptimize(sqlite3_column_int64(s, 3));
                    ++read;
                }
                sqlite3_finalize(s);
            }
        bench::check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
        // Each seeded search must come back as one row. This holds only while the seeded days all
        // fall on or after firstDay, so a longer span in placesSizes can break it.
        if (read != size_t(seed::seededSnapshotCount(placesSizes()))) {
            std::fprintf(stderr, "the reference read %zu rows\n", read);
            std::abort();
        }
    }
    sqlite3_close(db);
}
BENCHMARK(BM_ReferencePlaces)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Made before the sides, as the timers and awaited tasks need a Qt application and its event
    // loop.
    QCoreApplication app(argc, argv);
    // Both files are written before anything is timed.
    listSide();
    placesSide();
    // Taken after both files are written, so it includes the peak of the seeding. If ours needs
    // less than that, the two printed figures come out the same.
    const long before = peakResidentKilobytes();
    // The names in each pair must match the registered benchmark functions letter for letter.
    const int code =
        quorvel::bench::runPairs(argc, argv,
                                 {{"(c) keywords_list, a full page of 500 of 5,000 rows", "BM_OursFullPage",
                                   "BM_ReferencePageReads", quorvel::bench::Ratio::Time},
                                  {"(d) places history over 1,000,050 searches", "BM_OursPlaces", "BM_ReferencePlaces",
                                   quorvel::bench::Ratio::Time}});
    // The kernel counts in units of 1,024 bytes, so 204,800 prints as 200.0 MB. The second figure
    // was read inside BM_OursFullPage, not here at the end.
    std::printf("\n(c) peak memory of the process: %.1f MB before the runs, %.1f MB after ours\n", before / 1024.0,
                peakKilobytes / 1024.0);
    std::printf("(c) worst lateness of a 1 ms timer on the main thread while ours ran: %.2f ms\n", worstLatenessMs);
    return code;
}
