// The keywords page's views over a heavy user's file (one App Store app with 1,500 phrases in
// each of us, de, fr, ru and jp; a year of daily searches), offscreen in a 1280 × 800 window,
// each beside a reference over the same rows: read with plain sqlite3 calls into a
// QStandardItemModel with the view's columns, shown in a QTableView. Ours and the reference
// run in turn (interleaved repetitions, 15 by default); the reporter prints the medians with
// their min-max and ratios, and the goals follow:
//   (a) switching from the list to top apps, by country and history (the us market), each to
//       its first painted frame, beside the reference's read and build to its first paint:
//       ten icon columns, five market columns, thirty day columns: within 1.5x; a 1 ms timer
//       on the main thread never late by more than 33 ms meanwhile;
//   (b) the map view over the all-markets view's 7,500 points: a zoom step to the next painted
//       frame of the map, beside a KeywordMap alone over the same plot: within 1.2x;
//   (c) the heap growth (mallinfo2) of the four views built and kept in one page, beside the
//       three reference tables and a KeywordMap alone, all kept: at most 1.5x.
//
// A "painted frame" is the end of the window's painting pass that paints the awaited widget.
// Every switch opens a fresh page over the same container (the rows and history in the
// loaders' memory, as on a second visit), so each one builds its view.
//
//   keyword_views_bench [--rounds N] [--days N] [benchmark options]
// The file is written once per size next to the program (--days: 365 by default) and reused.
#include "app/core/db/apps_repository.h"
#include "app/core/db/local_database.h"
#include "app/core/development/heavy_user_seed.h"
#include "app/core/services/core_holders.h"
#include "app/core/services/service_registration.h"
#include "app/keywords/history/keyword_history_services.h"
#include "app/keywords/numbers/number_services.h"
#include "app/keywords/ops/keyword_service_rows.h"
#include "app/keywords/scans/scan_services.h"
#include "app/keywords/table/keyword_table_services.h"
#include "app/keywords/views/map_zoom_steps.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/keywords/workspace/workspace_rows.h"
#include "app/sources/routing/source_service_rows.h"
#include "app/ui/core/app_style.h"
#include "app/ui/keywords/keyword_table_line.h"
#include "app/ui/keywords/views/history_view.h"
#include "app/ui/keywords/views/map_panel.h"
#include "app/ui/keywords/views/markets_view.h"
#include "app/ui/keywords/views/top_apps_view.h"
#include "app/ui/plots/keyword_map.h"
#include "app/ui/workspace/keywords_page.h"
#include "app/ui/workspace/workspace_page.h"
#include "bench/bench_reporter.h"
#include "bench/process_figures.h"
#include "bench/raw_sqlite.h"
#include "bench/workspace_bench_services.h"
#include "tests/support/await_task.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

using namespace quorvel;

namespace {

constexpr int iconColumns = 10;
constexpr int dayColumns = 30;
const QString shownMarket = QStringLiteral("us");

seed::HeavyUserSizes sizes;

QString homeFor(const seed::HeavyUserSizes &of)
{
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("keyword_views_bench-%1x%2x%3").arg(of.phrases).arg(of.markets.size()).arg(of.days));
}

QString databaseFile()
{
    return LocalDatabase::defaultFilePath();
}

double nowMs(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

const QElapsedTimer &benchClock()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock;
}

// Notes, once armed, when the window's painting pass that paints a widget the test accepts
// is done: every widget of that frame painted, not just the first one.
class PaintWatch : public QObject
{
public:
    PaintWatch() { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    void arm(std::function<bool(QWidget *)> accepts)
    {
        m_accepts = std::move(accepts);
        m_paintedAt.reset();
        m_frameDoneAt.reset();
    }
    // Runs the event loop until the frame was painted; its time, or none after the limit.
    std::optional<double> wait(int limitMs = 120000)
    {
        QElapsedTimer limit;
        limit.start();
        while (!m_frameDoneAt && limit.elapsed() < limitMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // A paint outside a window's pass (a widget painted at once) ends with the call.
            if (m_paintedAt && !m_frameDoneAt)
                m_frameDoneAt = nowMs(benchClock());
        }
        m_accepts = nullptr;
        return m_frameDoneAt;
    }
    // From the application after it delivered an event of that type.
    void delivered(QEvent::Type type)
    {
        if (type == QEvent::UpdateRequest && m_paintedAt && !m_frameDoneAt)
            m_frameDoneAt = nowMs(benchClock());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_accepts && !m_paintedAt && watched->isWidgetType() &&
            m_accepts(static_cast<QWidget *>(watched)))
            m_paintedAt = nowMs(benchClock());
        return false;
    }

private:
    std::function<bool(QWidget *)> m_accepts;
    std::optional<double> m_paintedAt;
    std::optional<double> m_frameDoneAt;
};

PaintWatch *paintWatch = nullptr;

// Tells the paint watch when a window's painting pass (its update request) is over.
class BenchApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        const bool done = QApplication::notify(receiver, event);
        if (paintWatch)
            paintWatch->delivered(type);
        return done;
    }
};

// The worst lateness of a 1 ms timer while it runs.
class LatenessWatch
{
public:
    LatenessWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const double now = double(m_clock.nsecsElapsed()) / 1e6;
            m_worst = std::max(m_worst, now - m_last - 1.0);
            m_last = now;
        });
        m_clock.start();
        m_timer.start();
    }
    double stop()
    {
        m_timer.stop();
        return std::max(m_worst, double(m_clock.nsecsElapsed()) / 1e6 - m_last - 1.0);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_last = 0;
    double m_worst = 0;
};

// Runs the loop a while, so what a change left behind (deleted widgets, workers) is done.
void settle(int ms = 100)
{
    QElapsedTimer settling;
    settling.start();
    while (settling.elapsed() < ms) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

size_t heapInUse()
{
    settle(200);
    malloc_trim(0);
    return bench::heapInUse();
}

// Every timed step of each benchmark (ms), for the goals printed after the reporter's table.
std::map<std::string, std::vector<double>> &samples()
{
    static std::map<std::string, std::vector<double>> times;
    return times;
}

void record(benchmark::State &state, const char *benchmark, double ms)
{
    state.SetIterationTime(ms / 1000);
    samples()[benchmark].push_back(ms);
}

double worstLateness = 0;
std::map<std::string, int> rowCounts; // what each side showed, printed beside the figures

struct Window
{
    Window()
    {
        widget.setLayout(new QVBoxLayout);
        widget.layout()->setContentsMargins(0, 0, 0, 0);
        widget.resize(1280, 800);
        widget.show();
        QCoreApplication::processEvents();
    }
    QWidget widget;
};

// Made after the application and dropped before it ends.
std::unique_ptr<Window> mainWindow;

Window &window()
{
    if (!mainWindow)
        mainWindow = std::make_unique<Window>();
    return *mainWindow;
}

// ---- ours ----

// The one container of the run, with the app it opens.
struct OurHome
{
    std::shared_ptr<ServiceContainer> container = bench::makeWorkspaceContainer();
    std::optional<TrackedApp> app =
        test::awaitTask(container->resolve<AppsRepository>().findAppById(seed::seededAppId(0)));
};

std::unique_ptr<OurHome> ourHome;

OurHome &home()
{
    if (!ourHome)
        ourHome = std::make_unique<OurHome>();
    return *ourHome;
}

// One of our pages on the keywords tab, its rows and history loaded, the list shown.
struct OurPage
{
    OurPage(QWidget *in, bool allMarkets)
    {
        TrackedApp copy = *home().app;
        controller = home().container->makeWith<WorkspaceController>(copy);
        page = new WorkspacePage(*controller, keywordsPageServicesOf(*home().container), in);
        in->layout()->addWidget(page);
        page->show();
        controller->selectTab(EWorkspaceTab::keywords);
        controller->selectKeywordView(EKeywordView::list);
        paintWatch->arm(bench::isKeywordRowLine);
        ready = paintWatch->wait().has_value() && waitForLoads();
        // The open chooses its scope from the app; the bench sets it after the loads.
        if (allMarkets)
            controller->showAllMarkets();
        else
            controller->selectMarket(shownMarket);
        settle(300);
    }
    ~OurPage()
    {
        delete page; // before the controller it reads
        controller->dispose();
        controller.reset();
        settle(20);
    }
    bool waitForLoads() const
    {
        QElapsedTimer limit;
        limit.start();
        while ((controller->keywordsLoading.value() || controller->keywordsLoadRunning() ||
                controller->historyLoadRunning()) &&
               limit.elapsed() < 300000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return limit.elapsed() < 300000;
    }
    KeywordsPage *keywords() const { return page->keywordsPage(); }
    QWidget *kept(EKeywordView view) const
    {
        KeywordViewStack *views = keywords() ? keywords()->views() : nullptr;
        return views ? views->kept(view) : nullptr;
    }
    // Shows the list with no other view kept, as a page newly opened has it.
    bool showListAlone()
    {
        if (controller->keywordView.value() != EKeywordView::list) {
            paintWatch->arm(bench::isKeywordRowLine);
            controller->selectKeywordView(EKeywordView::list);
            if (!paintWatch->wait(60000))
                return false;
        }
        for (const EKeywordView view :
             {EKeywordView::topApps, EKeywordView::markets, EKeywordView::history, EKeywordView::map})
            delete kept(view);
        settle(50);
        return true;
    }
    // Shows the view and waits for its first painted frame; the time it took, or none.
    // Kept out of line, so a profile can collect it alone (--toggle-collect=*switchTo*).
    [[gnu::noinline]] std::optional<double> switchTo(EKeywordView view)
    {
        paintWatch->arm([this, view](QWidget *widget) {
            QWidget *body = kept(view);
            return body && (body == widget || body->isAncestorOf(widget));
        });
        const double start = nowMs(benchClock());
        controller->selectKeywordView(view);
        const std::optional<double> painted = paintWatch->wait(60000);
        return painted ? std::optional<double>(*painted - start) : std::nullopt;
    }

    std::shared_ptr<WorkspaceController> controller;
    WorkspacePage *page = nullptr;
    bool ready = false;
};

// How many rows or points each view of ours shows.
int shownCount(QWidget *body)
{
    if (auto *top = qobject_cast<TopAppsView *>(body))
        return top->table() ? int(top->table()->entries().entries.size()) : 0;
    if (auto *markets = qobject_cast<MarketsView *>(body))
        return int(markets->phrases().size());
    if (auto *history = qobject_cast<KeywordHistoryView *>(body))
        return history->table() ? int(history->table()->entries().entries.size()) : 0;
    if (auto *map = qobject_cast<KeywordMapPanel *>(body))
        return int(map->model().points.size());
    return 0;
}

// The page the switches are timed on, in the us market; its views are dropped before each
// switch, so each one builds its view again.
std::unique_ptr<OurPage> switchPage;

OurPage &pageOfTheSwitches()
{
    if (!switchPage)
        switchPage = std::make_unique<OurPage>(&window().widget, false);
    return *switchPage;
}

void switchFromTheList(benchmark::State &state, const char *benchmark, EKeywordView view, const char *name)
{
    OurPage &page = pageOfTheSwitches();
    if (!page.ready)
        return state.SkipWithError("the page did not show its rows");
    page.page->show();
    for (auto _ : state) {
        if (!page.showListAlone())
            return state.SkipWithError("the list did not show again");
        LatenessWatch lateness;
        const std::optional<double> switched = page.switchTo(view);
        worstLateness = std::max(worstLateness, lateness.stop());
        if (!switched)
            return state.SkipWithError("the view was not painted");
        record(state, benchmark, *switched);
        rowCounts[std::string("ours, ") + name] = shownCount(page.kept(view));
    }
}

void BM_TopApps_Ours(benchmark::State &state)
{
    switchFromTheList(state, __func__, EKeywordView::topApps, "top apps");
}

void BM_Markets_Ours(benchmark::State &state)
{
    switchFromTheList(state, __func__, EKeywordView::markets, "by country");
}

void BM_History_Ours(benchmark::State &state)
{
    switchFromTheList(state, __func__, EKeywordView::history, "history");
}

// ---- the references ----

QString columnText(sqlite3_stmt *s, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
}

sqlite3_stmt *prepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *s = nullptr;
    bench::check(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), db);
    return s;
}

// The app's place in a stored ranking (a JSON array of ids), from 1; none when absent.
std::optional<int> placeIn(const char *ranking, int bytes, const QByteArray &quotedId)
{
    const std::string_view text(ranking, size_t(bytes));
    const size_t at = text.find(std::string_view(quotedId.constData(), size_t(quotedId.size())));
    if (at == std::string_view::npos)
        return std::nullopt;
    return int(std::count(text.begin(), text.begin() + qsizetype(at), ',')) + 1;
}

QByteArray quotedStoreId()
{
    return '"' + seed::seededStoreId(0).toUtf8() + '"';
}

struct KeywordRef
{
    QString phrase;
    QString market;
};

// The app's tracked keywords, in one market or in all.
std::vector<KeywordRef> readKeywords(sqlite3 *db, const std::optional<QString> &market)
{
    sqlite3_stmt *s =
        prepare(db,
                market ? "SELECT phrase, market_code FROM d_b_keyword_items WHERE app_id = ? AND market_code = ? "
                         "AND muted = 0 ORDER BY since, phrase"
                       : "SELECT phrase, market_code FROM d_b_keyword_items WHERE app_id = ? AND muted = 0 "
                         "ORDER BY since, phrase");
    bench::bindText(s, 1, seed::seededAppId(0));
    if (market)
        bench::bindText(s, 2, *market);
    std::vector<KeywordRef> keywords;
    while (sqlite3_step(s) == SQLITE_ROW)
        keywords.push_back({columnText(s, 0), columnText(s, 1)});
    sqlite3_finalize(s);
    return keywords;
}

sqlite3 *openReadOnly()
{
    sqlite3 *db = nullptr;
    bench::check(sqlite3_open_v2(databaseFile().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db);
    return db;
}

QTableView *tableOf(QStandardItemModel *model, QWidget *in)
{
    auto *view = new QTableView(in);
    view->setModel(model);
    view->verticalHeader()->setDefaultSectionSize(KeywordTableLine::lineHeight);
    in->layout()->addWidget(view);
    view->show();
    return view;
}

const QPixmap &placeholderIcon()
{
    static const QPixmap icon = [] {
        QPixmap made(24, 24);
        made.fill(Qt::lightGray);
        return made;
    }();
    return icon;
}

// Keyword, rank, then the first ten leaders of its latest search: icon, name as the hint.
QStandardItemModel *readTopApps()
{
    sqlite3 *db = openReadOnly();
    const std::vector<KeywordRef> keywords = readKeywords(db, shownMarket);
    struct Latest
    {
        std::optional<int> place;
        std::string leaders;
    };
    std::unordered_map<QString, Latest> latest;
    sqlite3_stmt *s = prepare(db,
                              "SELECT phrase, ranking, leaders FROM d_b_snapshot_items WHERE market_code = ? AND "
                              "source = ? AND recency = 1");
    bench::bindText(s, 1, shownMarket);
    bench::bindText(s, 2, seed::seededSource);
    const QByteArray id = quotedStoreId();
    while (sqlite3_step(s) == SQLITE_ROW)
        latest[columnText(s, 0)] = {
            placeIn(reinterpret_cast<const char *>(sqlite3_column_text(s, 1)), sqlite3_column_bytes(s, 1), id),
            std::string(reinterpret_cast<const char *>(sqlite3_column_text(s, 2)), size_t(sqlite3_column_bytes(s, 2)))};
    sqlite3_finalize(s);
    sqlite3_close(db);

    auto *model = new QStandardItemModel(int(keywords.size()), 2 + iconColumns);
    QStringList headers{QStringLiteral("Keyword"), QStringLiteral("Rank")};
    for (int i = 1; i <= iconColumns; ++i)
        headers << QString::number(i);
    model->setHorizontalHeaderLabels(headers);
    for (int r = 0; r < int(keywords.size()); ++r) {
        model->setItem(r, 0, new QStandardItem(keywords[size_t(r)].phrase));
        const auto found = latest.find(keywords[size_t(r)].phrase);
        if (found == latest.end())
            continue;
        auto *rank = new QStandardItem;
        if (found->second.place)
            rank->setData(*found->second.place, Qt::DisplayRole);
        model->setItem(r, 1, rank);
        const nlohmann::json leaders = nlohmann::json::parse(found->second.leaders);
        for (int i = 0; i < iconColumns && i < int(leaders.size()); ++i) {
            auto *icon = new QStandardItem;
            icon->setData(placeholderIcon(), Qt::DecorationRole);
            icon->setToolTip(QString::fromStdString(leaders[size_t(i)].at("n").get<std::string>()));
            model->setItem(r, 2 + i, icon);
        }
    }
    return model;
}

// Each phrase of the shown market once, then its rank in each of the app's five markets
// ("—" tracked there without a place; empty where it is not tracked).
QStandardItemModel *readMarkets()
{
    sqlite3 *db = openReadOnly();
    const std::vector<KeywordRef> keywords = readKeywords(db, std::nullopt);
    std::unordered_map<QString, bool> shownPhrases;
    for (const KeywordRef &keyword : keywords)
        if (keyword.market == shownMarket)
            shownPhrases.emplace(keyword.phrase, true);
    std::map<QString, int> marketColumn;
    for (const QString &market : sizes.markets)
        marketColumn.emplace(market, 1 + int(marketColumn.size()));
    std::unordered_map<QString, std::optional<int>> places; // phrase|market
    sqlite3_stmt *s = prepare(db,
                              "SELECT phrase, ranking FROM d_b_snapshot_items WHERE market_code = ? AND "
                              "source = ? AND recency = 1");
    const QByteArray id = quotedStoreId();
    for (const QString &market : sizes.markets) {
        bench::bindText(s, 1, market);
        bench::bindText(s, 2, seed::seededSource);
        while (sqlite3_step(s) == SQLITE_ROW)
            places[columnText(s, 0) + QLatin1Char('|') + market] =
                placeIn(reinterpret_cast<const char *>(sqlite3_column_text(s, 1)), sqlite3_column_bytes(s, 1), id);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);

    std::unordered_map<QString, int> lineOf;
    std::vector<QString> phrases;
    for (const KeywordRef &keyword : keywords)
        if (shownPhrases.count(keyword.phrase) && lineOf.emplace(keyword.phrase, int(phrases.size())).second)
            phrases.push_back(keyword.phrase);
    auto *model = new QStandardItemModel(int(phrases.size()), 1 + int(sizes.markets.size()));
    model->setHorizontalHeaderLabels(QStringList{QStringLiteral("Keyword")} + sizes.markets);
    for (int r = 0; r < int(phrases.size()); ++r)
        model->setItem(r, 0, new QStandardItem(phrases[size_t(r)]));
    for (const KeywordRef &keyword : keywords) {
        if (!shownPhrases.count(keyword.phrase))
            continue;
        const auto place = places.find(keyword.phrase + QLatin1Char('|') + keyword.market);
        auto *item = new QStandardItem;
        if (place != places.end() && place->second)
            item->setData(*place->second, Qt::DisplayRole);
        else
            item->setText(QStringLiteral("—"));
        model->setItem(lineOf[keyword.phrase], marketColumn[keyword.market], item);
    }
    return model;
}

// Keyword, then its rank on each of the last thirty days with searches.
QStandardItemModel *readHistory()
{
    sqlite3 *db = openReadOnly();
    const std::vector<KeywordRef> keywords = readKeywords(db, shownMarket);
    sqlite3_stmt *s = prepare(db, "SELECT max(day) FROM d_b_snapshot_items");
    bench::check(sqlite3_step(s), db);
    const QDate last = QDate::fromString(columnText(s, 0), Qt::ISODate);
    sqlite3_finalize(s);
    QStringList days;
    for (int d = dayColumns - 1; d >= 0; --d)
        days << last.addDays(-d).toString(Qt::ISODate);
    std::unordered_map<QString, int> dayColumn;
    for (int d = 0; d < int(days.size()); ++d)
        dayColumn.emplace(days[d], 1 + d);

    auto *model = new QStandardItemModel(int(keywords.size()), 1 + dayColumns);
    model->setHorizontalHeaderLabels(QStringList{QStringLiteral("Keyword")} + days);
    s = prepare(db,
                "SELECT day, ranking FROM d_b_snapshot_items WHERE phrase = ? AND market_code = ? AND day >= ? "
                "AND source = ?");
    const QByteArray id = quotedStoreId();
    for (int r = 0; r < int(keywords.size()); ++r) {
        const KeywordRef &keyword = keywords[size_t(r)];
        model->setItem(r, 0, new QStandardItem(keyword.phrase));
        bench::bindText(s, 1, keyword.phrase);
        bench::bindText(s, 2, keyword.market);
        bench::bindText(s, 3, days.front());
        bench::bindText(s, 4, seed::seededSource);
        while (sqlite3_step(s) == SQLITE_ROW) {
            const auto column = dayColumn.find(columnText(s, 0));
            if (column == dayColumn.end())
                continue;
            auto *item = new QStandardItem;
            if (const std::optional<int> place =
                    placeIn(reinterpret_cast<const char *>(sqlite3_column_text(s, 1)), sqlite3_column_bytes(s, 1), id))
                item->setData(*place, Qt::DisplayRole);
            model->setItem(r, column->second, item);
        }
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return model;
}

// A reference table: its read, model and view, to the first painted frame of its rows.
struct ReferenceTable
{
    QStandardItemModel *model = nullptr;
    QTableView *view = nullptr;
    std::optional<double> shownAfter;

    ReferenceTable(QStandardItemModel *(*read)(), QWidget *in)
    {
        paintWatch->arm([](QWidget *widget) { return qobject_cast<QTableView *>(widget->parentWidget()); });
        const double start = nowMs(benchClock());
        model = read();
        view = tableOf(model, in);
        if (const std::optional<double> painted = paintWatch->wait(60000))
            shownAfter = *painted - start;
    }
    ~ReferenceTable()
    {
        delete view;
        delete model;
    }
};

void referenceTable(benchmark::State &state, const char *benchmark, QStandardItemModel *(*read)(), const char *name)
{
    if (switchPage)
        switchPage->page->hide(); // the reference has the window to itself
    for (auto _ : state) {
        ReferenceTable table(read, &window().widget);
        if (!table.shownAfter)
            return state.SkipWithError("the reference was not painted");
        record(state, benchmark, *table.shownAfter);
        rowCounts[std::string("reference, ") + name] = table.model->rowCount();
    }
    settle(20);
}

void BM_TopApps_Reference(benchmark::State &state)
{
    referenceTable(state, __func__, readTopApps, "top apps");
}

void BM_Markets_Reference(benchmark::State &state)
{
    referenceTable(state, __func__, readMarkets, "by country");
}

void BM_History_Reference(benchmark::State &state)
{
    referenceTable(state, __func__, readHistory, "history");
}

// ---- the map ----

// Our map view of the all-markets view in its own window, and beside it in another window
// a KeywordMap alone over the same plot and a viewport of its own, of the same size.
struct Maps
{
    Maps()
    {
        for (Window *shown : {&oursWindow, &referenceWindow})
            shown->widget.setWindowTitle(QStringLiteral("map"));
        page = std::make_unique<OurPage>(&oursWindow.widget, true);
        if (!page->ready || !page->switchTo(EKeywordView::map))
            return;
        settle();
        panel = qobject_cast<KeywordMapPanel *>(page->kept(EKeywordView::map));
        if (!panel || !panel->map())
            return;
        KeywordMapPlot plot = keywordMapPlotOf(panel->model(), panel);
        plot.viewport = &referenceViewport;
        reference = buildKeywordMapPlot(std::move(plot), &referenceWindow.widget);
        reference->setFixedSize(panel->map()->size());
        referenceWindow.widget.layout()->addWidget(reference);
        paintWatch->arm([this](QWidget *widget) { return widget == reference; });
        ready = paintWatch->wait(60000).has_value();
        rowCounts["ours, map points"] = int(panel->model().points.size());
        rowCounts["reference, map points"] = int(reference->plot().points.size());
    }

    Window oursWindow;
    Window referenceWindow;
    std::unique_ptr<OurPage> page;
    KeywordMapPanel *panel = nullptr;
    MapViewport referenceViewport;
    KeywordMap *reference = nullptr;
    bool ready = false;
};

std::unique_ptr<Maps> maps;

Maps &mapsShown()
{
    if (!maps)
        maps = std::make_unique<Maps>();
    return *maps;
}

// One zoom step in from the whole map to the next painted frame of the map; the zoom goes
// back untimed.
void zoomStep(benchmark::State &state, const char *benchmark, QWidget *map, MapViewport &viewport)
{
    for (auto _ : state) {
        if (viewport.value().zoom > 1) {
            paintWatch->arm([map](QWidget *widget) { return widget == map; });
            viewport.set(MapViewportState{});
            paintWatch->wait(10000);
        }
        paintWatch->arm([map](QWidget *widget) { return widget == map; });
        const double start = nowMs(benchClock());
        zoomViewportBy(viewport, MapZoomSteps::inFactor);
        const std::optional<double> painted = paintWatch->wait(10000);
        if (!painted)
            return state.SkipWithError("no frame after the zoom step");
        record(state, benchmark, *painted - start);
    }
}

void BM_MapZoom_Ours(benchmark::State &state)
{
    Maps &shown = mapsShown();
    if (!shown.ready)
        return state.SkipWithError("the map view did not show");
    zoomStep(state, __func__, shown.panel->map(), shown.panel->viewport());
}

void BM_MapZoom_Reference(benchmark::State &state)
{
    Maps &shown = mapsShown();
    if (!shown.ready)
        return state.SkipWithError("the map view did not show");
    zoomStep(state, __func__, shown.reference, shown.referenceViewport);
}

// ---- the heap ----

struct HeapFigures
{
    double ours = 0;
    double reference = 0;
};

// The four views built and kept in one page (shown each in turn, the map last), beside the
// three reference tables and a KeywordMap alone over the same plot, all kept.
HeapFigures heapOfTheViews()
{
    HeapFigures figures;
    std::optional<KeywordMapPlot> plot;
    {
        OurPage &page = pageOfTheSwitches();
        if (!page.ready || (page.page->show(), !page.showListAlone()))
            return figures;
        const size_t before = heapInUse();
        for (const EKeywordView view :
             {EKeywordView::topApps, EKeywordView::markets, EKeywordView::history, EKeywordView::map})
            page.switchTo(view);
        figures.ours = double(heapInUse()) - double(before);
        if (auto *panel = qobject_cast<KeywordMapPanel *>(page.kept(EKeywordView::map)))
            plot = keywordMapPlotOf(panel->model(), panel);
    }
    switchPage.reset();
    settle();
    const size_t before = heapInUse();
    {
        auto topApps = std::make_unique<ReferenceTable>(readTopApps, &window().widget);
        topApps->view->hide();
        auto markets = std::make_unique<ReferenceTable>(readMarkets, &window().widget);
        markets->view->hide();
        auto history = std::make_unique<ReferenceTable>(readHistory, &window().widget);
        history->view->hide();
        MapViewport viewport;
        KeywordMap *map = nullptr;
        if (plot) {
            plot->viewport = &viewport;
            map = buildKeywordMapPlot(std::move(*plot), &window().widget);
            window().widget.layout()->addWidget(map);
            paintWatch->arm([map](QWidget *widget) { return widget == map; });
            paintWatch->wait(60000);
        }
        figures.reference = double(heapInUse()) - double(before);
        delete map;
    }
    return figures;
}

BENCHMARK(BM_TopApps_Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TopApps_Reference)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Markets_Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Markets_Reference)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_History_Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_History_Reference)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MapZoom_Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MapZoom_Reference)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Takes this program's own options off the command line; --rounds becomes the reporter's
// repetitions.
std::vector<std::string> takeOptions(int &argc, char **argv)
{
    int rounds = 15;
    std::vector<std::string> added;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--days") && i + 1 < argc)
            sizes.days = std::max(dayColumns, std::atoi(argv[++i]));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    added.push_back("--benchmark_repetitions=" + std::to_string(rounds));
    return added;
}

void printGoal(const char *what, const char *ours, const char *reference, double goal)
{
    const double o = bench::median(samples()[ours]), r = bench::median(samples()[reference]);
    const double ratio = r > 0 ? o / r : 0;
    std::printf("%-52s ours %9.2f  reference %9.2f  ratio %5.2fx  goal <= %.2fx  %s\n", what, o, r, ratio, goal,
                ratio <= goal ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::vector<std::string> added = takeOptions(argc, argv);
    BenchApplication application(argc, argv);
    // Both sides in the app's style, as the program sets it before its first window.
    QApplication::setStyle(sharedAppStyle());
    qputenv("QUORVEL_HOME", QFile::encodeName(homeFor(sizes)));
    if (!QFileInfo::exists(databaseFile())) {
        std::printf("Writing the heavy user's file (%lld searches; once per size)...\n",
                    seed::seededSnapshotCount(sizes));
        std::fflush(stdout);
        QDir().mkpath(QFileInfo(databaseFile()).path());
        const QString part = databaseFile() + QStringLiteral(".part");
        seed::writeHeavyUser(part, sizes);
        QFile::rename(part, databaseFile());
    }
    benchClock();
    PaintWatch paints;
    paintWatch = &paints;
    if (!home().app) {
        std::fprintf(stderr, "the heavy user's app is not in %s\n", qPrintable(databaseFile()));
        return 1;
    }

    std::vector<char *> args(argv, argv + argc);
    for (std::string &option : added)
        args.push_back(option.data());
    int count = int(args.size());
    args.push_back(nullptr);
    std::printf("Keyword views over %lld searches (%d days, 1,500 phrases in each of %d markets), 1280 x 800 "
                "offscreen\n",
                seed::seededSnapshotCount(sizes), sizes.days, int(sizes.markets.size()));
    using bench::Ratio;
    const int code = bench::runPairs(
        count, args.data(),
        {{"(a) top apps / 10 icon columns", "BM_TopApps_Ours", "BM_TopApps_Reference", Ratio::Time},
         {"(a) by country / 5 market columns", "BM_Markets_Ours", "BM_Markets_Reference", Ratio::Time},
         {"(a) history / 30 day columns", "BM_History_Ours", "BM_History_Reference", Ratio::Time},
         {"(b) map zoom step / KeywordMap alone", "BM_MapZoom_Ours", "BM_MapZoom_Reference", Ratio::Time}});
    maps.reset();

    const HeapFigures heap = heapOfTheViews();

    std::printf("\nGoals (medians in ms):\n");
    printGoal("(a) list to top apps, first painted frame", "BM_TopApps_Ours", "BM_TopApps_Reference", 1.5);
    printGoal("(a) list to by country, first painted frame", "BM_Markets_Ours", "BM_Markets_Reference", 1.5);
    printGoal("(a) list to history, first painted frame", "BM_History_Ours", "BM_History_Reference", 1.5);
    std::printf("(a) worst lateness of a 1 ms timer during our switches: %.2f ms (goal <= 33 ms: %s)\n", worstLateness,
                worstLateness <= 33 ? "met" : "MISSED");
    printGoal("(b) map zoom step to the next painted frame", "BM_MapZoom_Ours", "BM_MapZoom_Reference", 1.2);
    const double heapRatio = heap.reference > 0 ? heap.ours / heap.reference : 0;
    std::printf("(c) heap growth of the four views kept: ours %.2f MiB, reference %.2f MiB, ratio %.2fx (goal <= "
                "1.50x: %s)\n",
                heap.ours / 1048576.0, heap.reference / 1048576.0, heapRatio, heapRatio <= 1.5 ? "met" : "MISSED");
    std::printf("    the process then: %s\n", bench::describe(bench::memoryNow()).c_str());
    std::printf("Shown:");
    for (const auto &[what, rows] : rowCounts)
        std::printf("  %s %d;", what.c_str(), rows);
    std::printf("\n");
    switchPage.reset();
    if (ourHome)
        test::awaitTask(ourHome->container->disposeAll());
    ourHome.reset();
    mainWindow.reset();
    return code;
}
