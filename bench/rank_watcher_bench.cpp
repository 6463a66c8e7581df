// The rank watcher over one scan's worth of stored readings: 7,500 pairs (1,500 phrases in
// 5 markets, 100-result rankings) with 20 own apps tracking them, beside the raw writes of
// the same readings through the sqlite3 C API (each committed on its own with its recency
// upkeep, on a file holding 90 earlier days). Goal: the watcher under 10 % of the writes.
#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/core/tasks/task_queue.h"
#include "app/core/util/clock.h"
#include "app/keywords/notices/rank_change_watcher.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QTemporaryDir>

#include "bench/bench_reporter.h"
#include "bench/raw_sqlite.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

using namespace quorvel;

namespace {

// appCount must divide phraseCount evenly, or ownerOf() would give the last phrases an app that
// does not exist. Here each app has 75 phrases in 5 markets, 375 pairs, and 20 × 375 = 7,500.
constexpr int appCount = 20;
constexpr int phraseCount = 1500;
constexpr int marketCount = 5;
constexpr int pairCount = phraseCount * marketCount;
constexpr int resultCount = 100;
constexpr int earlierDays = 90;
// Both the application clock's time and the moment stored in every reading, so the two agree.
const QDateTime scanMoment(QDate(2026, 6, 1), QTime(9, 0));

QString phraseOf(int p)
{
    return QStringLiteral("phrase %1 tracker").arg(p);
}
QString marketOf(int m)
{
    return m == 0 ? QStringLiteral("us") : QStringLiteral("gp-m%1").arg(m);
}
QString storeIdOf(int app)
{
    return QStringLiteral("com.example.app%1").arg(app);
}
// Each app tracks 75 phrases in every market: every pair belongs to one app.
int ownerOf(int phrase)
{
    // Phrases 0 to 74 give app 0, 75 gives app 1 and 1499 gives app 19.
    return phrase / (phraseCount / appCount);
}

QStringList rankingWith(const QString &id, int place)
{
    QStringList ids;
    for (int i = 0; i < resultCount; ++i)
        ids << QStringLiteral("com.other.app%1").arg(i);
    // `place` counts from 1 and must lie in 1 to resultCount. The id takes the place of the one
    // there, so the list keeps its 100 entries: place 3 replaces com.other.app2.
    ids[place - 1] = id;
    return ids;
}

template <typename T>
T wait(QCoro::Task<T> task)
{
    // Runs the event loop until the task is done, so it needs a living QCoreApplication.
    return QCoro::waitFor(std::move(task));
}

using quorvel::bench::bindText;
using quorvel::bench::check;

// A scan that goes on until the token ends it.
QCoro::Task<TaskOutcome> scanUntil(std::shared_ptr<CancelToken> end)
{
    // The token is taken by value, so the coroutine's own frame keeps it alive while the scan is
    // suspended here.
    co_await whenCancelled(end);
    co_return TaskOutcome{};
}

struct Reading
{
    // The two arguments of one rankMoved signal, built beforehand so that the timed loop only
    // sends them.
    DBSnapshotItem row;
    PreviousReading previous;
};

// The watcher's world: the stores on a real file, the real queue with a Google Play scan
// under way (so batches are held, as during a scan), and the 7,500 readings.
struct WatcherWorld
{
    // The order of the members matters: the folder is made before the database file in it and
    // removed after the database is gone, and the watcher, declared below the stores and the queue
    // it refers to, is destroyed before them.
    QTemporaryDir folder;
    LocalDatabase db{folder.filePath(QStringLiteral("watcher.sqlite"))};
    AppsRepository apps{db};
    KeywordsStore keywords{db};
    SnapshotsStore snapshots{db};
    NoticeService notices;
    std::shared_ptr<PreferencesAccess> preferences = std::make_shared<PreferencesAccess>(
        std::make_shared<PreferenceStore>(PreferenceStore::load(folder.filePath(QStringLiteral("prefs.json")))));
    SettingsStore settings{preferences, &notices};
    TaskQueue tasks;
    std::unique_ptr<RankChangeWatcher> watcher;
    std::vector<Reading> readings;
    std::shared_ptr<CancelToken> scanEnd = std::make_shared<CancelToken>();

    WatcherWorld()
    {
        for (int a = 0; a < appCount; ++a) {
            TrackedApp app;
            app.id = QStringLiteral("app-%1").arg(a);
            app.name = QStringLiteral("App %1").arg(a);
            // Odd numbers are Google Play apps, even ones App Store apps; the scan enqueued below
            // relies on app-1 being a Google Play one.
            app.store = a % 2 ? EStore::googlePlay : EStore::appStore;
            app.storeId = storeIdOf(a);
            app.since = QDateTime::fromSecsSinceEpoch(1000 + a);
            wait(apps.addApp(app));
        }
        std::vector<TrackedKeyword> tracked;
        for (int p = 0; p < phraseCount; ++p) {
            for (int m = 0; m < marketCount; ++m) {
                TrackedKeyword keyword;
                keyword.appId = QStringLiteral("app-%1").arg(ownerOf(p));
                keyword.uid = QStringLiteral("k%1-%2").arg(p).arg(m);
                keyword.phrase = phraseOf(p);
                keyword.marketCode = marketOf(m);
                keyword.since = QDateTime::fromSecsSinceEpoch(2000);
                tracked.push_back(keyword);
            }
        }
        wait(keywords.addKeywordRows(tracked));
        QCoreApplication::processEvents();

        TrackedApp scanned;
        scanned.id = QStringLiteral("app-1");
        scanned.store = EStore::googlePlay;
        // The task holds the token itself and not this object, so it does not depend on the
        // world's address.
        auto end = scanEnd;
        tasks.enqueueTask(ETaskKind::scan, scanned, [end](TaskHandle) { return scanUntil(end); });
        // Gives the queue a turn of the event loop, so that the scan can get under way before the
        // watcher is made.
        QCoreApplication::processEvents();

        // Made only now, so the adding of the apps and keywords above is not part of what the
        // watcher sees.
        watcher = std::make_unique<RankChangeWatcher>(snapshots, apps, keywords, settings, tasks);
        // Pairs run phrase by phrase: pair 7 is phrase 1 in market 2. The ranking holds the store
        // id of the phrase's owner, so each reading concerns a tracked app.
        for (int i = 0; i < pairCount; ++i) {
            const int p = i / marketCount;
            const QString id = storeIdOf(ownerOf(p));
            Reading reading;
            reading.row = DBSnapshotItem{phraseOf(p),
                                         marketOf(i % marketCount),
                                         QStringLiteral("2026-06-01"),
                                         QStringLiteral("builtin"),
                                         stringListToJson(rankingWith(id, (i * 7) % resultCount + 1)),
                                         QStringLiteral("[]"),
                                         scanMoment,
                                         1};
            // 7 and 13 share no factor with 100, so every 100 pairs in a row use each place once,
            // now and before. Pair 20 moves from place 61 to 41. Pairs whose number is a multiple
            // of 50 keep their place, 150 of the 7,500, so the readings include some without a
            // move.
            reading.previous = PreviousReading{QStringLiteral("2026-05-31"), reading.row.marketCode, reading.row.phrase,
                                               rankingWith(id, (i * 13) % resultCount + 1)};
            readings.push_back(std::move(reading));
        }
    }
    ~WatcherWorld()
    {
        // The scan returns only once its token is cancelled, so this must come before the wait for
        // the queue; the other way round that wait could go on for good.
        scanEnd->cancel();
        wait(tasks.drainTaskQueue());
        wait(watcher->dispose());
    }
};

// Made and released inside main: their teardown needs the application's event loop.
std::unique_ptr<WatcherWorld> g_watcherWorld;
struct RawWorld;
std::unique_ptr<RawWorld> g_rawWorld;

WatcherWorld &watcherWorld()
{
    // Valid only between the making and the reset in main; outside that the pointer is null.
    return *g_watcherWorld;
}

// The raw path: the same readings written on their own connection to a file with 90
// earlier days, one transaction per reading: the row, then the recency of its group.
struct RawWorld
{
    QTemporaryDir folder;
    sqlite3 *db = nullptr;
    sqlite3_stmt *begin = nullptr;
    sqlite3_stmt *commit = nullptr;
    sqlite3_stmt *insert = nullptr;
    sqlite3_stmt *retire = nullptr;
    sqlite3_stmt *demote = nullptr;
    // The first day not yet in the file. Both raw benchmarks count it up, so no two iterations
    // write the same day and each finds a full set of earlier rows to demote.
    int nextDay = earlierDays;

    RawWorld()
    {
        const QByteArray path = folder.filePath(QStringLiteral("raw.sqlite")).toUtf8();
        check(sqlite3_open(path.constData(), &db), db);
        // The primary key is what makes SQLite create sqlite_autoindex_d_b_snapshot_items_1. The
        // updates below name that index, so without the key they could not be prepared.
        check(
            sqlite3_exec(db,
                         "CREATE TABLE d_b_snapshot_items (phrase TEXT NOT NULL, market_code TEXT NOT NULL, day TEXT "
                         "NOT NULL, source TEXT NOT NULL, ranking TEXT NOT NULL, leaders TEXT NOT NULL, taken_at "
                         "INTEGER NOT NULL, recency INTEGER NOT NULL, PRIMARY KEY (phrase, market_code, day, source));"
                         "CREATE INDEX idx_snapshots_recent ON d_b_snapshot_items (market_code, source, recency);"
                         "CREATE INDEX idx_snapshots_day ON d_b_snapshot_items (day);",
                         nullptr, nullptr, nullptr),
            db);
        // Statements are compiled against the schema, so they can be prepared only after the
        // tables exist.
        prepare("BEGIN", &begin);
        prepare("COMMIT", &commit);
        // A new row comes in with recency 1, the latest of its phrase, market and source; 2 marks
        // the one before it and 0 all older ones.
        prepare("INSERT OR REPLACE INTO d_b_snapshot_items VALUES (?, ?, ?, ?, ?, ?, ?, 1)", &insert);
        // Through the key's index: the planner would otherwise take the recency index and
        // walk a whole market for each reading, which no writer of ours does.
        prepare("UPDATE d_b_snapshot_items INDEXED BY sqlite_autoindex_d_b_snapshot_items_1 SET recency = 0 "
                "WHERE phrase = ? AND market_code = ? AND source = ? AND recency = 2",
                &retire);
        // The test on the day keeps a row already stored for the day being written from being
        // demoted.
        prepare("UPDATE d_b_snapshot_items INDEXED BY sqlite_autoindex_d_b_snapshot_items_1 SET recency = 2 "
                "WHERE phrase = ? AND market_code = ? AND source = ? AND recency = 1 AND day <> ?",
                &demote);
        // The earlier days, in one transaction, with short rankings to keep the file small.
        check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
        // 90 days of 7,500 pairs make 675,000 rows, from 2026-01-01 to 2026-03-31.
        for (int d = 0; d < earlierDays; ++d) {
            for (int i = 0; i < pairCount; ++i) {
                // SQLite refuses new bindings on a statement that has been stepped and not reset.
                sqlite3_reset(insert);
                bindText(insert, 1, phraseOf(i / marketCount));
                bindText(insert, 2, marketOf(i % marketCount));
                bindText(insert, 3, dayOf(d));
                bindText(insert, 4, QStringLiteral("builtin"));
                bindText(insert, 5, QStringLiteral("[\"com.other.app1\",\"com.other.app2\"]"));
                bindText(insert, 6, QStringLiteral("[]"));
                // Seconds, with 86,400 between one day and the next.
                sqlite3_bind_int64(insert, 7, 1'700'000'000LL + d * 86'400LL);
                check(sqlite3_step(insert), db);
            }
        }
        // The insert gave every row recency 1. This one pass sets the state the per-reading
        // updates start from: 2026-03-31 gets 1, 2026-03-30 gets 2 and the other 88 days get 0.
        const QByteArray recency = QStringLiteral("COMMIT; UPDATE d_b_snapshot_items SET recency = CASE day WHEN "
                                                  "'%1' THEN 2 WHEN '%2' THEN 1 ELSE 0 END")
                                       .arg(dayOf(earlierDays - 2), dayOf(earlierDays - 1))
                                       .toUtf8();
        check(sqlite3_exec(db, recency.constData(), nullptr, nullptr, nullptr), db);
    }
    ~RawWorld()
    {
        // All statements go before the connection: sqlite3_close refuses to close one that still
        // has any.
        for (sqlite3_stmt *s : {begin, commit, insert, retire, demote})
            sqlite3_finalize(s);
        sqlite3_close(db);
    }

    // ISO dates as the stored text: 0 gives 2026-01-01 and 90 gives 2026-04-01, the first day the
    // benchmarks write.
    static QString dayOf(int d) { return QDate(2026, 1, 1).addDays(d).toString(Qt::ISODate); }

    void prepare(const char *sql, sqlite3_stmt **statement)
    {
        check(sqlite3_prepare_v2(db, sql, -1, statement, nullptr), db);
    }

    void step(sqlite3_stmt *statement)
    {
        // The reset comes before the step and not after it, so a statement can be run again
        // whatever state its last use left it in.
        sqlite3_reset(statement);
        check(sqlite3_step(statement), db);
    }

    // One reading in its own transaction when `ownCommit`, else inside the caller's.
    void writeReading(const Reading &reading, const QString &day, bool ownCommit = true)
    {
        if (ownCommit)
            step(begin);
        // The two updates take the same first three parameters; only demote has a fourth, the day.
        for (sqlite3_stmt *group : {retire, demote}) {
            sqlite3_reset(group);
            bindText(group, 1, reading.row.phrase);
            bindText(group, 2, reading.row.marketCode);
            bindText(group, 3, reading.row.source);
        }
        bindText(demote, 4, day);
        // Retire must run before demote, or the row just demoted to 2 would be set to 0 at once.
        // For 2026-04-01, 2026-03-30 goes from 2 to 0, 2026-03-31 from 1 to 2, and the insert then
        // adds the new day with 1.
        check(sqlite3_step(retire), db);
        check(sqlite3_step(demote), db);
        sqlite3_reset(insert);
        bindText(insert, 1, reading.row.phrase);
        bindText(insert, 2, reading.row.marketCode);
        bindText(insert, 3, day);
        bindText(insert, 4, reading.row.source);
        bindText(insert, 5, reading.row.ranking);
        bindText(insert, 6, reading.row.leaders);
        sqlite3_bind_int64(insert, 7, reading.row.takenAt.toSecsSinceEpoch());
        check(sqlite3_step(insert), db);
        if (ownCommit)
            step(commit);
    }
};

RawWorld &rawWorld()
{
    return *g_rawWorld;
}

// Every reading through the watcher: the index built anew (as after a keyword change),
// each reading classified and held, then the held batches taken.
void BM_D_RankWatcher_Ours(benchmark::State &state)
{
    WatcherWorld &world = watcherWorld();
    size_t held = 0;
    for (auto _ : state) {
        emit world.keywords.keywordsChanged(QStringLiteral("app-0"), true);
        for (const Reading &reading : world.readings)
            emit world.snapshots.rankMoved(reading.row, reading.previous);
        // Waited for inside the timed loop, so work the watcher puts off after the signals counts
        // in its figure too.
        wait(world.watcher->whenIdle());
        // Set back each time, so the counter shows the changes of the last iteration and not the
        // sum of all.
        held = 0;
        for (const AppRankChanges &batch : world.watcher->takeAllPending())
            held += batch.changes.size();
    }
    state.counters["changes"] = double(held);
    state.counters["pairs"] = pairCount;
}

void BM_D_RawWrites_Reference(benchmark::State &state)
{
    RawWorld &world = rawWorld();
    // The readings belong to the watcher's world, which must therefore exist here too; both sides
    // work on the very same rows.
    const std::vector<Reading> &readings = watcherWorld().readings;
    for (auto _ : state) {
        const QString day = RawWorld::dayOf(world.nextDay++);
        for (const Reading &reading : readings)
            world.writeReading(reading, day);
    }
    state.counters["pairs"] = pairCount;
}

// The stricter bar: the same writes with one commit for the whole scan.
void BM_D_RawWritesOneCommit_Reference(benchmark::State &state)
{
    RawWorld &world = rawWorld();
    const std::vector<Reading> &readings = watcherWorld().readings;
    for (auto _ : state) {
        const QString day = RawWorld::dayOf(world.nextDay++);
        // writeReading is told not to open its own transaction, since SQLite does not allow a
        // BEGIN within another.
        world.step(world.begin);
        for (const Reading &reading : readings)
            world.writeReading(reading, day, false);
        world.step(world.commit);
    }
    state.counters["pairs"] = pairCount;
}

} // namespace

BENCHMARK(BM_D_RankWatcher_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);
// The fixed count keeps the library from choosing its own: each iteration adds 7,500 rows to the
// file, so more of them would also change what is measured.
BENCHMARK(BM_D_RawWrites_Reference)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_D_RawWritesOneCommit_Reference)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Set before the worlds are made, so that whatever reads the application clock in them gets
    // the scan's moment.
    setAppClock(std::make_shared<ManualClock>(scanMoment));
    std::printf("Preparing 20 apps, 7,500 tracked pairs and 90 earlier days...\n");
    g_watcherWorld = std::make_unique<WatcherWorld>();
    g_rawWorld = std::make_unique<RawWorld>();
    std::printf("The rank watcher beside the raw writes of the same readings, as times (goal: under 0.10):\n");
    // The names must match the benchmark functions above letter for letter, as the pairs are given
    // by name.
    const int code = quorvel::bench::runPairs(argc, argv,
                                              {{"watcher / writes committed one by one", "BM_D_RankWatcher_Ours",
                                                "BM_D_RawWrites_Reference", quorvel::bench::Ratio::Time},
                                               {"watcher / writes in one commit", "BM_D_RankWatcher_Ours",
                                                "BM_D_RawWritesOneCommit_Reference", quorvel::bench::Ratio::Time}});
    // Released here while `app` still lives; left to the globals' own destruction, they would go
    // after main has ended. The exit code is kept aside until then.
    g_rawWorld.reset();
    g_watcherWorld.reset();
    return code;
}
