// An open app's workspace page over a heavy user's file (App Store apps with 1,500 phrases in
// each of us, de, fr, ru and jp: 7,500 rows each; daily searches), offscreen in a 1280 × 800
// window, beside a reference over the same rows: read with plain sqlite3 calls, built by the
// same row builder into a QStandardItemModel (phrase to verdict, seven columns) shown in a
// QTableView over a QSortFilterProxyModel sorted by volume. Ours and the reference run in turn,
// ROUNDS times (15 by default); the medians, their min-max and the medians' ratios are printed
// with the goals:
//   (a) opening, from resolving the controller (a fresh container: nothing in the loaders'
//       memory) to the first painted frame with rows, beside the reference's read to its first
//       paint: within 1.5x; a 1 ms timer on the main thread never late by more than 33 ms;
//   (b) reopening from memory (the same container again) to the first painted frame: at most
//       0.2x our cold open;
//   (c) a search keystroke ("r" to "recipe", then cleared) to the next painted frame of the
//       table, beside setFilterFixedString (phrase column, case-insensitive) to its next paint:
//       within 2x;
//   (d) the heap growth (mallinfo2) of one open page beside the reference's rows, model and
//       view: at most 1.3x; five pages of five apps sharing phrases, the fifth page's growth
//       within 10 % of the first's;
//   (e) a sort by each column (keyword, market, rank, move, volume, difficulty, verdict, each
//       then flipped; the volume column of a file source beside the reference's volume) to the
//       next painted frame of the table, beside sort(column) on the reference's proxy to its
//       next paint: each within 2x. The file source holds the module's numbers and both its
//       columns are shown, so every column the list can show is drawn;
//   (f) scrolling the rows from top to end in 100 steps: the median step to its painted
//       frame, beside the reference's: within 2x; and how many lines hold cells;
//   (g) after the history read, the settled process's RSS with one page open (a fresh
//       container, before the rounds) beside the reference's heap growth for its rows, model
//       and view: at most 1.5x, and at most 300 MiB; the process's resident peak (VmHWM, started
//       again as the page opens) to the rows on screen and through the history read: at most
//       400 MiB; the time from the page's rows on screen to its history (the placeholder's
//       time): at most 1 s;
//   (h) the history read alone (the 30 days up to the file's last day, the worker's pages
//       handed over; ours maps the file while it reads, a budget of rows through one mapping,
//       up to SQLite's 2 GiB) beside a plain SELECT of each keyword's (phrase, day, ranking)
//       with the app's place found in the text, into a vector of (keyword, day, rank): within
//       1.5x; the same again with both connections mapped; and the heap the read history
//       holds per day of it: at most 0.2 MiB.
//
// Beside each timed ratio: the processors the process had and the threads each side ran on.
// Ours reads and builds its rows on worker threads and the reference does not, so when the
// rounds are done the program runs itself again pinned to one processor and prints it all again.
//
// Each "painted frame" is the end of the window's painting pass that paints the awaited
// widget (for ours a line of rows, for the reference its table's viewport): every widget of
// the frame painted. --to-first-paint times the awaited widget's own paint event instead.
//
//   workspace_page_bench [--rounds N] [--days N] [--apps N] [--to-first-paint] [--memory]
// --memory: (g)'s memory alone, then the program ends (one process per length of history).
// The file is written once per size next to the program (--days: the days of searches, 365
// by default; --apps: the apps of 7,500 rows, 5 by default, the five pages of (d) need 5)
// and reused. The app's clock stands on the file's last day, so the history's window is
// the searched days.
#include "bench/process_figures.h"
#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/db/local_database.h"
#include "app/core/db/sqlite_session.h"
#include "app/core/services/core_holders.h"
#include "app/core/services/service_registration.h"
#include "app/core/util/clock.h"
#include "app/keywords/history/keyword_history_reader.h"
#include "app/keywords/history/keyword_history_services.h"
#include "app/keywords/numbers/builtin_kit.h"
#include "app/keywords/numbers/number_services.h"
#include "app/keywords/ops/keyword_service_rows.h"
#include "app/keywords/scans/scan_services.h"
#include "app/keywords/table/keyword_table_services.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/keywords/workspace/workspace_rows.h"
#include "app/sources/routing/source_service_rows.h"
#include "app/ui/core/app_style.h"
#include "app/ui/keywords/keyword_table_line.h"
#include "app/keywords/table/keyword_row_order.h"
#include "app/keywords/table/keyword_workspace.h"
#include "app/ui/keywords/keyword_table_view.h"
#include "app/ui/workspace/keywords_page.h"
#include "app/ui/workspace/workspace_page.h"
#include "bench/reference_keyword_page.h"
#include "bench/workspace_bench_services.h"
#include "tests/support/await_task.h"
#include "app/core/development/heavy_user_seed.h"
#include "app/core/settings/settings_store.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <memory>

using namespace quorvel;

namespace {

constexpr int memoryRounds = 3;
const QStringList searchSteps{"r", "re", "rec", "reci", "recip", "recipe", ""};

seed::HeavyUserSizes benchSizes(int days, int apps)
{
    seed::HeavyUserSizes sizes;
    sizes.apps = apps;
    sizes.days = days;
    return sizes;
}

// The home the app reads its file from, next to the program, one per size.
QString homeFor(const seed::HeavyUserSizes &sizes)
{
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("workspace_page_bench-%1x%2x%3x%4")
                      .arg(sizes.phrases)
                      .arg(sizes.markets.size())
                      .arg(sizes.days)
                      .arg(sizes.apps));
}

double nowMs(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// "median [min-max]" of the figures.
std::string spread(const std::vector<double> &values)
{
    if (values.empty())
        return "none";
    char text[80];
    std::snprintf(text, sizeof text, "%.2f [%.2f-%.2f]", bench::median(values),
                  *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()));
    return text;
}

size_t heapInUse()
{
    return bench::heapInUse();
}

// The process's resident memory in bytes, as the system counts it.
double residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() * 1024;
    return 0;
}

// Notes, once armed, when the window's painting pass that paints a widget the test accepts
// is done: every widget of that frame painted, not just the first one. With `firstPaint`
// the time of that widget's own paint event instead.
class PaintWatch : public QObject
{
public:
    PaintWatch(const QElapsedTimer &clock, bool firstPaint) : m_clock(clock), m_firstPaint(firstPaint)
    {
        qApp->installEventFilter(this);
        current = this;
    }
    ~PaintWatch() override
    {
        current = nullptr;
        qApp->removeEventFilter(this);
    }
    // The watch the application tells of its painting passes.
    static inline PaintWatch *current = nullptr;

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
                m_frameDoneAt = nowMs(m_clock);
        }
        m_accepts = nullptr;
        return m_firstPaint ? m_paintedAt : m_frameDoneAt;
    }
    // From the application after it delivered an event of that type.
    void delivered(QEvent::Type type)
    {
        if (type == QEvent::UpdateRequest && m_paintedAt && !m_frameDoneAt)
            m_frameDoneAt = nowMs(m_clock);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_accepts && !m_paintedAt && watched->isWidgetType() &&
            m_accepts(static_cast<QWidget *>(watched)))
            m_paintedAt = nowMs(m_clock);
        return false;
    }

private:
    const QElapsedTimer &m_clock;
    bool m_firstPaint;
    std::function<bool(QWidget *)> m_accepts;
    std::optional<double> m_paintedAt;
    std::optional<double> m_frameDoneAt;
};

// Tells the paint watch when a window's painting pass (its update request) is over.
class BenchApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        const bool done = QApplication::notify(receiver, event);
        if (PaintWatch::current)
            PaintWatch::current->delivered(type);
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
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    double stop()
    {
        m_timer.stop();
        return std::max(m_worst, double(m_clock.nsecsElapsed()) / 1e6 - m_last - 1.0);
    }
    double worst() const { return m_worst; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_last = 0;
    double m_worst = 0;
};

// One of our pages in the window, over a container.
struct OurPage
{
    std::shared_ptr<WorkspaceController> controller;
    WorkspacePage *page = nullptr;

    void close()
    {
        delete page; // before the controller it reads
        page = nullptr;
        if (controller)
            controller->dispose();
        controller.reset();
    }
};

// `onHistory` is told each time the page's history is set.
OurPage openOurs(ServiceContainer &container, const TrackedApp &app, QWidget *window,
                 std::function<void()> onHistory = {})
{
    OurPage opened;
    TrackedApp copy = app;
    opened.controller = container.makeWith<WorkspaceController>(copy);
    if (onHistory)
        QObject::connect(&opened.controller->keywordHistory, &SharedValueBase::changed, std::move(onHistory));
    opened.page = new WorkspacePage(*opened.controller, keywordsPageServicesOf(container), window);
    window->layout()->addWidget(opened.page);
    opened.page->show();
    return opened;
}

bool waitForLoads(const WorkspaceController &controller)
{
    QElapsedTimer limit;
    limit.start();
    while (
        (controller.keywordsLoading.value() || controller.keywordsLoadRunning() || controller.historyLoadRunning()) &&
        limit.elapsed() < 300000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return limit.elapsed() < 300000;
}

using ReferencePage = bench::ReferenceKeywordPage;

ReferencePage openReference(const QString &file, const QString &appId, const VerdictRules &rules, QWidget *window)
{
    return bench::openReferenceKeywordPage(file, appId, rules, window);
}

// One place of the reference's history read.
struct ReferencePlace
{
    QString keyword;
    QString day;
    int rank = 0; // 0: not listed
};

// The reference's history read: per market a plain SELECT of (phrase, day, ranking) over the
// keywords' phrases (400 to a statement) and the window's days, the app's place found as the
// quoted id's place among the ranking's separators (the seeded ids hold no commas).
std::vector<ReferencePlace> readReferencePlaces(const QString &file, const std::vector<TrackedKeyword> &keywords,
                                                const QString &storeId, const QStringList &days, qint64 mmapBytes = 0)
{
    std::vector<ReferencePlace> places;
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (mmapBytes > 0)
        sqlite3_exec(db, QByteArray("PRAGMA mmap_size = " + QByteArray::number(mmapBytes)).constData(), nullptr,
                     nullptr, nullptr);
    std::map<QString, QStringList> phrasesOfMarket;
    for (const TrackedKeyword &keyword : keywords)
        phrasesOfMarket[keyword.marketCode] << keyword.phrase;
    const QByteArray quoted = ('"' + storeId + '"').toUtf8();
    for (auto &[market, phrases] : phrasesOfMarket) {
        phrases.removeDuplicates();
        for (qsizetype start = 0; start < phrases.size(); start += 400) {
            const QStringList batch = phrases.mid(start, 400);
            const QString sql = QStringLiteral("SELECT phrase, day, ranking FROM d_b_snapshot_items WHERE market_code "
                                               "= ? AND day IN (%1) AND phrase IN (%2)")
                                    .arg(QStringList(days.size(), QStringLiteral("?")).join(QLatin1Char(',')),
                                         QStringList(batch.size(), QStringLiteral("?")).join(QLatin1Char(',')));
            sqlite3_stmt *statement = nullptr;
            sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr);
            int at = 1;
            const QStringList marketList{market};
            std::vector<QByteArray> texts; // bound until the statement is done
            for (const QStringList *list : {&marketList, &days, &batch})
                for (const QString &text : *list) {
                    texts.push_back(text.toUtf8());
                    sqlite3_bind_text(statement, at++, texts.back().constData(), int(texts.back().size()),
                                      SQLITE_TRANSIENT);
                }
            while (sqlite3_step(statement) == SQLITE_ROW) {
                const QByteArrayView ranking(reinterpret_cast<const char *>(sqlite3_column_text(statement, 2)),
                                             sqlite3_column_bytes(statement, 2));
                const qsizetype found = ranking.indexOf(quoted);
                places.push_back(
                    ReferencePlace{QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)),
                                                     sqlite3_column_bytes(statement, 0)),
                                   QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 1)),
                                                     sqlite3_column_bytes(statement, 1)),
                                   found < 0 ? 0 : int(ranking.first(found).count(',')) + 1});
            }
            sqlite3_finalize(statement);
        }
    }
    sqlite3_close(db);
    return places;
}

struct Figures
{
    std::vector<double> oursOpen, referenceOpen, reopen, oursKey, referenceKey;
    std::vector<double> oursKeyRows; // of a keystroke's time, until the rows are worked out
    std::vector<double> latenessToPaint; // each cold open's worst
    std::vector<double> worstLateness;
    std::map<std::string, int> missedPaints; // by what was measured
    // By sort, ours and the reference's, in the order of `sortSteps`.
    std::map<std::string, std::vector<double>> oursSort, referenceSort;
    std::vector<std::string> sortOrder;
    std::vector<double> oursScroll, referenceScroll;
    int linesWithCells = 0;
    int rowsShown = 0;
    // (g), (h)
    std::vector<double> pageResident, referenceHeap, placeholder;
    std::vector<double> peakToRows, peakThroughHistory; // VmHWM in MiB, started again at the open
    std::vector<double> oursHistoryRead, referenceHistoryRead, historyHeapPerDay;
    std::vector<double> historyHeap, historyDays;
    std::vector<double> oursMappedRead, referenceMappedRead; // both connections with mmap_size
    // The process right after the history reads and with the five pages open: the heap above
    // misses the blocks glibc serves by mmap, the resident set and its peak do not.
    bench::MemoryFigures afterHistoryReads, withPagesOpen;
};

// A sort of ours beside the reference's column of the same meaning.
struct SortStep
{
    std::string name;
    std::optional<KeywordColumn> column; // none: the first extra source column
    int referenceColumn;
};

const std::vector<SortStep> sortSteps{
    {"keyword", KeywordColumn::keyword, 0}, {"market", KeywordColumn::market, 1},
    {"rank", KeywordColumn::rank, 2},       {"move", KeywordColumn::change, 3},
    {"volume", KeywordColumn::volume, 4},   {"difficulty", KeywordColumn::difficulty, 5},
    {"verdict", KeywordColumn::verdict, 6}, {"source column", std::nullopt, 4},
};

constexpr int scrollSteps = 100;

// The scrolling body of our table (not its sideways area).
QAbstractScrollArea *bodyOf(KeywordTableView *table)
{
    return table ? table->body() : nullptr;
}

// Ours and the reference's figures as "median [min-max]", the ratio of the medians and the goal.
// The threads each timed series ran on, for its printed line.
bench::SeriesThreads seriesThreads;

// A timed figure into its series, with the threads that ran since the measurement's look.
void record(std::vector<double> &series, double ms)
{
    seriesThreads.note(series);
    series.push_back(ms);
}

// For timed series, the processors and the threads each side ran on follow the goal.
void printRatio(const char *what, const std::vector<double> &ours, const std::vector<double> &reference, double goal,
                bool below = true)
{
    const double reference50 = bench::median(reference);
    const double ratio = reference50 > 0 ? bench::median(ours) / reference50 : 0;
    const bool met = below ? ratio <= goal : ratio >= goal;
    const int oursThreads = seriesThreads.of(ours), referenceThreads = seriesThreads.of(reference);
    const std::string cores = oursThreads || referenceThreads
        ? "  " + bench::describeCoresAndThreads(bench::processorsAvailable(), oursThreads, referenceThreads)
        : std::string();
    std::printf("%-54s ours %-26s reference %-26s ratio %5.2fx  goal %s%.2fx  %s%s\n", what, spread(ours).c_str(),
                spread(reference).c_str(), ratio, below ? "<= " : ">= ", goal, met ? "met" : "MISSED", cores.c_str());
}

// (g)'s memory: the settled page beside the reference's heap and the goals of its own, and the
// resident peak of the open.
void printMemoryGoals(const Figures &figures, const seed::HeavyUserSizes &sizes)
{
    printRatio("(g) settled page RSS after the history read (MiB)", figures.pageResident, figures.referenceHeap, 1.5);
    const auto highest = [](const std::vector<double> &values) {
        return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
    };
    std::printf("(g) settled page RSS, %d days stored: %s MiB (goal <= 300 MiB: %s)\n", sizes.days,
                spread(figures.pageResident).c_str(),
                !figures.pageResident.empty() && highest(figures.pageResident) <= 300 ? "met" : "MISSED");
    if (figures.peakThroughHistory.empty()) {
        std::printf("(g) resident peak: not known (/proc/self/clear_refs could not be written)\n");
        return;
    }
    std::printf("(g) resident peak (VmHWM), %d days stored: to the rows on screen %s MiB, through the history read "
                "%s MiB (goal <= 400 MiB: %s)\n",
                sizes.days, spread(figures.peakToRows).c_str(), spread(figures.peakThroughHistory).c_str(),
                highest(figures.peakThroughHistory) <= 400 ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int rounds = 15;
    int days = 365;
    int apps = 5;
    bool toFirstPaint = false;
    bool memoryOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--to-first-paint"))
            toFirstPaint = true;
        else if (!std::strcmp(argv[i], "--memory"))
            memoryOnly = true;
        else if (i + 1 == argc)
            break;
        else if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--days"))
            days = std::max(2, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--apps"))
            apps = std::max(1, std::atoi(argv[++i]));
    }
    BenchApplication application(argc, argv);
    // Both sides in the app's style, as the program sets it before its first window.
    QApplication::setStyle(sharedAppStyle());
    const seed::HeavyUserSizes sizes = benchSizes(days, apps);
    setAppClock(std::make_shared<bench::SeededDayClock>(sizes.lastDay));
    const QString home = homeFor(sizes);
    qputenv("QUORVEL_HOME", QFile::encodeName(home));
    const QString file = LocalDatabase::defaultFilePath();
    if (!QFileInfo::exists(file)) {
        std::printf("Writing the heavy user's file (%lld searches, %d apps; once per size)...\n",
                    seed::seededSnapshotCount(sizes), sizes.apps);
        QDir().mkpath(QFileInfo(file).path());
        seed::writeHeavyUser(file, sizes);
    }
    const VerdictRules rules = verdictRulesOf(VerdictBars(), readShippedBuiltInKit().calibration);

    // The module's numbers as a file source of the settings, its volume and difficulty columns
    // shown beside the main ones (a file source's columns show by default).
    {
        std::shared_ptr<ServiceContainer> container = bench::makeWorkspaceContainer();
        auto &settings = container->resolve<SettingsStore>();
        AppSettings withSource = settings.current();
        const bool named = std::any_of(withSource.numberFiles.begin(), withSource.numberFiles.end(),
                                       [](const auto &source) { return source.id == seed::seededModule; });
        if (!named) {
            withSource.numberFiles.push_back({seed::seededModule, QStringLiteral("Volumes"), NumberSourceKind::file});
            test::awaitTask(settings.saveSettings(withSource));
        }
        test::awaitTask(container->disposeAll());
    }

    QWidget window;
    window.setLayout(new QVBoxLayout);
    window.layout()->setContentsMargins(0, 0, 0, 0);
    window.resize(1280, 800);
    window.show();
    QElapsedTimer clock;
    clock.start();
    PaintWatch paints(clock, toFirstPaint);
    Figures figures;

    const auto appOf = [](ServiceContainer &container, int index) {
        return test::awaitTask(container.resolve<AppsRepository>().findAppById(seed::seededAppId(index)));
    };

    // (g) Before the rounds, so nothing of them stays in the process: one page of ours opened
    // in a fresh container, its history read and the page settled; then the reference's heap.
    for (int round = 0; round < memoryRounds; ++round) {
        {
            std::shared_ptr<ServiceContainer> container = bench::makeWorkspaceContainer();
            const std::optional<TrackedApp> app = appOf(*container, 0);
            if (!app) {
                std::fprintf(stderr, "the heavy user's app is not in %s\n", qPrintable(file));
                return 1;
            }
            std::optional<double> historyAt;
            paints.arm(bench::isKeywordRowLine);
            const bool peakStarted = bench::resetResidentPeak();
            OurPage page = openOurs(*container, *app, &window, [&] { historyAt = nowMs(clock); });
            const std::optional<double> painted = paints.wait();
            if (peakStarted)
                figures.peakToRows.push_back(double(bench::memoryNow().peakKiB) / 1024.0);
            waitForLoads(*page.controller);
            if (peakStarted)
                figures.peakThroughHistory.push_back(double(bench::memoryNow().peakKiB) / 1024.0);
            for (int turn = 0; turn < 20; ++turn)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            figures.pageResident.push_back(residentBytes() / 1048576.0);
            if (painted && historyAt)
                figures.placeholder.push_back(std::max(0.0, *historyAt - *painted));
            page.close();
            test::awaitTask(container->disposeAll());
        }
        malloc_trim(0);
        const size_t before = heapInUse();
        ReferencePage reference = openReference(file, seed::seededAppId(0), rules, &window);
        paints.arm([](QWidget *widget) { return qobject_cast<QTableView *>(widget->parentWidget()); });
        paints.wait();
        figures.referenceHeap.push_back(double(heapInUse() - before) / 1048576.0);
        reference.close();
        malloc_trim(0);
    }

    if (memoryOnly) {
        printMemoryGoals(figures, sizes);
        return 0;
    }

    // (h) The history read alone, ours and the reference's in turn.
    {
        std::shared_ptr<ServiceContainer> container = bench::makeWorkspaceContainer();
        const std::optional<TrackedApp> app = appOf(*container, 0);
        const std::vector<TrackedKeyword> keywords =
            test::awaitTask(container->resolve<KeywordsStore>().loadAppKeywords(seed::seededAppId(0)));
        const QString today = sizes.lastDay.toString(Qt::ISODate);
        LocalDatabase &database = container->resolve<LocalDatabase>();
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer watch;
            seriesThreads.look();
            watch.start();
            KeywordHistory history = test::awaitTask(readKeywordHistory(database, *app, keywords, today));
            record(figures.oursHistoryRead, double(watch.nsecsElapsed()) / 1e6);
            // What the history holds: the heap with it beside the heap once it is let go, with
            // the awaited futures' watchers (each holds a copy until its deferred delete).
            const double with = double(heapInUse());
            figures.historyDays.push_back(double(history.days.size()));
            const qint64 keywordsHeld = qint64(history.ranks().size());
            const qsizetype daysHeld = history.days.size();
            history = KeywordHistory();
            database.run([](SqliteSession &) {}).waitForFinished();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const double held = with - double(heapInUse());
            figures.historyHeap.push_back(held / 1048576.0);
            if (daysHeld > 0)
                figures.historyHeapPerDay.push_back(held / 1048576.0 / double(daysHeld));

            seriesThreads.look();
            watch.restart();
            const std::vector<ReferencePlace> places =
                readReferencePlaces(file, keywords, *app->storeId, historyDayKeys(today));
            record(figures.referenceHistoryRead, double(watch.nsecsElapsed()) / 1e6);
            if (round == 0)
                std::printf("(h) the history read holds %lld keywords on %lld days; the reference %zu places\n",
                            keywordsHeld, qint64(figures.historyDays.back()), places.size());
        }
        // The same with the file mapped on both connections, to tell the page reads' share.
        const qint64 fileBytes = QFileInfo(file).size();
        database
            .run([fileBytes](SqliteSession &session) {
                session.execute(QStringLiteral("PRAGMA mmap_size = %1").arg(fileBytes));
            })
            .waitForFinished();
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer watch;
            seriesThreads.look();
            watch.start();
            const KeywordHistory history = test::awaitTask(readKeywordHistory(database, *app, keywords, today));
            record(figures.oursMappedRead, double(watch.nsecsElapsed()) / 1e6);
            seriesThreads.look();
            watch.restart();
            const std::vector<ReferencePlace> places =
                readReferencePlaces(file, keywords, *app->storeId, historyDayKeys(today), fileBytes);
            record(figures.referenceMappedRead, double(watch.nsecsElapsed()) / 1e6);
        }
        figures.afterHistoryReads = bench::memoryNow();
        test::awaitTask(container->disposeAll());
    }

    for (int round = 0; round < rounds; ++round) {
        // Ours, cold: a fresh container, then from resolving the controller to the first
        // painted frame with rows.
        {
            std::shared_ptr<ServiceContainer> container = bench::makeWorkspaceContainer();
            const std::optional<TrackedApp> app = appOf(*container, 0);
            if (!app) {
                std::fprintf(stderr, "the heavy user's app is not in %s\n", qPrintable(file));
                return 1;
            }
            LatenessWatch lateness;
            paints.arm(bench::isKeywordRowLine);
            lateness.start();
            seriesThreads.look();
            const double start = nowMs(clock);
            std::optional<double> historyAt;
            OurPage page = openOurs(*container, *app, &window, [&] { historyAt = nowMs(clock); });
            const std::optional<double> painted = paints.wait();
            seriesThreads.note(figures.oursOpen);
            figures.latenessToPaint.push_back(lateness.worst());
            waitForLoads(*page.controller);
            figures.worstLateness.push_back(lateness.stop());
            if (painted && historyAt)
                figures.placeholder.push_back(std::max(0.0, *historyAt - *painted));
            if (painted)
                figures.oursOpen.push_back(*painted - start);
            else
                ++figures.missedPaints["our open"];
            page.close();

            // Again from the loaders' memory.
            paints.arm(bench::isKeywordRowLine);
            seriesThreads.look();
            const double again = nowMs(clock);
            page = openOurs(*container, *app, &window);
            if (const std::optional<double> shown = paints.wait())
                record(figures.reopen, *shown - again);
            else
                ++figures.missedPaints["our reopen"];
            waitForLoads(*page.controller);

            // The search, a keystroke at a time, each to the next paint of the table after its rows.
            QLineEdit *search = page.page->keywordsPage()->searchField();
            for (const QString &text : searchSteps) {
                bool rowsChanged = false;
                double changedAt = 0;
                const QMetaObject::Connection watch =
                    QObject::connect(&page.controller->keywords(), &KeywordWorkspace::shownRowsChanged, [&] {
                        rowsChanged = true;
                        changedAt = nowMs(clock);
                    });
                KeywordsPage *keywords = page.page->keywordsPage();
                paints.arm([&](QWidget *widget) {
                    KeywordTableView *table = keywords->table();
                    return rowsChanged && table && table->isAncestorOf(widget);
                });
                seriesThreads.look();
                const double typed = nowMs(clock);
                search->setText(text);
                if (const std::optional<double> shown = paints.wait(10000)) {
                    record(figures.oursKey, *shown - typed);
                    figures.oursKeyRows.push_back(changedAt - typed);
                } else
                    ++figures.missedPaints["our keystroke \"" + text.toStdString() + "\""];
                QObject::disconnect(watch);
            }
            // (e) Each sort, then the same again flipped, to the next paint of the table's lines.
            KeywordWorkspace &workspace = page.controller->keywords();
            // The file source's volume column, shown.
            std::optional<ExtraNumberColumn> sourceColumn;
            for (const NumberColumnPick &pick : workspace.numberColumnPicks())
                if (pick.shown && pick.column.sourceId == seed::seededModule &&
                    pick.column.kind == NumberKind::volume) {
                    sourceColumn = pick.column;
                    break;
                }
            if (!sourceColumn)
                ++figures.missedPaints["the file source's column, not shown"];
            for (const SortStep &step : sortSteps) {
                if (!step.column && !sourceColumn)
                    continue;
                for (const bool flipped : {false, true}) {
                    const std::string name = step.name + (flipped ? ", flipped" : "");
                    if (round == 0 &&
                        std::find(figures.sortOrder.begin(), figures.sortOrder.end(), name) == figures.sortOrder.end())
                        figures.sortOrder.push_back(name);
                    KeywordsPage *keywords = page.page->keywordsPage();
                    paints.arm([keywords](QWidget *widget) {
                        KeywordTableView *table = keywords->table();
                        return table && bench::isKeywordRowLine(widget) && table->isAncestorOf(widget);
                    });
                    seriesThreads.look();
                    const double pressed = nowMs(clock);
                    if (step.column)
                        workspace.setKeywordSort(*step.column);
                    else
                        workspace.setSourceSort(sourceColumn->sourceId, sourceColumn->kind);
                    if (const std::optional<double> shown = paints.wait(10000))
                        record(figures.oursSort[name], *shown - pressed);
                    else
                        ++figures.missedPaints["our sort by " + name];
                }
            }
            // (f) From the top to the end in 100 steps, each to its painted frame.
            if (KeywordTableView *table = page.page->keywordsPage()->table();
                QAbstractScrollArea *body = bodyOf(table)) {
                QScrollBar *bar = body->verticalScrollBar();
                bar->setValue(0);
                QCoreApplication::processEvents();
                for (int i = 1; i <= scrollSteps; ++i) {
                    paints.arm([body](QWidget *widget) {
                        return bench::isKeywordRowLine(widget) && body->isAncestorOf(widget);
                    });
                    const int from = bar->value();
                    seriesThreads.look();
                    const double moved = nowMs(clock);
                    bar->setValue(bar->maximum() * i / scrollSteps);
                    if (bar->value() == from)
                        continue; // nothing moved, nothing to paint
                    if (const std::optional<double> shown = paints.wait(10000))
                        record(figures.oursScroll, *shown - moved);
                    else
                        ++figures.missedPaints["our scroll step"];
                }
                int holding = 0;
                for (KeywordTableLine *line : table->lines())
                    holding += line->isVisible() && bench::isKeywordRowLine(line);
                figures.linesWithCells = std::max(figures.linesWithCells, holding);
                figures.rowsShown = int(table->entries().entries.size());
            }
            page.close();
            test::awaitTask(container->disposeAll());
        }
        // The reference: its read to its first paint, then its filter.
        {
            paints.arm([](QWidget *widget) { return qobject_cast<QTableView *>(widget->parentWidget()); });
            seriesThreads.look();
            const double start = nowMs(clock);
            ReferencePage page = openReference(file, seed::seededAppId(0), rules, &window);
            if (const std::optional<double> painted = paints.wait())
                record(figures.referenceOpen, *painted - start);
            else
                ++figures.missedPaints["reference open"];
            for (const QString &text : searchSteps) {
                QWidget *viewport = page.view->viewport();
                paints.arm([viewport](QWidget *widget) { return widget == viewport; });
                seriesThreads.look();
                const double typed = nowMs(clock);
                page.proxy->setFilterFixedString(text);
                // The same rows as before repaint nothing by themselves; ours builds its table again.
                page.view->viewport()->update();
                if (const std::optional<double> shown = paints.wait(10000))
                    record(figures.referenceKey, *shown - typed);
                else
                    ++figures.missedPaints["reference keystroke \"" + text.toStdString() + "\""];
            }
            // (e) Its sort by the column of the same meaning, then flipped.
            for (const SortStep &step : sortSteps) {
                for (const bool flipped : {false, true}) {
                    const std::string name = step.name + (flipped ? ", flipped" : "");
                    QWidget *viewport = page.view->viewport();
                    paints.arm([viewport](QWidget *widget) { return widget == viewport; });
                    const bool ascending = step.column ? defaultSortAscending(*step.column) != flipped : flipped;
                    seriesThreads.look();
                    const double pressed = nowMs(clock);
                    page.proxy->sort(step.referenceColumn, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
                    page.view->viewport()->update();
                    if (const std::optional<double> shown = paints.wait(10000))
                        record(figures.referenceSort[name], *shown - pressed);
                    else
                        ++figures.missedPaints["reference sort by " + name];
                }
            }
            // (f) Its scrolling, the same 100 steps.
            {
                QScrollBar *bar = page.view->verticalScrollBar();
                bar->setValue(0);
                QCoreApplication::processEvents();
                QWidget *viewport = page.view->viewport();
                for (int i = 1; i <= scrollSteps; ++i) {
                    paints.arm([viewport](QWidget *widget) { return widget == viewport; });
                    const int from = bar->value();
                    seriesThreads.look();
                    const double moved = nowMs(clock);
                    bar->setValue(bar->maximum() * i / scrollSteps);
                    if (bar->value() == from)
                        continue;
                    if (const std::optional<double> shown = paints.wait(10000))
                        record(figures.referenceScroll, *shown - moved);
                    else
                        ++figures.missedPaints["reference scroll step"];
                }
            }
            page.close();
        }
        std::fprintf(stderr, "round %d of %d\n", round + 1, rounds);
    }

    // (d) The heap: one of our pages, the reference's rows, model and view; then five pages.
    malloc_trim(0);
    size_t before = heapInUse();
    ReferencePage reference = openReference(file, seed::seededAppId(0), rules, &window);
    paints.arm([](QWidget *widget) { return qobject_cast<QTableView *>(widget->parentWidget()); });
    paints.wait();
    const double referenceHeap = double(heapInUse() - before);
    reference.close();
    malloc_trim(0);

    std::shared_ptr<ServiceContainer> container = bench::makeWorkspaceContainer();
    std::vector<std::optional<TrackedApp>> tracked;
    for (int a = 0; a < apps; ++a)
        tracked.push_back(appOf(*container, a));
    std::vector<OurPage> pages;
    std::vector<double> pageHeap;
    for (int a = 0; a < apps; ++a) {
        // The shell keeps the pages it opened, hidden but the one shown.
        for (OurPage &shown : pages)
            shown.page->hide();
        malloc_trim(0);
        before = heapInUse();
        paints.arm(bench::isKeywordRowLine);
        pages.push_back(openOurs(*container, *tracked[size_t(a)], &window));
        paints.wait();
        waitForLoads(*pages.back().controller);
        QCoreApplication::processEvents();
        pageHeap.push_back(double(heapInUse()) - double(before));
    }
    figures.withPagesOpen = bench::memoryNow();
    for (OurPage &page : pages)
        page.close();
    test::awaitTask(container->disposeAll());

    std::printf("\nWorkspace page over %lld searches (%d days, %d apps of 7,500 rows), 1280 x 800 offscreen, "
                "%d rounds; medians [min-max] in ms unless said\n",
                seed::seededSnapshotCount(sizes), sizes.days, sizes.apps, rounds);
    printRatio("(a) open to the first painted frame with rows", figures.oursOpen, figures.referenceOpen, 1.5);
    // Each cold open's worst lateness; the goal holds for the worst of them.
    const double worstOfAll = figures.worstLateness.empty()
        ? 0
        : *std::max_element(figures.worstLateness.begin(), figures.worstLateness.end());
    std::printf("(a) worst lateness of a 1 ms timer per open, to the first paint: %s ms, until the history is read "
                "too: %s ms (goal <= 33 ms: %s)\n",
                spread(figures.latenessToPaint).c_str(), spread(figures.worstLateness).c_str(),
                !figures.worstLateness.empty() && worstOfAll <= 33 ? "met" : "MISSED");
    printRatio("(b) reopen from memory beside our cold open", figures.reopen, figures.oursOpen, 0.2);
    printRatio("(c) a search keystroke to the next painted frame", figures.oursKey, figures.referenceKey, 2.0);
    std::printf("(c) ours: the rows worked out after %s ms, the rest to the paint\n",
                spread(figures.oursKeyRows).c_str());
    std::printf("(c) slowest keystroke: ours %.2f ms, reference %.2f ms\n",
                *std::max_element(figures.oursKey.begin(), figures.oursKey.end()),
                *std::max_element(figures.referenceKey.begin(), figures.referenceKey.end()));
    printRatio("(d) heap growth of one page, history read (MiB)", {pageHeap.front() / 1048576.0},
               {referenceHeap / 1048576.0}, 1.3);
    for (size_t a = 0; a < pageHeap.size(); ++a)
        std::printf("(d) page %zu of %d: %.2f MiB\n", a + 1, apps, pageHeap[a] / 1048576.0);
    if (pageHeap.size() > 1) {
        const double drift = pageHeap.front() > 0 ? pageHeap.back() / pageHeap.front() - 1.0 : 0;
        std::printf("(d) the last page beside the first: %+.1f %% (goal within 10 %%: %s)\n", drift * 100,
                    std::abs(drift) <= 0.10 ? "met" : "MISSED");
    }
    std::printf("(d) the process with the pages open: %s\n", bench::describe(figures.withPagesOpen).c_str());
    for (const std::string &name : figures.sortOrder)
        printRatio(("(e) sort by " + name + " to the next painted frame").c_str(), figures.oursSort[name],
                   figures.referenceSort[name], 2.0);
    printRatio("(f) a scroll step to its painted frame", figures.oursScroll, figures.referenceScroll, 2.0);
    std::printf("(f) lines holding cells: %d of %d rows\n", figures.linesWithCells, figures.rowsShown);
    printMemoryGoals(figures, sizes);
    const double slowestPlaceholder =
        figures.placeholder.empty() ? 0 : *std::max_element(figures.placeholder.begin(), figures.placeholder.end());
    std::printf("(g) rows on screen to the history: %s ms (goal never > 1000 ms: %s)\n",
                spread(figures.placeholder).c_str(),
                !figures.placeholder.empty() && slowestPlaceholder <= 1000 ? "met" : "MISSED");
    printRatio("(h) the history read beside a plain SELECT", figures.oursHistoryRead, figures.referenceHistoryRead,
               1.5);
    printRatio("(h) the same, both connections with mmap_size", figures.oursMappedRead, figures.referenceMappedRead,
               1.5);
    std::printf("(h) the read history's heap: %s MiB, per day of it %s MiB (goal <= 0.2 MiB: %s)\n",
                spread(figures.historyHeap).c_str(), spread(figures.historyHeapPerDay).c_str(),
                !figures.historyHeapPerDay.empty() && bench::median(figures.historyHeapPerDay) <= 0.2 ? "met"
                                                                                                      : "MISSED");
    std::printf("(h) the process after the reads: %s\n", bench::describe(figures.afterHistoryReads).c_str());
    for (const auto &[what, count] : figures.missedPaints)
        std::printf("%s: no paint within the limit %d times (left out)\n", what.c_str(), count);
    // Ours reads and builds its rows on worker threads and the reference does not.
    std::fflush(stdout);
    return bench::isRunAgainPinned() ? 0 : bench::runAgainPinned(argv);
}
