// Scans on a real SQLite file with 90 earlier days:
// (a) 7,500 pairs (1,500 phrases in 5 markets) from an in-process source that answers at
//     once with 100-result rankings, through the engine, beside the same rows and recency
//     upkeep written by hand on the sqlite3 C API; with the longest lateness of a 1 ms timer
//     while the engine runs;
// (b) 200 pairs through the module manager against the python3 phrase module (a process
//     per pair), beside bare starts of the same program with the same request;
// (c) the newest snapshots of 2,000 phrases in 10 markets read and decoded on the worker,
//     with 90 earlier days beside 10.
#include "app/core/util/clock.h"
#include "app/keywords/scans/scan_engine.h"
#include "app/keywords/scans/scan_routing.h"
#include "app/keywords/scans/snapshot_worker.h"
#include "app/sources/runtime/module_manager.h"
#include "platform/desktop/launch/program_search.h"

#include "bench/bench_reporter.h"
#include "bench/raw_sqlite.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>
#include <sqlite3.h>

#include <cstdio>
#include <ctime>

using namespace quorvel;

namespace {

constexpr int scanPhrases = 1500;
// The history covers day indexes 0 to 89, so 90 is also the index of the first new day that both
// scan benchmarks write.
constexpr int earlierDays = 90;
const QStringList scanMarkets{"us", "gb", "de", "fr", "jp"};
const QStringList readMarkets{"us", "gb", "de", "fr", "jp", "it", "es", "ca", "au", "br"};
constexpr int readPhrases = 2000;
// Shared by the history rows, the engine's source and the hand-written side. Recency is shifted
// per source, so a different id on new rows would leave the history's newest row marked 1.
const char *const sourceId = "bench";

// These texts are stored in the history files, which are reused by name. After a change here,
// delete the built files, or the tracked phrases no longer match the stored ones.
QString phraseOf(int p)
{
    return QStringLiteral("phrase %1 finder").arg(p);
}

// Index 0 is 2024-01-01 and index 90 is 2024-03-31, as 2024 has a February of 29 days.
QString dayOf(int d)
{
    return QDate(2024, 1, 1).addDays(d).toString(Qt::ISODate);
}

// The same seed gives the same 100 ids. They are distinct, since i * 17 reaches only 1683, far
// below the modulus, and they have six digits: seed 2 starts with 100062, 100079, 100096.
QStringList rankingOf(int seed)
{
    QStringList ids;
    for (int i = 0; i < 100; ++i)
        ids << QString::number(100000 + (seed * 31 + i * 17) % 900000);
    return ids;
}

AppCard cardOf(const QString &id)
{
    AppCard card;
    card.id = id;
    card.name = QStringLiteral("App ") + id;
    card.subtitle = QStringLiteral("Does things well");
    card.developer = QStringLiteral("Maker");
    card.iconUrl = QStringLiteral("https://icons.example/") + id + QStringLiteral(".png");
    card.ratings = 1234;
    card.stars = 4.5;
    return card;
}

// The leaders are the cards of the first ten ids in the ranking. The time is 09:00 UTC, an hour
// before the 10:00 that the engine benchmarks set on their clock.
SearchSnapshot snapshotOf(const QString &phrase, const QString &market, const QString &day, int seed)
{
    SearchSnapshot snapshot;
    snapshot.phrase = phrase;
    snapshot.marketCode = market;
    snapshot.day = day;
    snapshot.source = QString::fromLatin1(sourceId);
    snapshot.ranking = rankingOf(seed);
    for (int i = 0; i < 10; ++i)
        snapshot.leaders.push_back(cardOf(snapshot.ranking[i]));
    snapshot.takenAt = QDateTime(QDate::fromString(day, Qt::ISODate), QTime(9, 0), Qt::UTC);
    return snapshot;
}

using quorvel::bench::bindText;
using quorvel::bench::check;

// The folder of the program itself, so the built history files are found again by the next run.
QString benchFolder()
{
    return QCoreApplication::applicationDirPath();
}

// Builds a file of `days` earlier days of the phrases in the markets, once; later runs reuse
// it. Rows older than the two newest keep an empty ranking and leaders: they are never read,
// and the file stays small.
QString buildHistory(const QString &name, int phrases, const QStringList &markets, int days)
{
    const QString path = QDir(benchFolder()).filePath(name);
    // Only the name is checked. A file built with other counts, days or contents is reused as it
    // is until someone deletes it.
    if (QFileInfo::exists(path))
        return path;
    // The file is built under a temporary name and renamed at the end, so an interrupted build is
    // not mistaken for a finished one.
    const QString temp = path + QStringLiteral(".part");
    QFile::remove(temp);
    {
        // Opening through the app's own database class creates the tables. It is closed again
        // before the raw connection starts to write.
        LocalDatabase db(temp);
        db.ensureDatabaseOpen().waitForFinished();
        db.closeDatabase().waitForFinished();
    }
    sqlite3 *db = nullptr;
    sqlite3_open(temp.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO d_b_snapshot_items VALUES (?, ?, ?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
    for (int d = 0; d < days; ++d) {
        // With 90 days, index 89 gets recency 1, index 88 gets 2 and the rest get 0, the state the
        // scan benchmarks continue from.
        const int recency = d == days - 1 ? 1 : d == days - 2 ? 2 : 0;
        for (const QString &market : markets) {
            for (int p = 0; p < phrases; ++p) {
                // The day is part of the seed, so a phrase's ranking differs from one day to the
                // next.
                DBSnapshotItem row = snapshotToRow(snapshotOf(phraseOf(p), market, dayOf(d), p + d));
                if (recency == 0)
                    row.ranking = row.leaders = QStringLiteral("[]");
                bindText(insert, 1, row.phrase);
                bindText(insert, 2, row.marketCode);
                bindText(insert, 3, row.day);
                bindText(insert, 4, row.source);
                bindText(insert, 5, row.ranking);
                bindText(insert, 6, row.leaders);
                sqlite3_bind_int64(insert, 7, row.takenAt.toSecsSinceEpoch());
                sqlite3_bind_int(insert, 8, recency);
                check(sqlite3_step(insert), db);
                sqlite3_reset(insert);
            }
        }
    }
    sqlite3_finalize(insert);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
    QFile::rename(temp, path);
    return path;
}

// The scans write to their file, so each works on a copy and the shared history keeps its 90 days.
// The old copy goes first because QFile::copy does not overwrite, and its -wal and -shm files go
// too, so SQLite does not apply them to the new copy.
QString workingCopy(const QString &source, const QString &name)
{
    const QString path = QDir(benchFolder()).filePath(name);
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QString::fromLatin1(suffix));
    QFile::copy(source, path);
    return path;
}

// Leaves nothing at the path, so the database opened there starts empty and holds no snapshots
// from an earlier run.
QString freshFile(const QString &name)
{
    const QString path = QDir(benchFolder()).filePath(name);
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QString::fromLatin1(suffix));
    return path;
}

// Waits in a nested event loop, so timers and queued signals are still delivered until the task
// has finished.
template <typename T>
T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// ---- (a) ours: the engine over an in-process source ----

// Answers every search at once: 100 ids, the first ten with their cards.
class InstantInstance : public ModuleInstance
{
public:
    QCoro::Task<nlohmann::ordered_json> call(EModuleCall, nlohmann::ordered_json request, StopSignalPtr) override
    {
        // Seeded by the phrase alone, with 1000 possible seeds, so a phrase gets the same ranking
        // in each market and some phrases share one.
        const QStringList ranking = rankingOf(int(qHash(QString::fromStdString(request.value("phrase", ""))) % 1000));
        nlohmann::ordered_json ids = nlohmann::ordered_json::array();
        nlohmann::ordered_json apps = nlohmann::ordered_json::object();
        for (int i = 0; i < ranking.size(); ++i) {
            ids.push_back(ranking[i].toStdString());
            if (i < 10)
                apps[ranking[i].toStdString()] = {{"name", "App " + ranking[i].toStdString()},
                                                  {"subtitle", "Does things well"},
                                                  {"developer", "Maker"},
                                                  {"stars", 4.5},
                                                  {"ratings", 1234}};
        }
        // Returns without awaiting anything, so no waiting for a source enters the measured time.
        co_return nlohmann::ordered_json{{"ranking", ids}, {"apps", apps}, {"subtitles", true}};
    }
};

// The real engine, queue and stores over one database file, with only the source replaced. The
// routing callbacks capture this, so the object must stay at its address.
struct EngineWorld
{
    explicit EngineWorld(const QString &path)
        : database(path)
        , apps(database)
        , keywords(database)
        , snapshots(database)
        , cards(database)
    {
        auto manifest = std::make_shared<ModuleManifest>();
        manifest->id = QString::fromLatin1(sourceId);
        manifest->name = QStringLiteral("Bench");
        manifest->operations = {DataKind::results};
        manifest->resultsCards = CardsMode::all;
        ModuleMode mode;
        mode.operations = {DataKind::results};
        manifest->modes = {mode};
        source = std::make_shared<ModuleSource>(
            QString::fromLatin1(sourceId), QStringLiteral("Bench"), manifest, mode, std::make_shared<InstantInstance>(),
            []() -> QCoro::Task<ModuleValues> { co_return ModuleValues{}; }, ModuleSettingsMap{});
        // The scan day then equals the UTC calendar day, and a clock at 10:00 UTC falls on the
        // date that dayOf gave.
        settings.dayStartUtcHour = 0;
        ScanRouting routing;
        routing.settings = [this] { return settings; };
        // Only search results have a source here. Other kinds of data get no route, so the scan
        // measures results alone.
        routing.resolve = [this](const QString &, DataKind kind) -> ResolvedSource {
            if (kind == DataKind::results)
                return source;
            return NoSourceRoute{kind, {}};
        };
        routing.routedSourceId = [](const QString &, DataKind kind) -> std::optional<QString> {
            return kind == DataKind::results ? std::optional<QString>(QString::fromLatin1(sourceId)) : std::nullopt;
        };
        routing.storeResultsSourceId = [](EStore) { return std::optional<QString>(QString::fromLatin1(sourceId)); };
        // The same ten as the cards in the source's answers and the leaders in the history rows.
        routing.leaderCount = [](const QString &) { return 10; };
        engine = std::make_unique<ScanEngine>(apps, keywords, snapshots, cards, queue, routing);

        app.id = QStringLiteral("bench-app");
        app.name = QStringLiteral("Bench app");
        app.markets = scanMarkets;
        app.since = QDateTime::fromSecsSinceEpoch(1, Qt::UTC);
        await(apps.addApp(app));
        std::vector<TrackedKeyword> rows;
        for (const QString &market : scanMarkets)
            for (int p = 0; p < scanPhrases; ++p) {
                TrackedKeyword keyword;
                // Market plus index, such as us0 or jp1499, is unique across the 7,500 rows.
                keyword.uid = market + QString::number(p);
                keyword.appId = app.id;
                keyword.marketCode = market;
                keyword.phrase = phraseOf(p);
                keyword.since = app.since;
                rows.push_back(keyword);
            }
        await(keywords.addKeywordRows(rows));
    }

    // The database is declared first because the stores are built on it, and the engine comes
    // after all it refers to. Members are destroyed in reverse, so the engine goes before the
    // queue, the stores and the database.
    LocalDatabase database;
    AppsRepository apps;
    KeywordsStore keywords;
    SnapshotsStore snapshots;
    AppCardsRepository cards;
    TaskQueue queue;
    AppSettings settings;
    std::shared_ptr<ModuleSource> source;
    std::unique_ptr<ScanEngine> engine;
    TrackedApp app;
};

// The first call installs the manual clock for the whole app, and later calls return the same one.
// The benchmarks move it forward a day at a time.
std::shared_ptr<ManualClock> &benchClock()
{
    static std::shared_ptr<ManualClock> clock = [] {
        auto made = std::make_shared<ManualClock>();
        setAppClock(made);
        return made;
    }();
    return clock;
}

// Set in main before the benchmarks run; each scan benchmark copies this file when it is first
// called.
QString historyPath;

// CPU time the calling thread has used, in milliseconds.
double mainThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void BM_ScanDayOurs(benchmark::State &state)
{
    // Static, so copying the file and adding 7,500 keywords happens once and before the timed
    // loop.
    static EngineWorld world(workingCopy(historyPath, QStringLiteral("scan_ours.sqlite")));
    // Keeps counting across calls, so each scan gets a day that has no stored snapshots yet.
    static int day = earlierDays;
    double longestStall = 0;
    double stallCpu = 0;
    double longestBusy = 0;
    int stallAtPair = 0;
    for (auto _ : state) {
        benchClock()->set(QDateTime(QDate::fromString(dayOf(day++), Qt::ISODate), QTime(10, 0), Qt::UTC));
        QEventLoop loop;
        std::optional<TaskRecord> ended;
        const TaskRecord queued = world.engine->scanApp(world.app);
        // The queue reports each task that ends, so the handler waits for the id of the scan just
        // queued.
        const auto connection = QObject::connect(&world.queue, &TaskQueue::taskEnded, [&](const TaskRecord &task) {
            if (task.id == queued.id) {
                ended = task;
                loop.quit();
            }
        });
        int stored = 0;
        const auto counting = QObject::connect(&world.snapshots, &SnapshotsStore::snapshotStored, [&] { ++stored; });
        QTimer tick;
        // The default coarse timer may shift its ticks, which would be counted as lateness here.
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QElapsedTimer since;
        since.start();
        double cpuAtTick = mainThreadCpuMs();
        QObject::connect(&tick, &QTimer::timeout, [&] {
            // Time since the last tick minus the interval of 1 ms: a gap of 6 ms counts as 5 ms
            // late.
            const double late = double(since.nsecsElapsed()) / 1e6 - 1.0;
            const double cpu = mainThreadCpuMs();
            if (late > longestStall) {
                longestStall = late;
                // The main thread's own work in that gap: near the lateness when our code
                // held the thread, near zero when the machine ran something else.
                stallCpu = cpu - cpuAtTick;
                stallAtPair = stored;
            }
            // Tracked apart from the lateness, so it can come from a different gap than
            // stall_cpu_ms.
            longestBusy = std::max(longestBusy, cpu - cpuAtTick);
            cpuAtTick = cpu;
            since.restart();
        });
        tick.start();
        // If the scan had already ended, its quit would be spent and the loop would have nothing
        // left to end it.
        if (!ended)
            loop.exec();
        // Both handlers refer to locals of this iteration while the queue and store live on, so
        // they are disconnected before the next round.
        QObject::disconnect(connection);
        QObject::disconnect(counting);
        // All 7,500 pairs must be stored; a run that skipped some would look faster than it is.
        if (!ended || ended->count != scanPhrases * scanMarkets.size()) {
            state.SkipWithError("the scan did not store every pair");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * scanPhrases * scanMarkets.size());
    state.counters["stall_ms"] = longestStall;
    state.counters["stall_cpu_ms"] = stallCpu;
    state.counters["stall_at_pair"] = stallAtPair;
    state.counters["busy_ms"] = longestBusy;
}

// ---- (a) reference: the same rows and recency upkeep on the C API ----

struct RawWriter
{
    explicit RawWriter(const QString &path)
    {
        // The app's own journal and sync settings (SQLite's defaults), so both commit alike.
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_prepare_v2(db,
                           "SELECT source, recency FROM d_b_snapshot_items WHERE phrase = ? AND market_code = ? AND "
                           "day = ?",
                           -1, &sameDay, nullptr);
        sqlite3_prepare_v2(db,
                           "SELECT day, ranking FROM d_b_snapshot_items WHERE phrase = ? AND market_code = ? AND day "
                           "< ? ORDER BY day DESC, taken_at DESC LIMIT 1",
                           -1, &earlier, nullptr);
        // Run before the insert, this moves 1 to 2 and 2 to 0: for day 90, day 89 becomes 2 and
        // day 88 becomes 0. The plus before source keeps SQLite from using an index for that
        // condition.
        sqlite3_prepare_v2(db,
                           "UPDATE d_b_snapshot_items SET recency = CASE recency WHEN 2 THEN 0 ELSE 2 END WHERE "
                           "phrase = ? AND market_code = ? AND +source = ? AND recency IN (1, 2)",
                           -1, &shift, nullptr);
        // Recency is the literal 1, since the row written is the newest, so only seven values are
        // bound.
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO d_b_snapshot_items VALUES (?, ?, ?, ?, ?, ?, ?, 1)", -1, &insert,
                           nullptr);
    }
    ~RawWriter()
    {
        // Statements have to be finalized first, because sqlite3_close refuses a connection that
        // still has any.
        for (sqlite3_stmt *s : {sameDay, earlier, shift, insert})
            sqlite3_finalize(s);
        sqlite3_close(db);
    }

    // Each pair is its own transaction, so the cost of a commit is paid 7,500 times a day. BEGIN
    // IMMEDIATE takes the write lock at the start, before the reads.
    void write(const DBSnapshotItem &row)
    {
        check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
        // Both queries take the same three values and return two columns, so one loop serves them.
        // The results are read but not used, and DoNotOptimize keeps the reads from being dropped.
        for (sqlite3_stmt *s : {sameDay, earlier}) {
            bindText(s, 1, row.phrase);
            bindText(s, 2, row.marketCode);
            bindText(s, 3, row.day);
            while (sqlite3_step(s) == SQLITE_ROW)
                benchmark::DoNotOptimize(sqlite3_column_text(s, 1));
            sqlite3_reset(s);
        }
        bindText(shift, 1, row.phrase);
        bindText(shift, 2, row.marketCode);
        bindText(shift, 3, row.source);
        // Must precede the insert; otherwise the new row would itself match recency 1 and be moved
        // to 2.
        check(sqlite3_step(shift), db);
        sqlite3_reset(shift);
        bindText(insert, 1, row.phrase);
        bindText(insert, 2, row.marketCode);
        bindText(insert, 3, row.day);
        bindText(insert, 4, row.source);
        bindText(insert, 5, row.ranking);
        bindText(insert, 6, row.leaders);
        sqlite3_bind_int64(insert, 7, row.takenAt.toSecsSinceEpoch());
        check(sqlite3_step(insert), db);
        sqlite3_reset(insert);
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    }

    sqlite3 *db = nullptr;
    sqlite3_stmt *sameDay = nullptr;
    sqlite3_stmt *earlier = nullptr;
    sqlite3_stmt *shift = nullptr;
    sqlite3_stmt *insert = nullptr;
};

// Making the snapshot and turning it into a row is inside the timed loop, so the figure covers
// more than the SQLite calls.
void BM_ScanDayRawSqlite(benchmark::State &state)
{
    static RawWriter writer(workingCopy(historyPath, QStringLiteral("scan_raw.sqlite")));
    static int day = earlierDays;
    for (auto _ : state) {
        const QString today = dayOf(day++);
        for (const QString &market : scanMarkets)
            for (int p = 0; p < scanPhrases; ++p)
                writer.write(snapshotToRow(snapshotOf(phraseOf(p), market, today, p)));
    }
    state.SetItemsProcessed(state.iterations() * scanPhrases * scanMarkets.size());
}

// ---- (b) ours: 200 pairs through the module manager, a python3 process each ----

constexpr int commandPhrases = 40;
const QStringList commandMarkets{"us", "gb", "de", "fr", "jp"};
const char *const commandModuleId = "phrase-module";
// Both sides of (b) hand this same value to the program: the manager through its lookup callback,
// the bare starts in the request.
const char *const commandKey = "bench-key";

// The phrase module's program with the manifest that has no pace between calls, so the
// time measured is the processes', not the pacer's.
QString commandModuleFolder()
{
    const QString fixtures = QStringLiteral(QUORVEL_SOURCE_DIR "/tests/fixtures/scans/");
    const QDir folder(QDir(benchFolder()).filePath(QStringLiteral("phrase_module_unpaced")));
    folder.mkpath(QStringLiteral("."));
    for (const auto &[from, name] :
         {std::pair{QStringLiteral("phrase-module/"), QStringLiteral("phrase_module.py")},
          std::pair{QStringLiteral("phrase-module-unpaced/"), QStringLiteral("quorvel-module.json")}}) {
        // Replaced on every run, since QFile::copy leaves an existing file alone and an edited
        // fixture would otherwise not arrive.
        QFile::remove(folder.filePath(name));
        QFile::copy(fixtures + from + name, folder.filePath(name));
    }
    return folder.path();
}

// Like the engine's world above, but the source is a module loaded from a folder and run as a
// program.
struct CommandWorld
{
    explicit CommandWorld(const QString &path, const QString &moduleFolder)
        : database(path)
        , apps(database)
        , keywords(database)
        , snapshots(database)
        , cards(database)
    {
        modules = std::make_unique<ModuleManager>(
            [](QString entry) -> QCoro::Task<std::optional<QString>> {
                // Answers only entries that end in /apiKey; any other entry is reported as having
                // no value.
                if (entry.endsWith(QStringLiteral("/apiKey")))
                    co_return QString::fromLatin1(commandKey);
                co_return std::nullopt;
            },
            launch::searchFolders(qEnvironmentVariable("PATH")));
        const QString id = QString::fromLatin1(commandModuleId);
        // Kept as a flag, because a constructor cannot skip the benchmark; the benchmark checks it
        // before scanning.
        loaded = await(modules->applySettings({{id, moduleFolder, {QStringLiteral("apiKey")}, std::nullopt}}, {}));
        // Every kind of data is routed to the module, for the same store that the tracked app
        // below is given.
        for (DataKind kind : enumMembers<DataKind>())
            settings.sourceRoles =
                replaceStoreRoutes(settings.sourceRoles, EStore::appStore, kind, SourceRoute{id, "d"});
        settings.dayStartUtcHour = 0;
        engine = std::make_unique<ScanEngine>(apps, keywords, snapshots, cards, queue,
                                              moduleScanRouting(*modules, [this] { return settings; }));

        app.id = QStringLiteral("command-app");
        app.name = QStringLiteral("Command app");
        app.store = EStore::appStore;
        app.markets = commandMarkets;
        app.since = QDateTime::fromSecsSinceEpoch(1, Qt::UTC);
        await(apps.addApp(app));
        std::vector<TrackedKeyword> rows;
        for (const QString &market : commandMarkets)
            for (int p = 0; p < commandPhrases; ++p) {
                TrackedKeyword keyword;
                keyword.uid = QStringLiteral("c") + market + QString::number(p);
                keyword.appId = app.id;
                keyword.marketCode = market;
                keyword.phrase = phraseOf(p);
                keyword.since = app.since;
                rows.push_back(keyword);
            }
        await(keywords.addKeywordRows(rows));
    }
    ~CommandWorld()
    {
        // The queue is drained first, so no scan is still calling a module when the modules are
        // disposed. Both waits need a working event loop.
        await(queue.drainTaskQueue());
        await(modules->disposeModules());
    }

    LocalDatabase database;
    AppsRepository apps;
    KeywordsStore keywords;
    SnapshotsStore snapshots;
    AppCardsRepository cards;
    TaskQueue queue;
    AppSettings settings;
    std::unique_ptr<ModuleManager> modules;
    std::unique_ptr<ScanEngine> engine;
    TrackedApp app;
    bool loaded = false;
};

// Filled in main and used by both sides of (b), so they start the same copy of the program.
QString commandFolder;
// Made by the first run of the benchmark, ended in main while the event loop still works.
std::unique_ptr<CommandWorld> commandWorld;

void BM_CommandPairsOurs(benchmark::State &state)
{
    // Built on first use, so a run that leaves this benchmark out does not load the module. The
    // file is new each time because the day count below starts at 0 in every run.
    if (!commandWorld)
        commandWorld = std::make_unique<CommandWorld>(freshFile(QStringLiteral("scan_command.sqlite")), commandFolder);
    CommandWorld &world = *commandWorld;
    // Each repetition is a fresh day, so no pair is skipped as stored already.
    static int day = 0;
    if (!world.loaded) {
        state.SkipWithError("the phrase module did not load");
        return;
    }
    for (auto _ : state) {
        benchClock()->set(QDateTime(QDate::fromString(dayOf(day++), Qt::ISODate), QTime(10, 0), Qt::UTC));
        QEventLoop loop;
        std::optional<TaskRecord> ended;
        const TaskRecord queued = world.engine->scanApp(world.app);
        const auto connection = QObject::connect(&world.queue, &TaskQueue::taskEnded, [&](const TaskRecord &task) {
            if (task.id == queued.id) {
                ended = task;
                loop.quit();
            }
        });
        if (!ended)
            loop.exec();
        QObject::disconnect(connection);
        // 40 phrases in 5 markets make 200 pairs, and anything less is reported with the count
        // that was reached.
        if (!ended || ended->count != commandPhrases * commandMarkets.size()) {
            const std::string why =
                QStringLiteral("the scan stored %1 pairs: %2")
                    .arg(ended ? ended->count : -1)
                    .arg(ended ? ended->error.value_or(ended->issue.value_or(QString())) : QString())
                    .toStdString();
            state.SkipWithError(why.c_str());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * commandPhrases * commandMarkets.size());
}

// ---- (b) reference: the same program started bare, one request each ----

void BM_CommandPairsBareStarts(benchmark::State &state)
{
    // Looked up once, outside the timed loop, so only the starts themselves are measured.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    for (auto _ : state) {
        for (const QString &market : commandMarkets)
            for (int p = 0; p < commandPhrases; ++p) {
                const nlohmann::ordered_json request{{"operation", "results"},
                                                     {"phrase", phraseOf(p).toStdString()},
                                                     {"market", market.toStdString()},
                                                     {"settings", {{"apiKey", commandKey}}}};
                QProcess process;
                process.setWorkingDirectory(commandFolder);
                process.start(python, {QStringLiteral("phrase_module.py")});
                process.write(QByteArray::fromStdString(request.dump()));
                // Closing standard input gives the program its end of file; one that reads its
                // request to the end would otherwise keep waiting.
                process.closeWriteChannel();
                // The starts run one after another. A program that did not start or took over 30
                // seconds fails here as well, as does any exit code other than 0.
                if (!process.waitForFinished(30'000) || process.exitCode() != 0) {
                    state.SkipWithError("the bare start failed");
                    return;
                }
                benchmark::DoNotOptimize(process.readAllStandardOutput());
            }
    }
    state.SetItemsProcessed(state.iterations() * commandPhrases * commandMarkets.size());
}

// ---- (c) the newest snapshots on the worker, 90 earlier days beside 10 ----

void readNewest(benchmark::State &state, const QString &path)
{
    LocalDatabase database(path);
    SnapshotsStore snapshots(database);
    QStringList phrases;
    for (int p = 0; p < readPhrases; ++p)
        phrases << phraseOf(p);
    // Returns only two counts, so the result handed back stays small whatever was decoded.
    const SnapshotWork count = [](const DecodedSnapshots &decoded) {
        return nlohmann::ordered_json{{"latest", decoded.latest.size()}, {"previous", decoded.previous.size()}};
    };
    for (auto _ : state) {
        const auto result = await(runOnSnapshots(count, phrases, readMarkets, snapshots));
        // 2,000 phrases in 10 markets must give 20,000 newest snapshots; a file with missing rows
        // stops the benchmark here.
        if (result["latest"].get<int>() != readPhrases * readMarkets.size()) {
            state.SkipWithError("not every newest snapshot was read");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * readPhrases * readMarkets.size());
}

QString history10;
QString history90;

void BM_NewestSnapshots90Days(benchmark::State &state)
{
    readNewest(state, history90);
}

void BM_NewestSnapshots10Days(benchmark::State &state)
{
    readNewest(state, history10);
}

} // namespace

// One iteration is a whole day of scans, so it is not repeated to settle the time. Real time is
// used because work in other threads or processes would be missing from the main thread's CPU
// time.
BENCHMARK(BM_ScanDayOurs)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanDayRawSqlite)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CommandPairsOurs)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CommandPairsBareStarts)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// The reads change nothing in the file, so they can be repeated on the same data.
BENCHMARK(BM_NewestSnapshots90Days)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NewestSnapshots10Days)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    // Has to exist first: the bench folder comes from it, and the waits run on its event loop.
    QCoreApplication application(argc, argv);
    // Installs the manual clock before any database or engine is made.
    benchClock();
    std::printf("Preparing the files of earlier days (built once, then reused)...\n");
    historyPath = buildHistory(QStringLiteral("scan_history_90.sqlite"), scanPhrases, scanMarkets, earlierDays);
    history90 = buildHistory(QStringLiteral("read_history_90.sqlite"), readPhrases, readMarkets, 90);
    commandFolder = commandModuleFolder();
    history10 = buildHistory(QStringLiteral("read_history_10.sqlite"), readPhrases, readMarkets, 10);
    // The names in each pair must match the functions registered above; the first of a pair is the
    // measured side and the second the one it is compared with.
    const int code = quorvel::bench::runPairs(
        argc, argv,
        {{"(a) 7,500 pairs: engine / raw C API writes", "BM_ScanDayOurs", "BM_ScanDayRawSqlite",
          quorvel::bench::Ratio::Time},
         {"(b) 200 pairs: python3 command source / bare starts", "BM_CommandPairsOurs", "BM_CommandPairsBareStarts",
          quorvel::bench::Ratio::Time},
         {"(c) newest of 2,000 phrases x 10 markets: 90 days / 10 days", "BM_NewestSnapshots90Days",
          "BM_NewestSnapshots10Days", quorvel::bench::Ratio::Time}});
    // Left to static destruction, the world would wait for its queue after the application object
    // is gone.
    commandWorld.reset();
    return code;
}
