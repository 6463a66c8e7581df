// An open app's overview over a heavy user's file (one App Store app with 1,500 phrases in
// each of us, de, fr, ru and jp: 7,500 rows; a year of daily searches), offscreen in a
// 1280 × 800 window. Ours and the reference run in turn, ROUNDS times (15 by default); the
// medians and their ratios are printed with the goals:
//   (a) a recompute of every value, beside the keyword history reports it is made of run
//       alone (two in one market, one in all markets): within 1.3x in both views;
//   (b) the overview tab shown, from resolving the workspace controller to the first painted
//       frame of its cards, beside the keywords tab of the same app to its first painted
//       frame of rows: within 1.0x; a period switch to the next painted frame of the moves
//       cards within 0.5x of the overview's show;
//   (c) the heap growth (mallinfo2) of an open overview at most 0.5x that of the keywords
//       page.
// Beside each timed ratio: the processors the process had and the threads each side ran on.
// No pair here has ours on a worker beside a reference on one thread (the recompute and its
// reports both run on the main thread; both shown tabs are ours), so none runs pinned.
//
//   overview_page_bench [--rounds N] [--days N]
// The file is written once per size next to the program and reused.
#include "bench/process_figures.h"
#include "bench/workspace_bench_services.h"
#include "app/core/db/apps_repository.h"
#include "app/core/db/local_database.h"
#include "app/core/development/heavy_user_seed.h"
#include "app/core/services/service_registration.h"
#include "app/keywords/history/keyword_history_report.h"
#include "app/keywords/overview/overview_rows.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/ui/core/app_style.h"
#include "app/ui/overview/overview_page.h"
#include "app/ui/workspace/workspace_page.h"
#include "tests/support/await_task.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QVBoxLayout>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

using namespace quorvel;

namespace {

double nowMs(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

double heapInUse()
{
    return double(bench::heapInUse());
}

// Notes when the window's painting pass that paints a widget the test accepts is done.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(const QElapsedTimer &clock) : m_clock(clock)
    {
        qApp->installEventFilter(this);
        current = this;
    }
    ~PaintWatch() override
    {
        current = nullptr;
        qApp->removeEventFilter(this);
    }
    static inline PaintWatch *current = nullptr;

    void arm(std::function<bool(QWidget *)> accepts)
    {
        m_accepts = std::move(accepts);
        m_paintedAt.reset();
        m_frameDoneAt.reset();
    }
    std::optional<double> wait(int limitMs = 300000)
    {
        QElapsedTimer limit;
        limit.start();
        while (!m_frameDoneAt && limit.elapsed() < limitMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (m_paintedAt && !m_frameDoneAt)
                m_frameDoneAt = nowMs(m_clock);
        }
        m_accepts = nullptr;
        return m_frameDoneAt;
    }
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
    std::function<bool(QWidget *)> m_accepts;
    std::optional<double> m_paintedAt;
    std::optional<double> m_frameDoneAt;
};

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

std::shared_ptr<ServiceContainer> makeContainer()
{
    return bench::makeWorkspaceContainer([](ServiceSeeds &seeds) { addOverviewRows(seeds); });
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

struct OpenPage
{
    std::shared_ptr<WorkspaceController> controller;
    WorkspacePage *page = nullptr;

    OverviewPage *overview() const
    {
        return page ? qobject_cast<OverviewPage *>(page->tabPage(EWorkspaceTab::overview)) : nullptr;
    }
    void close()
    {
        delete page; // before the controller it reads
        page = nullptr;
        if (controller)
            controller->dispose();
        controller.reset();
    }
};

// The page of the app, landing on the overview when `withOverview`, else on its keywords.
OpenPage openPage(ServiceContainer &container, const TrackedApp &app, QWidget *window, bool withOverview)
{
    OpenPage opened;
    TrackedApp copy = app;
    opened.controller = container.makeWith<WorkspaceController>(copy);
    opened.page = withOverview ? new WorkspacePage(*opened.controller, keywordsPageServicesOf(container),
                                                   overviewServicesOf(container), window)
                               : new WorkspacePage(*opened.controller, keywordsPageServicesOf(container), window);
    window->layout()->addWidget(opened.page);
    opened.page->show();
    return opened;
}

bool isOverviewCard(QWidget *widget)
{
    return widget->objectName() == QLatin1String("card/visibility");
}

// Waits until the overview's controller recomputes once more; the time it took, or none.
std::optional<double> timeRecompute(OverviewPageController &overview, const QElapsedTimer &clock,
                                    const std::function<void()> &trigger)
{
    bool done = false;
    double endedAt = 0;
    const QMetaObject::Connection watch = QObject::connect(&overview, &OverviewPageController::recomputed, [&] {
        done = true;
        endedAt = nowMs(clock);
    });
    const double start = nowMs(clock);
    trigger();
    QElapsedTimer limit;
    limit.start();
    while (!done && limit.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QObject::disconnect(watch);
    return done ? std::optional<double>(endedAt - start) : std::nullopt;
}

// The reports a recompute is made of, alone: all active rows, and the rows in scope unless
// every market is in view.
double timeReports(const WorkspaceController &workspace, int period, const VerdictRules &rules,
                   const QElapsedTimer &clock)
{
    const std::shared_ptr<const KeywordTable> table = workspace.loadedKeywords.value();
    std::vector<KeywordRow> active, inScope;
    const QString market = workspace.marketCode.value();
    const bool everyMarket = workspace.allMarkets.value();
    const double start = nowMs(clock);
    for (const KeywordRow &row : table->rows) {
        if (row.keyword.muted)
            continue;
        active.push_back(row);
        if (!everyMarket && row.keyword.marketCode == market)
            inScope.push_back(row);
    }
    const HistoryReport all = buildKeywordHistoryReport(workspace.keywordHistory.value(), period, active, rules);
    std::size_t kept = all.perMarket.size();
    if (!everyMarket)
        kept += buildKeywordHistoryReport(workspace.keywordHistory.value(), period, inScope, rules).summary.keywords;
    const double took = nowMs(clock) - start;
    if (kept == 0)
        std::printf("(no rows in the reports)\n");
    return took;
}

// The threads each timed series ran on, for its printed line.
bench::SeriesThreads seriesThreads;

// The medians, their ratio against the goal, and the range of each side; for timed series, the
// processors and the threads each side ran on.
void printRatio(const char *what, const std::vector<double> &ours, const std::vector<double> &reference, double goal,
                double unit = 1)
{
    const auto range = [unit](const std::vector<double> &values) {
        if (values.empty())
            return std::pair{0.0, 0.0};
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        return std::pair{*low / unit, *high / unit};
    };
    const double a = bench::median(ours) / unit;
    const double b = bench::median(reference) / unit;
    const double ratio = b > 0 ? a / b : 0;
    const auto [oursLow, oursHigh] = range(ours);
    const auto [referenceLow, referenceHigh] = range(reference);
    const int oursThreads = seriesThreads.of(ours), referenceThreads = seriesThreads.of(reference);
    const std::string cores = oursThreads || referenceThreads
        ? "  " + bench::describeCoresAndThreads(bench::processorsAvailable(), oursThreads, referenceThreads)
        : std::string();
    std::printf("%-58s ours %9.2f (%.2f-%.2f)  reference %9.2f (%.2f-%.2f)  ratio %5.2fx  goal <= %.2fx  %s%s\n", what,
                a, oursLow, oursHigh, b, referenceLow, referenceHigh, ratio, goal, ratio <= goal ? "met" : "MISSED",
                cores.c_str());
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int rounds = 15;
    int days = 365;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--days"))
            days = std::max(2, std::atoi(argv[++i]));
    }
    BenchApplication application(argc, argv);
    // Both sides in the app's style, as the program sets it before its first window.
    QApplication::setStyle(sharedAppStyle());
    seed::HeavyUserSizes sizes;
    sizes.days = days;
    const QString home = QDir(QCoreApplication::applicationDirPath())
                             .filePath(QStringLiteral("overview_page_bench-%1x%2x%3")
                                           .arg(sizes.phrases)
                                           .arg(sizes.markets.size())
                                           .arg(sizes.days));
    qputenv("QUORVEL_HOME", QFile::encodeName(home));
    const QString file = LocalDatabase::defaultFilePath();
    if (!QFileInfo::exists(file)) {
        std::printf("Writing the heavy user's file (%lld searches; once per size)...\n",
                    seed::seededSnapshotCount(sizes));
        QDir().mkpath(QFileInfo(file).path());
        seed::writeHeavyUser(file, sizes);
    }

    QWidget window;
    window.setLayout(new QVBoxLayout);
    window.layout()->setContentsMargins(0, 0, 0, 0);
    window.resize(1280, 800);
    window.show();
    QElapsedTimer clock;
    clock.start();
    PaintWatch paints(clock);

    std::vector<double> oursShow, keywordsShow, periodSwitch;
    std::vector<double> oursOneMarket, referenceOneMarket, oursAllMarkets, referenceAllMarkets;
    std::vector<double> overviewHeap, keywordsHeap;
    int missed = 0;

    for (int round = 0; round < rounds; ++round) {
        std::shared_ptr<ServiceContainer> container = makeContainer();
        const std::optional<TrackedApp> app =
            test::awaitTask(container->resolve<AppsRepository>().findAppById(seed::seededAppId(0)));
        if (!app) {
            std::fprintf(stderr, "the heavy user's app is not in %s\n", qPrintable(file));
            return 1;
        }

        // The keywords tab of the app, from resolving the controller to its first rows, over a
        // container of its own: nothing in the loaders' memory, as for the overview below.
        {
            std::shared_ptr<ServiceContainer> own = makeContainer();
            const double heapBefore = heapInUse();
            paints.arm(bench::isKeywordRowLine);
            seriesThreads.look();
            const double start = nowMs(clock);
            OpenPage page = openPage(*own, *app, &window, false);
            if (const std::optional<double> painted = paints.wait()) {
                keywordsShow.push_back(*painted - start);
                seriesThreads.note(keywordsShow);
            } else {
                ++missed;
            }
            waitForLoads(*page.controller);
            QCoreApplication::processEvents();
            keywordsHeap.push_back(heapInUse() - heapBefore);
            page.close();
            QCoreApplication::processEvents();
            test::awaitTask(own->disposeAll());
        }

        // The overview tab of the same app, to its first painted cards.
        const double heapBefore = heapInUse();
        paints.arm(isOverviewCard);
        seriesThreads.look();
        const double start = nowMs(clock);
        OpenPage page = openPage(*container, *app, &window, true);
        if (const std::optional<double> painted = paints.wait()) {
            oursShow.push_back(*painted - start);
            seriesThreads.note(oursShow);
        } else {
            ++missed;
        }
        waitForLoads(*page.controller);
        OverviewPage *overview = page.overview();
        if (!overview) {
            std::fprintf(stderr, "the app did not land on its overview\n");
            return 1;
        }
        // Every figure settled before the heap is read.
        if (!timeRecompute(overview->controller(), clock, [&] { overview->controller().scheduleRecompute(); }))
            std::printf("round %d: no recompute after the loads\n", round + 1);
        QCoreApplication::processEvents();
        overviewHeap.push_back(heapInUse() - heapBefore);

        // A period switch to the next painted frame of the moves cards.
        const int builds = overview->buildCount();
        paints.arm([overview, builds](QWidget *widget) {
            return overview->buildCount() > builds && widget->objectName() == QLatin1String("card/dropped");
        });
        seriesThreads.look();
        const double switched = nowMs(clock);
        overview->controller().setOverviewPeriod(7); // a fresh page starts at 0
        if (const std::optional<double> painted = paints.wait(60000)) {
            periodSwitch.push_back(*painted - switched);
            seriesThreads.note(periodSwitch);
        } else {
            ++missed;
            std::printf("round %d: no frame after the period switch\n", round + 1);
        }
        std::fflush(stdout);

        // Recomputes, in one market and in all, beside the reports alone.
        const VerdictRules rules = overview->controller().verdictRules();
        for (const bool everyMarket : {false, true}) {
            // The view is changed first, and its own recompute let pass.
            const bool changes = everyMarket
                ? !page.controller->allMarkets.value()
                : page.controller->allMarkets.value() || page.controller->marketCode.value() != QLatin1String("us");
            if (changes)
                timeRecompute(overview->controller(), clock, [&] {
                    if (everyMarket)
                        page.controller->setAllMarkets(true);
                    else
                        page.controller->selectMarket(QStringLiteral("us"));
                });
            const int period = overview->controller().overviewPeriod.value() == 7 ? 30 : 7;
            std::vector<double> &oursSeries = everyMarket ? oursAllMarkets : oursOneMarket;
            std::vector<double> &referenceSeries = everyMarket ? referenceAllMarkets : referenceOneMarket;
            seriesThreads.look();
            const std::optional<double> ours =
                timeRecompute(overview->controller(), clock, [&] { overview->controller().setOverviewPeriod(period); });
            if (ours)
                seriesThreads.note(oursSeries);
            seriesThreads.look();
            const double reference = timeReports(*page.controller, period, rules, clock);
            seriesThreads.note(referenceSeries);
            if (ours) {
                oursSeries.push_back(*ours);
                referenceSeries.push_back(reference);
            } else {
                std::printf("round %d: no recompute after the period change\n", round + 1);
                ++missed;
            }
        }
        page.close();
        QCoreApplication::processEvents();
        test::awaitTask(container->disposeAll());
        std::printf("round %d of %d measured\n", round + 1, rounds);
        std::fflush(stdout);
    }

    std::printf("overview_page_bench: %d rounds, %d rows over %d days, medians in ms (heap in KiB)\n", rounds,
                sizes.phrases * int(sizes.markets.size()), sizes.days);
    printRatio("(a) recompute in one market / its two reports alone", oursOneMarket, referenceOneMarket, 1.3);
    printRatio("(a) recompute in all markets / its one report alone", oursAllMarkets, referenceAllMarkets, 1.3);
    printRatio("(b) overview shown / keywords tab shown", oursShow, keywordsShow, 1.0);
    printRatio("(b) period switch to its frame / overview shown", periodSwitch, oursShow, 0.5);
    printRatio("(c) heap growth of the overview / of the keywords page", overviewHeap, keywordsHeap, 0.5, 1024);
    std::printf("    the process then: %s\n", bench::describe(bench::memoryNow()).c_str());
    if (missed > 0)
        std::printf("%d measurements had no frame or no recompute within their limit\n", missed);
    return 0;
}
