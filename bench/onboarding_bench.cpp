// The onboarding: (a) a frame of each intro scene at the 1280 x 800 canvas (tick and paint
// into an image) over the scene's length at 60 frames a second, beside the same frames
// painted from pixmaps of every piece made once, with callgrind's instruction count of the daily scene's
// 8000 ms; (b) the first start's intro beside a finished home's shell; (c) the pieces each scene builds per start over two visits, and the heap after
// the intro is left.
#include "app/ui/core/animation.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/core/util/clock.h"
#include "app/ui/onboarding/intro/intro_scenes.h"
#include "bench/bench_reporter.h"
#include "bench/process_figures.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

using namespace quorvel;

namespace {

constexpr double frameMs = 1000.0 / 60;
const qint64 sceneLengths[] = {2600, 2600, 2600, 2300, 8000};
// The scene's box in the intro page of a 1280 x 800 canvas.
const QSize sceneBox(690, 443);

struct ManualTime
{
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(QDateTime::fromMSecsSinceEpoch(1'000'000));
    std::shared_ptr<Clock> previous = setAppClock(clock);
    ~ManualTime() { setAppClock(previous); }
};

// One visit to a scene: a themed host, the scene shown at the clock's now.
struct Visit
{
    QWidget host;
    IntroSceneBase *scene;
    QDateTime shownAt;

    Visit(int slide, ManualClock &clock)
    {
        ThemeScope::install(&host, buildAppTheme(true));
        host.resize(sceneBox);
        scene = createIntroScene(slide, &host);
        scene->setGeometry(QRect(QPoint(0, 0), sceneBox));
        shownAt = clock.now();
        host.show();
    }
};

int framesOf(int slide)
{
    return int(sceneLengths[slide] / frameMs) + 1;
}

// Plays the scene once at 60 frames a second, each frame ticked and painted into the image.
void playScene(int slide, ManualClock &clock, QImage &target)
{
    Visit visit(slide, clock);
    FrameTicker::instance().tick();
    for (int frame = 0; frame < framesOf(slide); ++frame) {
        clock.set(visit.shownAt.addMSecs(qint64(frame * frameMs)));
        FrameTicker::instance().tick();
        target.fill(Qt::transparent);
        visit.scene->render(&target);
    }
}

void BM_A_SceneFrames_Ours(benchmark::State &state)
{
    const int slide = int(state.range(0));
    ManualTime time;
    QImage target(sceneBox, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        playScene(slide, *time.clock, target);
    state.counters["frame_ms"] = benchmark::Counter(
        double(framesOf(slide)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The same frames from pieces made once: the scene's every cached piece, built by a full
// play beforehand, laid into each frame at the scene's scale with a fade, and nothing worked
// out per frame.
void BM_A_SceneFrames_Reference(benchmark::State &state)
{
    const int slide = int(state.range(0));
    ManualTime time;
    QList<QPixmap> pieces;
    double scale = 1;
    {
        Visit visit(slide, *time.clock);
        QImage scratch(sceneBox, QImage::Format_ARGB32_Premultiplied);
        FrameTicker::instance().tick();
        for (int frame = 0; frame < framesOf(slide); ++frame) {
            time.clock->set(visit.shownAt.addMSecs(qint64(frame * frameMs)));
            FrameTicker::instance().tick();
            visit.scene->render(&scratch);
        }
        pieces = visit.scene->cachedPieces();
        scale = visit.scene->sceneScale();
    }
    QImage target(sceneBox, QImage::Format_ARGB32_Premultiplied);
    const int frames = framesOf(slide);
    for (auto _ : state) {
        const QDateTime start = time.clock->now();
        for (int frame = 0; frame < frames; ++frame) {
            time.clock->set(start.addMSecs(qint64(frame * frameMs)));
            FrameTicker::instance().tick();
            target.fill(Qt::transparent);
            QPainter painter(&target);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.scale(scale, scale);
            painter.setOpacity(0.5 + 0.5 * frame / frames);
            for (const QPixmap &piece : pieces)
                painter.drawPixmap(QRectF(QPointF(0, 0), piece.deviceIndependentSize()), piece, QRectF(piece.rect()));
        }
    }
    state.counters["frame_ms"] =
        benchmark::Counter(double(frames), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_A_SceneFrames_Ours)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_A_SceneFrames_Reference)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// One pass of the daily scene, for callgrind.
int playDailyOnce()
{
    ManualTime time;
    QImage target(sceneBox, QImage::Format_ARGB32_Premultiplied);
    playScene(4, *time.clock, target);
    return 0;
}

void printDailyInstructions(const char *self)
{
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("callgrind.out"));
    QProcess valgrind;
    valgrind.setProcessChannelMode(QProcess::MergedChannels);
    valgrind.start(QStringLiteral("valgrind"),
                   {QStringLiteral("--tool=callgrind"), QStringLiteral("--callgrind-out-file=") + out,
                    QString::fromLocal8Bit(self), QStringLiteral("--daily-pass")});
    if (!valgrind.waitForFinished(15 * 60 * 1000) || valgrind.exitCode() != 0) {
        std::printf("(a) callgrind of the daily scene: valgrind did not run (%s)\n",
                    qPrintable(valgrind.errorString()));
        return;
    }
    const QRegularExpressionMatch collected =
        QRegularExpression(QStringLiteral("Collected : (\\d+)")).match(QString::fromLocal8Bit(valgrind.readAll()));
    const double instructions = collected.hasMatch() ? collected.captured(1).toDouble() : 0;
    std::printf(
        "(a) callgrind, the daily scene's 8000 ms at 60 fps (%d frames, start and pieces included): %.0f instructions, "
        "%.2f M per frame\n",
        framesOf(4), instructions, instructions / framesOf(4) / 1e6);
}

size_t heapInUse()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    malloc_trim(0);
    return bench::heapInUse();
}

// (c): the five scenes played twice; each visit builds each of its pieces once.
void printPieceBuildsAndHeap()
{
    ManualTime time;
    QImage target(sceneBox, QImage::Format_ARGB32_Premultiplied);
    // A first round warms the fonts, icons and glyph caches that stay for the app's life.
    for (int slide = 0; slide < kIntroSlideCount; ++slide)
        playScene(slide, *time.clock, target);
    const size_t before = heapInUse();
    bool once = true;
    for (int visitNumber = 1; visitNumber <= 2; ++visitNumber) {
        for (int slide = 0; slide < kIntroSlideCount; ++slide) {
            Visit visit(slide, *time.clock);
            FrameTicker::instance().tick();
            for (int frame = 0; frame < framesOf(slide); ++frame) {
                time.clock->set(visit.shownAt.addMSecs(qint64(frame * frameMs)));
                FrameTicker::instance().tick();
                visit.scene->render(&target);
            }
            const int builds = visit.scene->pieceBuilds();
            const int pieces = visit.scene->pieceCount();
            once = once && builds == pieces;
            std::printf("(c) visit %d, scene %d: %d pieces cached, %d built%s\n", visitNumber, slide, pieces, builds,
                        builds == pieces ? " (each once)" : " (some more than once)");
        }
    }
    const size_t after = heapInUse();
    std::printf("(c) every piece built once per start: %s\n", once ? "yes" : "no");
    std::printf("(c) heap in use before the two rounds: %zu bytes; after leaving the intro: %zu bytes (%+lld bytes)\n",
                before, after, static_cast<long long>(after) - static_cast<long long>(before));
    std::printf("    the process then: %s\n", bench::describe(bench::memoryNow()).c_str());
}

// (b) A fresh home's start to the intro's first frame beside a finished home's start to the
// shell's, each timed by frame_watch on the display the bench runs on: from the spawn to the
// window's first damage (the intro's pictures move for seconds, so it never settles sooner).
#if defined(QUORVEL_FRAME_WATCH) && defined(QUORVEL_PROGRAM)
// The display the pair runs on: the session's, or else a private Xvfb started for the run
// (it tells the number it took on the descriptor given to -displayfd).
class PairDisplay
{
public:
    PairDisplay()
    {
        m_name = qEnvironmentVariable("DISPLAY");
        if (!m_name.isEmpty())
            return;
        m_xvfb.start(QStringLiteral("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                      QStringLiteral("1400x900x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!m_xvfb.waitForStarted(10000)) {
            m_why = "no DISPLAY, and Xvfb could not start";
            return;
        }
        QByteArray number;
        while (!number.contains('\n') && m_xvfb.waitForReadyRead(10000))
            number += m_xvfb.readAllStandardOutput();
        if (number.trimmed().isEmpty())
            m_why = "no DISPLAY, and Xvfb told no display number";
        else
            m_name = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    }
    ~PairDisplay()
    {
        if (m_xvfb.state() != QProcess::NotRunning) {
            m_xvfb.terminate();
            if (!m_xvfb.waitForFinished(5000))
                m_xvfb.kill();
            m_xvfb.waitForFinished(5000);
        }
    }
    // Empty when there is none; why() then says why.
    QString name() const { return m_name; }
    const char *why() const { return m_why; }

private:
    QProcess m_xvfb;
    QString m_name;
    const char *m_why = "";
};

PairDisplay &pairDisplay()
{
    static PairDisplay display;
    return display;
}

std::optional<double> startToFirstFrameMs(bool finished)
{
    QTemporaryDir home;
    QTemporaryDir units;
    if (finished) {
        QFile preferences(home.filePath(QStringLiteral("preferences.json")));
        if (!preferences.open(QIODevice::WriteOnly))
            return std::nullopt;
        preferences.write(R"({"onboardingIntro": {"type": "bool", "value": true},
                             "onboardingGuide": {"type": "bool", "value": true}})");
    }
    QProcess watch;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QUORVEL_HOME"), home.path());
    environment.insert(QStringLiteral("QUORVEL_SYSTEMD_USER_DIR"), units.path());
    environment.insert(QStringLiteral("DISPLAY"), pairDisplay().name());
    // A bus address that does not exist: without one, a bus would be launched for the program
    // and outlive the run, with its portal.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));
    watch.setProcessEnvironment(environment);
    watch.start(QStringLiteral(QUORVEL_FRAME_WATCH), {QStringLiteral("--"), QStringLiteral(QUORVEL_PROGRAM)});
    if (!watch.waitForFinished(120000) || watch.exitCode() != 0)
        return std::nullopt;
    const auto out = nlohmann::json::parse(watch.readAllStandardOutput().toStdString(), nullptr, false);
    if (!out.is_object() || !out.contains("firstDamageMs") || !out["firstDamageMs"].is_number())
        return std::nullopt;
    return out["firstDamageMs"].get<double>();
}

void firstStart(benchmark::State &state, bool finished)
{
    if (pairDisplay().name().isEmpty()) {
        state.SkipWithError(pairDisplay().why());
        return;
    }
    for (auto _ : state) {
        const auto ms = startToFirstFrameMs(finished);
        if (!ms) {
            state.SkipWithError("the program showed no settled window");
            return;
        }
        state.SetIterationTime(*ms / 1000);
    }
}

void registerFirstStartPair(std::vector<quorvel::bench::Pair> &pairs)
{
    benchmark::RegisterBenchmark("BM_B_FreshHomeToIntro", [](benchmark::State &s) { firstStart(s, false); })
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_B_FinishedHomeToShell", [](benchmark::State &s) { firstStart(s, true); })
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    pairs.push_back({"(b) fresh home to the intro / finished home to the shell", "BM_B_FreshHomeToIntro",
                     "BM_B_FinishedHomeToShell", quorvel::bench::Ratio::Time});
}
#else
void registerFirstStartPair(std::vector<quorvel::bench::Pair> &) {}
#endif

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerAppFonts();
    if (argc > 1 && std::strcmp(argv[1], "--daily-pass") == 0)
        return playDailyOnce();
    bool callgrind = true;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-callgrind") == 0)
            callgrind = false;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    using quorvel::bench::Ratio;
    std::vector<quorvel::bench::Pair> pairs;
    const char *names[] = {"positions", "sweet spot", "chart climb", "directions", "daily checks"};
    for (int slide = 0; slide < kIntroSlideCount; ++slide) {
        pairs.push_back({std::string("(a) ") + names[slide] + " frames / pieces made once",
                         "BM_A_SceneFrames_Ours/" + std::to_string(slide),
                         "BM_A_SceneFrames_Reference/" + std::to_string(slide), Ratio::Time});
    }
    registerFirstStartPair(pairs);
    const int code = quorvel::bench::runPairs(argc, argv, pairs);
    if (callgrind)
        printDailyInstructions(argv[0]);
    printPieceBuildsAndHeap();
    return code;
}
