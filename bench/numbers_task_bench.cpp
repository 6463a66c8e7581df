// A numbers task over 7,500 (phrase, market) pairs (1,500 phrases in 5 markets, 100
// phrases and one market a request: 75 requests) to the Python numbers module, which
// answers at once, through the task queue, the module call, the scaling and one
// database write per batch; beside a reference loop that starts the same program with
// the same requests and writes the same rows with plain sqlite3, one transaction a batch.
// Meanwhile a 1 ms timer on the event loop records how late it fires at worst
// ("late ms" counter). Goal: within 1.5x, never later than 33 ms.
// The tallies of the sources' numbers (phrases and newest day per source) over a year
// of weekly numbers from three modules (1,500 phrases in 5 markets: 1.17 million rows),
// beside the same GROUP BY through plain sqlite3. Goal: within 1.2x.

#include "app/core/db/keyword_stores.h"
#include "app/core/db/sqlite_session.h"
#include "app/core/tasks/task_queue.h"
#include "app/keywords/numbers/number_tallies.h"
#include "app/keywords/numbers/numbers_task_queue.h"
#include "app/sources/calls/module_request.h"
#include "app/sources/runtime/module_manager.h"
#include "bench/bench_reporter.h"
#include "bench/raw_sqlite.h"
#include "platform/desktop/launch/program_search.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

using namespace quorvel;
using json = nlohmann::ordered_json;

namespace {

constexpr int phraseCount = 1500;
// Must equal "perRequest" in the manifest written below, or the task and the reference would send
// different numbers of requests: 1500 / 100 = 15 for each market, 75 for the five.
constexpr int perRequest = 100;
const QStringList markets{"us", "gb", "de", "fr", "jp"};

QString fixture(const char *relative)
{
    return QStringLiteral(QUORVEL_SOURCE_DIR "/tests/fixtures/sources/modules/") + QLatin1String(relative);
}

// Pads the number to four digits, so 7 gives "phrase number 0007". All phrases are equally long,
// and their text order is their number order.
QStringList phrases()
{
    QStringList list;
    for (int i = 0; i < phraseCount; ++i)
        list << QStringLiteral("phrase number %1").arg(i, 4, 10, QLatin1Char('0'));
    return list;
}

// The module's folder with a manifest of 100 phrases and one market a request.
void writeModule(const QString &folder)
{
    // The folder must already exist, as neither the copy nor the open below creates it.
    // QFile::copy also does not overwrite, so each caller passes a fresh folder.
    QFile::copy(fixture("python-numbers/numbers_module.py"), folder + QStringLiteral("/numbers_module.py"));
    // The ranges of volume and difficulty belong with the divisors in the reference loop: 100000 /
    // 1000 and 1000 / 10 both give 100. Change one side and the other has to follow.
    json manifest = json::parse(R"({
      "format": "quorvel-module", "version": 1,
      "module": {"id": "bench-numbers", "name": "Bench numbers", "version": "1.0", "description": "Bench."},
      "run": {"command": ["python3", "numbers_module.py"]},
      "numbers": {"stores": ["appStore"], "volume": {"from": 0, "to": 100000}, "difficulty": {"from": 0, "to": 1000},
                  "perRequest": 100, "marketsPerRequest": 1},
      "limit": {"every": 0.000001}
    })");
    // The file is closed, and so flushed, when it leaves scope, so the manifest is complete on
    // disk once the function returns.
    QFile file(folder + QStringLiteral("/quorvel-module.json"));
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray::fromStdString(manifest.dump()));
}

// The worst lateness of a 1 ms timer while it runs.
class LateTimer
{
public:
    // The first firing is measured from the start of the clock, so work that blocks the thread
    // right after construction counts as lateness too. The timer fires only while an event loop
    // runs on this thread.
    LateTimer()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            // Lateness is the gap since the last firing less the 1 ms interval. Firings at 5 ms
            // and 9.5 ms give 4.5 - 1 = 3.5 ms. An early firing gives a negative value, which max
            // drops.
            m_worst = std::max(m_worst, now - m_last - 1'000'000);
            m_last = now;
        });
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    // Covers the gaps that ended in a firing; a delay still running when this is read is not in it
    // yet.
    double worstMs() const { return double(m_worst) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_worst = 0;
};

void BM_NumbersTask(benchmark::State &state)
{
    // Declared first and so destroyed last: the folder is removed only after the database and the
    // modules that use it are gone.
    QTemporaryDir home;
    // Set before the database, the stores and the manager are made, so code that reads the
    // variable from there on finds the temporary folder.
    qputenv("QUORVEL_HOME", home.path().toUtf8());
    QDir().mkpath(home.filePath("module"));
    writeModule(home.filePath("module"));
    LocalDatabase database(home.filePath("db.sqlite"));
    KeywordsStore keywords(database);
    NumbersStore numbers(database);
    ModuleManager modules([](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
                          launch::searchFolders(qEnvironmentVariable("PATH")));
    QCoro::waitFor(modules.applySettings({{"bench-numbers", home.filePath("module"), {}, std::nullopt}}, {}));
    TrackedApp app;
    app.id = "bench-app";
    app.name = "Bench";
    app.markets = markets;
    std::vector<TrackedKeyword> list;
    for (const QString &market : markets)
        for (const QString &phrase : phrases()) {
            TrackedKeyword keyword;
            // The market is part of the uid because each phrase occurs once in each of the five
            // markets; the phrase alone would give five rows the same uid.
            keyword.uid = phrase + '@' + market;
            keyword.appId = app.id;
            keyword.marketCode = market;
            keyword.phrase = phrase;
            list.push_back(keyword);
        }
    // The 7,500 rows are stored before the loop, so the time covers the task and not the making of
    // its keywords.
    QCoro::waitFor(keywords.addKeywordRows(list));
    TaskQueue queue;
    // The services hold plain pointers to the manager and the stores. Those are declared earlier
    // and so outlive the task queue that is given them.
    NumbersTaskServices services;
    services.modules = &modules;
    services.keywords = &keywords;
    services.numbers = &numbers;
    NumbersTaskQueue tasks(queue, services);
    NumbersTaskRequest anew;
    anew.numbersAnew = true;
    double worstLate = 0;
    for (auto _ : state) {
        // Started before the task is queued, so a block caused by the queueing itself shows up in
        // the worst lateness.
        LateTimer late;
        QEventLoop loop;
        const TaskRecord task = tasks.queueNumbersTask(app, "bench-numbers", anew);
        std::optional<TaskRecord> ended;
        // Connected after queueing because the handler needs the task's id: the end of another
        // task must not stop the wait. It writes to locals of this iteration, so it is
        // disconnected before they go out of scope.
        const auto connection = QObject::connect(&queue, &TaskQueue::taskEnded, [&](const TaskRecord &record) {
            if (record.id == task.id) {
                ended = record;
                loop.quit();
            }
        });
        loop.exec();
        QObject::disconnect(connection);
        // The count must reach 1500 * 5 = 7500. A task that stopped early would look fast, so it
        // is reported as an error.
        if (!ended || ended->count != phraseCount * int(markets.size()))
            state.SkipWithError("the task did not store every pair");
        worstLate = std::max(worstLate, late.worstMs());
    }
    state.counters["late ms"] = worstLate;
    // The tasks are stopped first, as they use the modules that are disposed of next.
    queue.stopAllTasks();
    QCoro::waitFor(modules.disposeModules());
}
BENCHMARK(BM_NumbersTask)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReferenceRequestsAndSqlite(benchmark::State &state)
{
    QTemporaryDir home;
    QDir().mkpath(home.filePath("module"));
    writeModule(home.filePath("module"));
    sqlite3 *db = nullptr;
    bench::check(sqlite3_open(home.filePath("db.sqlite").toUtf8().constData(), &db), db);
    // The primary key is one number per source, market, phrase and day. With INSERT OR REPLACE
    // below, a second pass over the same pairs overwrites the rows and does not fail on the key.
    bench::check(sqlite3_exec(db,
                              "CREATE TABLE numbers (source TEXT, market_code TEXT, phrase TEXT, day TEXT, volume "
                              "INTEGER, difficulty INTEGER, raw_volume REAL, raw_difficulty REAL, raw TEXT, read_at "
                              "INTEGER, PRIMARY KEY (source, market_code, phrase, day))",
                              nullptr, nullptr, nullptr),
                 db);
    sqlite3_stmt *insert = nullptr;
    // Prepared once and reused for all rows, so parsing the SQL is not part of the timed loop.
    bench::check(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO numbers VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", -1,
                                    &insert, nullptr),
                 db);
    const QStringList all = phrases();
    for (auto _ : state) {
        for (const QString &market : markets)
            for (qsizetype from = 0; from < all.size(); from += perRequest) {
                const QStringList batch = all.mid(from, perRequest);
                json list = json::array();
                for (const QString &phrase : batch)
                    list.push_back(phrase.toStdString());
                const QByteArray request =
                    QByteArray::fromStdString(buildModuleRequest(EModuleCall::numbers, market, json{{"phrases", list}},
                                                                 json{{"settings", json::object()}})
                                                  .dump());
                QProcess process;
                process.setWorkingDirectory(home.filePath("module"));
                process.start("python3", {"numbers_module.py"});
                process.write(request);
                process.closeWriteChannel();
                process.waitForFinished(10000);
                const json answer = json::parse(process.readAllStandardOutput().toStdString());
                const json &got = answer["numbers"];
                // The transaction opens only after the answer has been parsed, and it spans the
                // batch, so SQLite commits once for 100 rows and not once for each.
                bench::check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
                for (const QString &phrase : batch) {
                    // The lookup is on a const json, which cannot add a missing key, so the module
                    // has to answer every phrase of the batch.
                    const json &numbers = got[phrase.toStdString()];
                    bench::bindText(insert, 1, "bench-numbers");
                    bench::bindText(insert, 2, market);
                    bench::bindText(insert, 3, phrase);
                    bench::bindText(insert, 4, "2026-03-10");
                    const double volume = numbers["volume"].get<double>();
                    const double difficulty = numbers["difficulty"].get<double>();
                    // Brings the module's own ranges to 0 to 100 and rounds halves up: a volume of
                    // 45500 gives 45.5 and is stored as 46, and 120000 gives 120 and is cut to
                    // 100. The unscaled values go into columns 7 and 8.
                    sqlite3_bind_int64(insert, 5, std::llround(std::clamp(volume / 1000.0, 0.0, 100.0)));
                    sqlite3_bind_int64(insert, 6, std::llround(std::clamp(difficulty / 10.0, 0.0, 100.0)));
                    sqlite3_bind_double(insert, 7, volume);
                    sqlite3_bind_double(insert, 8, difficulty);
                    bench::bindText(insert, 9, QString::fromStdString(numbers["raw"].get<std::string>()));
                    sqlite3_bind_int64(insert, 10, 1);
                    bench::check(sqlite3_step(insert), db);
                    // A statement that has been stepped must be reset before new values can be
                    // bound to it for the next row.
                    sqlite3_reset(insert);
                }
                bench::check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
            }
    }
    // The statement goes first, because sqlite3_close refuses to close a connection that still has
    // one.
    sqlite3_finalize(insert);
    sqlite3_close(db);
}
BENCHMARK(BM_ReferenceRequestsAndSqlite)->Unit(benchmark::kMillisecond)->Iterations(1);

// A database of a year of weekly numbers from three modules, made once.
QString talliesDatabase()
{
    // Static, so the folder lasts until the program ends. The first caller fills the file, and
    // later callers find it and get the path at once, so both tallies benchmarks read the same
    // rows.
    static QTemporaryDir folder;
    const QString path = folder.filePath("tallies.sqlite");
    if (QFileInfo::exists(path))
        return path;
    {
        LocalDatabase schema(path); // makes the app's tables
        // The empty job is waited for, and the block then closes this connection, so the tables
        // are there and no longer in use when the file is opened directly below.
        schema.run([](SqliteSession &) { return 0; }).waitForFinished();
    }
    sqlite3 *db = nullptr;
    bench::check(sqlite3_open(path.toUtf8().constData(), &db), db);
    sqlite3_stmt *insert = nullptr;
    // No columns are named, so the values follow the table's own order: source, market, phrase and
    // day come first, then six fixed values. A change in the table's columns needs a change here.
    bench::check(sqlite3_prepare_v2(db,
                                    "INSERT INTO d_b_phrase_number_items VALUES (?, ?, ?, ?, 50, 20, NULL, NULL, "
                                    "NULL, 1)",
                                    -1, &insert, nullptr),
                 db);
    // One transaction holds all 3 * 52 * 5 * 1500 = 1,170,000 rows; without it, each insert would
    // be a commit of its own.
    bench::check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    const QStringList all = phrases();
    const QDate first(2025, 3, 10);
    for (const QString source : {"mint", "sage", "tide"})
        for (int week = 0; week < 52; ++week) {
            // Days run from 2025-03-10 to 2026-03-02, 51 weeks later. ISO dates sort as text in
            // date order, which lets MAX(day) find the newest.
            const QString day = first.addDays(7 * week).toString(Qt::ISODate);
            for (const QString &market : markets)
                for (const QString &phrase : all) {
                    bench::bindText(insert, 1, source);
                    bench::bindText(insert, 2, market);
                    bench::bindText(insert, 3, phrase);
                    bench::bindText(insert, 4, day);
                    bench::check(sqlite3_step(insert), db);
                    sqlite3_reset(insert);
                }
        }
    bench::check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return path;
}

void BM_SourceTallies(benchmark::State &state)
{
    // Seeding happens in this call or an earlier one, in either case before the loop, so it is not
    // timed.
    LocalDatabase database(talliesDatabase());
    for (auto _ : state) {
        const std::vector<SourceTally> tallies = QCoro::waitFor(readNumberTallies(database));
        // Each source has 390,000 rows but only 1500 different phrases, so a tally that counted
        // rows, or a phrase once per market, would fail here.
        if (tallies.size() != 3 || tallies.front().phrases != phraseCount)
            state.SkipWithError("the tallies are not those seeded");
        benchmark::DoNotOptimize(tallies);
    }
}
BENCHMARK(BM_SourceTallies)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReferenceGroupBy(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    bench::check(sqlite3_open(talliesDatabase().toUtf8().constData(), &db), db);
    sqlite3_stmt *select = nullptr;
    bench::check(sqlite3_prepare_v2(db,
                                    "SELECT source, COUNT(DISTINCT phrase), MAX(day) FROM d_b_phrase_number_items "
                                    "GROUP BY source ORDER BY source",
                                    -1, &select, nullptr),
                 db);
    for (auto _ : state) {
        std::vector<std::tuple<std::string, qint64, std::string>> rows;
        // The text pointers are valid only until the next step, so each row is copied into
        // strings. An error ends the loop just as the last row does, which is why the number of
        // rows is checked afterwards.
        while (sqlite3_step(select) == SQLITE_ROW)
            rows.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(select, 0)),
                              sqlite3_column_int64(select, 1),
                              reinterpret_cast<const char *>(sqlite3_column_text(select, 2)));
        // Puts the statement back to its start, so the next iteration runs the whole query again.
        sqlite3_reset(select);
        if (rows.size() != 3)
            state.SkipWithError("the reference read no tallies");
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
}
BENCHMARK(BM_ReferenceGroupBy)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // Must exist before the benchmarks run, since the timers, event loops and processes above
    // depend on it.
    QCoreApplication app(argc, argv);
    using quorvel::bench::Ratio;
    // The benchmark names are matched as strings, so they have to stay equal to the functions
    // registered above.
    return quorvel::bench::runPairs(
        argc, argv,
        {
            {"numbers task, 7,500 pairs", "BM_NumbersTask", "BM_ReferenceRequestsAndSqlite", Ratio::Time},
            {"tallies, 1.17 M rows", "BM_SourceTallies", "BM_ReferenceGroupBy", Ratio::Time},
        });
}
