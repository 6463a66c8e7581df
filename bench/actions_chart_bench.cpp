// (d), the chart half: an app's places in the charts of the last 30 days (chartPlacementsOfApp,
// as charts_read asks for them) on a file holding a year of daily readings of its charts,
// beside the same placements statement run bare on the sqlite3 C API over a second
// connection to the same file, its rows only stepped and read. Two apps: one that stands in
// every ranking, at place 150 of 200, and one that is in none (each ranking is searched to
// its end).

#include "app/ai/actions/chart_queries.h"
#include "app/core/util/clock.h"
#include "bench/bench_reporter.h"
#include "bench/raw_sqlite.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDate>

#include <cstdio>
#include <memory>

using namespace quorvel;

namespace {

const QStringList markets = {"us", "de", "gb", "fr", "jp"};
const QStringList categories = {"6000", "6007"};
const QStringList kinds = {"free", "paid", "grossing"};
constexpr int days = 365;
constexpr int places = 200;
const QDate lastDay(2026, 3, 2);

// 5 markets, 2 categories and 3 kinds read every day for a year: 10,950 readings of 200 ids;
// the app "5000150" is at place 150 of each.
void seedReadings(const QString &path)
{
    sqlite3 *db = nullptr;
    bench::check(sqlite3_open(path.toUtf8().constData(), &db), db);
    bench::check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt *insert = nullptr;
    bench::check(sqlite3_prepare_v2(db,
                                    "INSERT INTO d_b_chart_items (market_code, category, kind, day, source, ranking, "
                                    "taken_at) VALUES (?, ?, ?, ?, 'src', ?, ?)",
                                    -1, &insert, nullptr),
                 db);
    for (int d = 0; d < days; ++d) {
        const QDate day = lastDay.addDays(-d);
        for (const QString &market : markets)
            for (const QString &category : categories)
                for (const QString &kind : kinds) {
                    QStringList ids;
                    for (int p = 1; p <= places; ++p)
                        ids.append(QString::number(6000000 + (p * 7919 + d * 31) % 1000000));
                    ids[149] = QStringLiteral("5000150");
                    bench::bindText(insert, 1, market);
                    bench::bindText(insert, 2, category);
                    bench::bindText(insert, 3, kind);
                    bench::bindText(insert, 4, day.toString(Qt::ISODate));
                    bench::bindText(insert, 5, chartRankingJson(ids));
                    sqlite3_bind_int64(insert, 6, QDateTime(day, QTime(9, 0), Qt::UTC).toSecsSinceEpoch());
                    bench::check(sqlite3_step(insert), db);
                    sqlite3_reset(insert);
                }
    }
    sqlite3_finalize(insert);
    bench::check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

TrackedApp appOf(int which)
{
    TrackedApp app;
    app.id = QStringLiteral("a1");
    app.storeId = which == 0 ? QStringLiteral("5000150") : QStringLiteral("9999999");
    app.markets = markets;
    app.categories = categories;
    return app;
}

// Every placement row is 30 days of the 30 charts; ours must give all of them.
constexpr size_t expectedPlacements = size_t(30) * 5 * 2 * 3;

struct Ours
{
    test::ScopedHome home;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(QDateTime(lastDay, QTime(9, 30), Qt::UTC));
    std::unique_ptr<LocalDatabase> db;
    std::unique_ptr<ChartsStore> charts;
    std::unique_ptr<RivalsStore> rivals;
    std::unique_ptr<ChartQueries> queries;
    sqlite3 *reference = nullptr;
};

Ours &ours()
{
    static Ours *instance = [] {
        auto *made = new Ours;
        setAppClock(made->clock);
        const QString path = made->home.filePath(QStringLiteral("charts.sqlite"));
        {
            // The app writes the file with its tables; the year of readings goes in bare.
            LocalDatabase first(path);
            test::awaitTask([](LocalDatabase &db) -> QCoro::Task<void> { co_await db.ensureDatabaseOpen(); }(first));
            test::awaitTask([](LocalDatabase &db) -> QCoro::Task<void> { co_await db.closeDatabase(); }(first));
        }
        seedReadings(path);
        made->db = std::make_unique<LocalDatabase>(path);
        made->charts = std::make_unique<ChartsStore>(*made->db);
        made->rivals = std::make_unique<RivalsStore>(*made->db);
        ScanRouting routing;
        routing.settings = [] { return AppSettings(); };
        routing.routedSourceId = [](const QString &, DataKind) { return std::optional<QString>(); };
        made->queries = std::make_unique<ChartQueries>(*made->charts, *made->rivals, routing);
        bench::check(sqlite3_open_v2(path.toUtf8().constData(), &made->reference, SQLITE_OPEN_READONLY, nullptr),
                     made->reference);
        return made;
    }();
    return *instance;
}

void BM_OursPlacements(benchmark::State &state)
{
    Ours &o = ours();
    const TrackedApp app = appOf(int(state.range(0)));
    for (auto _ : state) {
        const std::vector<ChartPlacement> placements = test::awaitTask(o.queries->chartPlacementsOfApp(app));
        if (placements.size() != expectedPlacements || (state.range(0) == 0 && placements.front().place != 150) ||
            (state.range(0) == 1 && placements.front().place)) {
            std::fprintf(stderr, "ours gave %zu placements\n", placements.size());
            std::abort();
        }
        benchmark::DoNotOptimize(placements.data());
    }
}
BENCHMARK(BM_OursPlacements)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Reference: the same statement and values, prepared once, stepped, each column read.
void BM_BarePlacements(benchmark::State &state)
{
    Ours &o = ours();
    const TrackedApp app = appOf(int(state.range(0)));
    const QString since = lastDay.addDays(-29).toString(Qt::ISODate);
    const SqlStatement statement = ChartsStore::placementsStatement(since, app.markets, app.storeId);
    sqlite3_stmt *s = nullptr;
    bench::check(sqlite3_prepare_v2(o.reference, statement.sql.toUtf8().constData(), -1, &s, nullptr), o.reference);
    for (auto _ : state) {
        for (size_t i = 0; i < statement.params.size(); ++i)
            bench::bindText(s, int(i) + 1, std::get<QString>(statement.params[i]));
        size_t rows = 0;
        qint64 sum = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int column = 0; column < 4; ++column)
                benchmark::DoNotOptimize(sqlite3_column_text(s, column));
            sum += sqlite3_column_int64(s, 4) + sqlite3_column_int64(s, 5);
            ++rows;
        }
        sqlite3_reset(s);
        if (rows != expectedPlacements) {
            std::fprintf(stderr, "the bare statement gave %zu rows\n", rows);
            std::abort();
        }
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(s);
}
BENCHMARK(BM_BarePlacements)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return quorvel::bench::runPairs(argc, argv,
                                    {{"chart places of an app in every ranking (30 of 365 days)", "BM_OursPlacements/0",
                                      "BM_BarePlacements/0", quorvel::bench::Ratio::Time},
                                     {"chart places of an app in no ranking (30 of 365 days)", "BM_OursPlacements/1",
                                      "BM_BarePlacements/1", quorvel::bench::Ratio::Time}});
}
