// The charts tab of an app in 20 markets: 3 categories, the App Store's 3 kinds, 30 days read,
// rankings of 200 ids, 10 followed rivals. Offscreen at 1280 x 800, 15 turns, ours and the
// reference in turn:
// (a) the tab opened (stores warm) to its first painted frame with rows, beside the same
//     placements read by plain sqlite3 into a QStandardItemModel shown in a QTableView; the
//     latest a 1 ms timer fired while opening is the counter "lateMs" (goal: never over 33);
// (b) the standings of every chart and the selected chart's board worked out from the rows,
//     beside one plain loop over the same rows;
// (d) the chart groups of the app against 10 competitors and the selected chart's 30-day
//     lines, beside one plain loop over the same rows;
// (c) the heap's growth (mallinfo2) of the open tab beside the reference's model and view.
// Goals: (a) within 1.5x, (b) and (d) within 2x, (c) at most 1.5x.
// The tab reads on worker threads and the reference on one, so (a) runs again with the process
// pinned to one processor and prints its second ratio.
#include "app/ai/actions/chart_queries.h"
#include "app/core/db/rivals_store.h"
#include "app/core/util/clock.h"
#include "app/keywords/charts/chart_day_series.h"
#include "app/keywords/charts/charts_controller.h"
#include "app/keywords/rivals/rival_chart_groups.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/ui/charts/chart_board_panel.h"
#include "app/ui/charts/chart_groups_view.h"
#include "app/ui/charts/chart_places_list.h"
#include "app/ui/charts/charts_page.h"
#include "app/ui/core/app_style.h"
#include "bench/bench_reporter.h"
#include "bench/process_figures.h"
#include "bench/raw_sqlite.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoroFuture>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <malloc.h>

#include <cstdio>
#include <memory>

using namespace quorvel;

namespace {

const QStringList markets = {"us", "gb", "de", "fr", "it", "es", "ca", "au", "jp", "kr",
                             "br", "mx", "nl", "se", "no", "dk", "fi", "pl", "tr", "in"};
const QStringList categories = {"6007", "6002", "6000"};
const QStringList kinds = {"free", "paid", "grossing"};
constexpr int days = 30;
constexpr int places = 200;
constexpr int turns = 15;
const QDate lastDay(2026, 3, 2);
const QString ownId = QStringLiteral("900001");
constexpr size_t expectedPlacements = size_t(days) * 20 * 3 * 3;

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
        int chart = 0;
        for (const QString &market : markets)
            for (const QString &category : categories)
                for (const QString &kind : kinds) {
                    QStringList ids;
                    for (int p = 1; p <= places; ++p)
                        ids.append(QString::number(100000 + (p * 7919 + d * 31 + chart * 13) % 400));
                    ids.removeDuplicates();
                    // The app stands somewhere in two charts of three.
                    if (chart % 3 != 2)
                        ids.insert(std::min<int>(int(ids.size()), 5 + (chart * 17 + d) % 150), ownId);
                    ++chart;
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

TrackedApp benchApp()
{
    TrackedApp app;
    app.id = QStringLiteral("a1");
    app.storeId = ownId;
    app.name = QStringLiteral("Seed Planner");
    app.markets = markets;
    app.categories = categories;
    return app;
}

struct Stores
{
    test::ScopedHome home;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(QDateTime(lastDay, QTime(9, 30)));
    std::unique_ptr<LocalDatabase> db;
    std::unique_ptr<ChartsStore> charts;
    std::unique_ptr<RivalsStore> rivals;
    std::unique_ptr<ChartQueries> queries;
    sqlite3 *reference = nullptr;
};

Stores &stores()
{
    static Stores *instance = [] {
        auto *made = new Stores;
        setAppClock(made->clock);
        const QString path = made->home.filePath(QStringLiteral("charts.sqlite"));
        {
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
        // Warm: every reader once.
        test::awaitTask(made->queries->chartPlacementsOfApp(benchApp()));
        return made;
    }();
    return *instance;
}

ChartsServices servicesOf(Stores &s)
{
    ChartsServices services;
    ChartQueries *queries = s.queries.get();
    ChartsStore *charts = s.charts.get();
    services.placements = [queries](TrackedApp app) { return queries->chartPlacementsOfApp(std::move(app)); };
    services.recentSnapshots = [charts](ChartRef ref) {
        return charts->chartHistorySince(std::move(ref), lastDay.addDays(-29).toString(Qt::ISODate));
    };
    services.latestSnapshot = [charts](ChartRef ref) { return charts->latestChartSnapshot(std::move(ref)); };
    services.cards = [queries](QString market, QStringList ids) {
        return queries->bestChartAppCards(std::move(market), std::move(ids));
    };
    services.today = [] { return lastDay.toString(Qt::ISODate); };
    return services;
}

// The open tab: a workspace of all markets, the controller and the page, shown.
struct OpenTab
{
    OpenTab()
    {
        const TrackedApp app = benchApp();
        workspace = std::make_shared<WorkspaceController>(app, WorkspaceServices{});
        workspace->openApp.set(app);
        workspace->allMarkets.set(true);
        auto controller = std::make_shared<ChartsController>(workspace, servicesOf(stores()));
        page = std::make_unique<ChartsPage>(*workspace, controller);
        page->resize(1280, 800);
        page->show();
        // Blocks between events as the window's own loop does: the overload with a time limit
        // never waits, and its spin would take the one processor from the database's thread.
        while (!page->groupsView() || page->groupsView()->lines().empty() || !page->boardPanel() ||
               page->boardPanel()->list()->rowCount() == 0)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        page->repaint();
    }

    std::shared_ptr<WorkspaceController> workspace;
    std::unique_ptr<ChartsPage> page;
};

// The latest a 1 ms timer fires while the work runs, in ms.
template <typename Work>
double latestTimer(Work work)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 latest = 0;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        latest = std::max(latest, now - last);
        last = now;
    });
    clock.start();
    timer.start();
    work();
    timer.stop();
    return double(std::max(latest, clock.elapsed() - last));
}

void BM_OpenChartsTab(benchmark::State &state)
{
    stores();
    double late = 0;
    for (auto _ : state)
        late = std::max(late, latestTimer([] { OpenTab tab; }));
    state.counters["lateMs"] = late;
}
BENCHMARK(BM_OpenChartsTab)->Iterations(turns)->Unit(benchmark::kMillisecond);

struct PlainTable
{
    PlainTable()
    {
        Stores &s = stores();
        const TrackedApp app = benchApp();
        const SqlStatement statement =
            ChartsStore::placementsStatement(lastDay.addDays(-29).toString(Qt::ISODate), app.markets, app.storeId);
        sqlite3_stmt *q = nullptr;
        bench::check(sqlite3_prepare_v2(s.reference, statement.sql.toUtf8().constData(), -1, &q, nullptr), s.reference);
        for (size_t i = 0; i < statement.params.size(); ++i)
            bench::bindText(q, int(i) + 1, std::get<QString>(statement.params[i]));
        model = std::make_unique<QStandardItemModel>(0, 5);
        while (sqlite3_step(q) == SQLITE_ROW) {
            QList<QStandardItem *> row;
            for (int column = 0; column < 4; ++column)
                row.append(new QStandardItem(
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, column)))));
            row.append(new QStandardItem(QString::number(sqlite3_column_int64(q, 5))));
            model->appendRow(row);
        }
        sqlite3_finalize(q);
        view = std::make_unique<QTableView>();
        view->setModel(model.get());
        view->resize(1280, 800);
        view->show();
        QApplication::processEvents();
        view->repaint();
    }

    std::unique_ptr<QStandardItemModel> model;
    std::unique_ptr<QTableView> view;
};

void BM_OpenPlainTable(benchmark::State &state)
{
    stores();
    double late = 0;
    for (auto _ : state)
        late = std::max(late, latestTimer([] {
                            PlainTable table;
                            if (size_t(table.model->rowCount()) != expectedPlacements) {
                                std::fprintf(stderr, "the plain table has %d rows\n", table.model->rowCount());
                                std::abort();
                            }
                        }));
    state.counters["lateMs"] = late;
}
BENCHMARK(BM_OpenPlainTable)->Iterations(turns)->Unit(benchmark::kMillisecond);

const std::vector<ChartPlacement> &placements()
{
    static const std::vector<ChartPlacement> loaded =
        test::awaitTask(stores().queries->chartPlacementsOfApp(benchApp()));
    return loaded;
}

const std::vector<ChartSnapshot> &boardReadings()
{
    static const std::vector<ChartSnapshot> loaded = test::awaitTask(stores().charts->chartHistorySince(
        ChartRef{"us", "6007", EChartKind::free}, lastDay.addDays(-29).toString(Qt::ISODate)));
    return loaded;
}

void BM_StandingsAndBoard(benchmark::State &state)
{
    const auto &rows = placements();
    const auto &readings = boardReadings();
    for (auto _ : state) {
        benchmark::DoNotOptimize(sortChartRows(benchApp(), chartStandingsOf(rows, 7), EChartOrder::place, true));
        benchmark::DoNotOptimize(chartViewOf(readings, std::nullopt, 7));
    }
}
BENCHMARK(BM_StandingsAndBoard)->Iterations(turns * 20)->Unit(benchmark::kMicrosecond);

// Reference: one pass over the same rows, summing places per chart key and counting ids.
void BM_PlainLoop(benchmark::State &state)
{
    const auto &rows = placements();
    const auto &readings = boardReadings();
    for (auto _ : state) {
        QHash<QString, qint64> sums;
        for (const ChartPlacement &p : rows)
            sums[chartKeyOf(p.ref)] += p.place.value_or(0);
        QHash<QString, int> seen;
        for (const ChartSnapshot &s : readings)
            for (const QString &id : s.ranking)
                ++seen[id];
        benchmark::DoNotOptimize(sums);
        benchmark::DoNotOptimize(seen);
    }
}
BENCHMARK(BM_PlainLoop)->Iterations(turns * 20)->Unit(benchmark::kMicrosecond);

// Ten followed competitors among the ids the readings hold.
std::vector<DBRivalItem> benchRivals()
{
    std::vector<DBRivalItem> rivals;
    for (int i = 0; i < 10; ++i) {
        DBRivalItem rival;
        rival.forAppId = QStringLiteral("a1");
        rival.appId = QString::number(100000 + i * 37);
        rival.name = QStringLiteral("Rival %1").arg(i);
        rivals.push_back(rival);
    }
    return rivals;
}

const RivalChartPlaces &rivalPlaces()
{
    static const RivalChartPlaces loaded = [] {
        RivalChartPlaces places;
        places.placementsByApp[ownId] = placements();
        for (const DBRivalItem &rival : benchRivals()) {
            TrackedApp asApp = benchApp();
            asApp.storeId = rival.appId;
            places.placementsByApp[rival.appId] = test::awaitTask(stores().queries->chartPlacementsOfApp(asApp));
        }
        return places;
    }();
    return loaded;
}

QStringList benchRivalIds()
{
    QStringList ids;
    for (const DBRivalItem &rival : benchRivals())
        ids.append(rival.appId);
    return ids;
}

void BM_RivalGroupsAndDaySeries(benchmark::State &state)
{
    const RivalChartPlaces &places = rivalPlaces();
    const auto &readings = boardReadings();
    const QStringList ids = benchRivalIds();
    const std::vector<DBRivalItem> rivals = benchRivals();
    const ChartRef chart{"us", "6007", EChartKind::free};
    for (auto _ : state) {
        benchmark::DoNotOptimize(rivalChartGroups(benchApp(), places, markets, 7, ids));
        benchmark::DoNotOptimize(buildChartDaySeries(benchApp(), chart, readings, {false, {}, rivals}));
    }
}
BENCHMARK(BM_RivalGroupsAndDaySeries)->Iterations(turns * 20)->Unit(benchmark::kMicrosecond);

// Reference: one pass over every app's rows summing places per chart key, and one look
// for each app's id in each reading.
void BM_PlainRivalLoop(benchmark::State &state)
{
    const RivalChartPlaces &places = rivalPlaces();
    const auto &readings = boardReadings();
    QStringList ids = benchRivalIds();
    ids.prepend(ownId);
    for (auto _ : state) {
        QHash<QString, qint64> sums;
        for (const auto &[id, rows] : places.placementsByApp)
            for (const ChartPlacement &p : rows)
                sums[chartKeyOf(p.ref)] += p.place.value_or(0);
        qint64 found = 0;
        for (const ChartSnapshot &s : readings)
            for (const QString &id : ids)
                found += s.ranking.indexOf(id);
        benchmark::DoNotOptimize(sums);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PlainRivalLoop)->Iterations(turns * 20)->Unit(benchmark::kMicrosecond);

void BM_HeapOfOpenTab(benchmark::State &state)
{
    stores();
    for (auto _ : state) {
        const bench::MemoryFigures before = bench::memoryNow();
        OpenTab tab;
        const bench::MemoryFigures after = bench::memoryNow();
        const std::size_t grown = after.heapBytes - before.heapBytes;
        state.counters["heapKiB"] = double(grown) / 1024.0;
        state.counters["residentKiB"] = double(after.residentKiB - before.residentKiB);
        state.counters["peakKiB"] = double(after.peakKiB);
        state.SetIterationTime(double(grown) / 1e9); // the growth, read as the "time" the ratio compares
    }
}
BENCHMARK(BM_HeapOfOpenTab)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HeapOfPlainTable(benchmark::State &state)
{
    stores();
    for (auto _ : state) {
        const bench::MemoryFigures before = bench::memoryNow();
        PlainTable table;
        const bench::MemoryFigures after = bench::memoryNow();
        const std::size_t grown = after.heapBytes - before.heapBytes;
        state.counters["heapKiB"] = double(grown) / 1024.0;
        state.counters["residentKiB"] = double(after.residentKiB - before.residentKiB);
        state.counters["peakKiB"] = double(after.peakKiB);
        state.SetIterationTime(double(grown) / 1e9);
    }
}
BENCHMARK(BM_HeapOfPlainTable)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Both sides in the app's style, as the program sets it before its first window.
    QApplication::setStyle(sharedAppStyle());
    return bench::runPairs(
        argc, argv,
        {{"(a) charts tab to its frame with rows vs sqlite3 into a QTableView", "BM_OpenChartsTab", "BM_OpenPlainTable",
          bench::Ratio::Time, bench::Cores::AlsoPinned},
         {"(b) standings and board vs one plain loop", "BM_StandingsAndBoard", "BM_PlainLoop", bench::Ratio::Time},
         {"(d) chart groups against 10 competitors and the 30-day lines vs one plain loop",
          "BM_RivalGroupsAndDaySeries", "BM_PlainRivalLoop", bench::Ratio::Time},
         {"(c) heap growth of the open tab vs model and view", "BM_HeapOfOpenTab", "BM_HeapOfPlainTable",
          bench::Ratio::Time}});
}
