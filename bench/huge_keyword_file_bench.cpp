// A careless import: one App Store app tracking a huge number of phrases (1,500,000 by
// default) in one market, with few or no searches (none by default). Its workspace page is
// opened offscreen in a 1280 × 800 window, from resolving the controller to the first painted
// frame with rows, beside a reference over the same rows from the same file: read with plain
// sqlite3 calls, built by the same row builder into a QStandardItemModel (phrase to verdict,
// seven columns) shown in a QTableView over a QSortFilterProxyModel sorted by volume, from
// opening the file to its table's first paint.
//
// Each side runs in a process of its own, so their peaks (VmHWM) do not mix; the sides take
// turns, ROUNDS times (3 by default). Printed: the medians [min-max] of the opens and their
// ratio (goal: within 2x), and each side's resident set and peak at its first frame and once
// settled (ours: its history read too; goal: under 2 GiB), with the processors and the load.
//
//   huge_keyword_file_bench [--keywords N] [--days N] [--rounds N]
// The file is written once per size next to the program and reused. Start small (150,000 and
// 500,000) before the full size: the reference alone holds gigabytes at 1,500,000.
#include "app/core/db/apps_repository.h"
#include "app/core/db/local_database.h"
#include "app/core/development/heavy_user_seed.h"
#include "app/core/services/core_holders.h"
#include "app/core/services/service_registration.h"
#include "app/core/settings/settings_store.h"
#include "app/core/util/clock.h"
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
#include "app/ui/keywords/keyword_table_view.h"
#include "app/ui/workspace/keywords_page.h"
#include "app/ui/workspace/workspace_page.h"
#include "bench/heavy_user_file.h"
#include "bench/process_figures.h"
#include "bench/reference_keyword_page.h"
#include "bench/workspace_bench_services.h"
#include "tests/support/await_task.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace quorvel;

namespace {

constexpr double residentGoalMiB = 2048;
constexpr double openGoal = 2.0;
constexpr int paintLimitMs = 15 * 60 * 1000;

struct Options
{
    int keywords = 1'500'000;
    int days = 0;
    int rounds = 3;
    QString side; // "ours" or "reference" in a side's own process
};

seed::HeavyUserSizes sizesOf(const Options &options)
{
    seed::HeavyUserSizes sizes;
    sizes.apps = 1;
    sizes.phrases = options.keywords;
    sizes.markets = {QStringLiteral("us")};
    sizes.days = options.days;
    return sizes;
}

// The home the app reads its file from, next to the program, one per size.
QString homeFor(const seed::HeavyUserSizes &sizes)
{
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("huge_keyword_file_bench-%1x%2x%3")
                      .arg(sizes.phrases)
                      .arg(sizes.markets.size())
                      .arg(sizes.days));
}

double nowMs(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// Notes the end of the window's painting pass that paints a widget `accepts` takes: every
// widget of that frame painted.
class FramePaintWatch : public QObject
{
public:
    explicit FramePaintWatch(std::function<bool(QWidget *)> accepts) : m_accepts(std::move(accepts))
    {
        qApp->installEventFilter(this);
    }
    ~FramePaintWatch() override { qApp->removeEventFilter(this); }

    // Runs the event loop until that frame was painted; false after the limit.
    bool wait()
    {
        QElapsedTimer limit;
        limit.start();
        while (!m_painted && limit.elapsed() < paintLimitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // The pass that painted the widget is over once processEvents returns from it.
        return m_painted;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && m_accepts(static_cast<QWidget *>(watched)))
            m_painted = true;
        return false;
    }

private:
    std::function<bool(QWidget *)> m_accepts;
    bool m_painted = false;
};

// What one side's process measured, as it prints it for the program that ran it.
struct SideFigures
{
    double openMs = 0;
    qint64 rows = 0;
    bench::MemoryFigures atFrame, settled;
};

void printSideFigures(const SideFigures &figures)
{
    std::printf("side-figures %.3f %lld %lld %lld %lld %lld\n", figures.openMs, figures.rows,
                qint64(figures.atFrame.residentKiB), qint64(figures.atFrame.peakKiB),
                qint64(figures.settled.residentKiB), qint64(figures.settled.peakKiB));
    std::fflush(stdout);
}

std::optional<SideFigures> parseSideFigures(const QByteArray &output)
{
    for (const QByteArray &line : output.split('\n')) {
        if (!line.startsWith("side-figures "))
            continue;
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 7)
            return std::nullopt;
        SideFigures figures;
        figures.openMs = parts[1].toDouble();
        figures.rows = parts[2].toLongLong();
        figures.atFrame.residentKiB = parts[3].toLongLong();
        figures.atFrame.peakKiB = parts[4].toLongLong();
        figures.settled.residentKiB = parts[5].toLongLong();
        figures.settled.peakKiB = parts[6].toLongLong();
        return figures;
    }
    return std::nullopt;
}

bool waitForLoads(const WorkspaceController &controller)
{
    QElapsedTimer limit;
    limit.start();
    while (
        (controller.keywordsLoading.value() || controller.keywordsLoadRunning() || controller.historyLoadRunning()) &&
        limit.elapsed() < paintLimitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return limit.elapsed() < paintLimitMs;
}

QWidget *makeWindow()
{
    auto *window = new QWidget;
    window->setLayout(new QVBoxLayout);
    window->layout()->setContentsMargins(0, 0, 0, 0);
    window->resize(1280, 800);
    window->show();
    return window;
}

// The module's numbers as a file source of the settings, its volume and difficulty columns
// shown beside the main ones, as the heavy user's page shows them.
void nameTheFileSource()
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

int runOurs()
{
    nameTheFileSource();
    QWidget *window = makeWindow();
    std::shared_ptr<ServiceContainer> container = bench::makeWorkspaceContainer();
    const std::optional<TrackedApp> app =
        test::awaitTask(container->resolve<AppsRepository>().findAppById(seed::seededAppId(0)));
    if (!app) {
        std::fprintf(stderr, "the app is not in %s\n", qPrintable(LocalDatabase::defaultFilePath()));
        return 1;
    }
    FramePaintWatch paints(bench::isKeywordRowLine);
    QElapsedTimer clock;
    clock.start();
    TrackedApp copy = *app;
    std::shared_ptr<WorkspaceController> controller = container->makeWith<WorkspaceController>(copy);
    auto *page = new WorkspacePage(*controller, keywordsPageServicesOf(*container), window);
    window->layout()->addWidget(page);
    page->show();
    if (!paints.wait()) {
        std::fprintf(stderr, "ours: no rows painted within the limit\n");
        return 1;
    }
    SideFigures figures;
    figures.openMs = nowMs(clock);
    figures.atFrame = bench::memoryNow();
    if (KeywordTableView *table = page->keywordsPage()->table())
        figures.rows = qint64(table->entries().entries.size());
    waitForLoads(*controller);
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    figures.settled = bench::memoryNow();
    printSideFigures(figures);
    delete page; // before the controller it reads
    controller->dispose();
    controller.reset();
    test::awaitTask(container->disposeAll());
    delete window;
    return 0;
}

int runReference()
{
    const VerdictRules rules = verdictRulesOf(VerdictBars(), readShippedBuiltInKit().calibration);
    QWidget *window = makeWindow();
    FramePaintWatch paints([](QWidget *widget) { return qobject_cast<QTableView *>(widget->parentWidget()); });
    QElapsedTimer clock;
    clock.start();
    bench::ReferenceKeywordPage page =
        bench::openReferenceKeywordPage(LocalDatabase::defaultFilePath(), seed::seededAppId(0), rules, window);
    if (!paints.wait()) {
        std::fprintf(stderr, "reference: no rows painted within the limit\n");
        return 1;
    }
    SideFigures figures;
    figures.openMs = nowMs(clock);
    figures.atFrame = bench::memoryNow();
    figures.rows = qint64(page.rows.size());
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    figures.settled = bench::memoryNow();
    printSideFigures(figures);
    page.close();
    delete window;
    return 0;
}

std::optional<SideFigures> runSide(const QString &side, const Options &options)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--side"), side, QStringLiteral("--keywords"), QString::number(options.keywords),
                   QStringLiteral("--days"), QString::number(options.days)});
    if (!process.waitForFinished(2 * paintLimitMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::fprintf(stderr, "the %s side failed (exit %d)\n", qPrintable(side), process.exitCode());
        return std::nullopt;
    }
    return parseSideFigures(process.readAllStandardOutput());
}

// "median [min-max]" of the figures.
std::string spread(const std::vector<double> &values)
{
    if (values.empty())
        return "none";
    char text[96];
    std::snprintf(text, sizeof text, "%.1f [%.1f-%.1f]", bench::median(values),
                  *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()));
    return text;
}

struct SideSeries
{
    std::vector<double> openMs, frameResident, framePeak, settledResident, settledPeak;
    qint64 rows = 0;

    void add(const SideFigures &figures)
    {
        openMs.push_back(figures.openMs);
        frameResident.push_back(double(figures.atFrame.residentKiB) / 1024.0);
        framePeak.push_back(double(figures.atFrame.peakKiB) / 1024.0);
        settledResident.push_back(double(figures.settled.residentKiB) / 1024.0);
        settledPeak.push_back(double(figures.settled.peakKiB) / 1024.0);
        rows = figures.rows;
    }
};

void printMemory(const char *side, const SideSeries &series)
{
    std::printf("%-9s at its first frame: resident %s MiB, peak %s MiB; settled: resident %s MiB, peak %s MiB\n", side,
                spread(series.frameResident).c_str(), spread(series.framePeak).c_str(),
                spread(series.settledResident).c_str(), spread(series.settledPeak).c_str());
}

std::string loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "unknown";
    return file.readAll().trimmed().split(' ').mid(0, 3).join(' ').toStdString();
}

Options parseOptions(int argc, char **argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--keywords"))
            options.keywords = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--days"))
            options.days = std::max(0, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--rounds"))
            options.rounds = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--side"))
            options.side = QString::fromLocal8Bit(argv[++i]);
    }
    return options;
}

int runPairs(const Options &options, const seed::HeavyUserSizes &sizes)
{
    bench::writeHeavyUserOnce(LocalDatabase::defaultFilePath(), sizes);
    std::printf("Huge keyword file: %d keywords in one market, %lld searches (%.0f MiB); cpus %d, load %s\n",
                sizes.phrases, seed::seededSnapshotCount(sizes),
                double(QFileInfo(LocalDatabase::defaultFilePath()).size()) / 1048576.0, bench::processorsAvailable(),
                loadAverage().c_str());
    std::fflush(stdout);
    SideSeries ours, reference;
    for (int round = 0; round < options.rounds; ++round) {
        const std::optional<SideFigures> oursRound = runSide(QStringLiteral("ours"), options);
        const std::optional<SideFigures> referenceRound = runSide(QStringLiteral("reference"), options);
        if (!oursRound || !referenceRound)
            return 1;
        ours.add(*oursRound);
        reference.add(*referenceRound);
        std::fprintf(stderr, "round %d of %d: ours %.0f ms, reference %.0f ms\n", round + 1, options.rounds,
                     oursRound->openMs, referenceRound->openMs);
    }
    const double ratio = bench::median(ours.openMs) / std::max(bench::median(reference.openMs), 1e-9);
    std::printf("\nOpen to the first painted frame with rows, medians [min-max] of %d rounds in ms, load now %s\n",
                options.rounds, loadAverage().c_str());
    std::printf("ours %s (%lld rows shown), reference %s (%lld rows): ratio %.2fx  goal <= %.2fx  %s\n",
                spread(ours.openMs).c_str(), ours.rows, spread(reference.openMs).c_str(), reference.rows, ratio,
                openGoal, ratio <= openGoal ? "met" : "MISSED");
    printMemory("ours", ours);
    printMemory("reference", reference);
    const double oursMost = std::max(*std::max_element(ours.settledPeak.begin(), ours.settledPeak.end()),
                                     *std::max_element(ours.framePeak.begin(), ours.framePeak.end()));
    std::printf("ours' highest peak %.1f MiB  goal < %.0f MiB  %s\n", oursMost, residentGoalMiB,
                oursMost < residentGoalMiB ? "met" : "MISSED");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const Options options = parseOptions(argc, argv);
    const seed::HeavyUserSizes sizes = sizesOf(options);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (options.side.isEmpty()) {
        QCoreApplication application(argc, argv);
        qputenv("QUORVEL_HOME", QFile::encodeName(homeFor(sizes)));
        return runPairs(options, sizes);
    }
    QApplication application(argc, argv);
    // Both sides in the app's style, as the program sets it before its first window.
    QApplication::setStyle(sharedAppStyle());
    qputenv("QUORVEL_HOME", QFile::encodeName(homeFor(sizes)));
    setAppClock(std::make_shared<bench::SeededDayClock>(sizes.lastDay));
    if (options.side == QLatin1String("ours"))
        return runOurs();
    if (options.side == QLatin1String("reference"))
        return runReference();
    std::fprintf(stderr, "--side takes ours or reference\n");
    return 2;
}
