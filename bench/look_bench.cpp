// The look kit's costs at 1280 × 800 on one core, each beside its reference in the same run:
// (a) our blur with saturation beside an exact separable Gaussian of radius 3 sigma;
// (b) a full repaint of a glass page beside the same page plain, and a repaint after one
//     hover change beside the full one (with the blurs it ran, which should be none);
// (c) map label measurements that hit the cache beside ones that miss it.
// Medians of the repetitions and their ratios are printed at the end, by the shared reporter.

#include "app/ui/core/app_fonts.h"
#include "app/ui/core/app_style.h"
#include "app/ui/core/blur.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/control_fill.h"
#include "app/ui/glass/frosted_glass.h"
#include "app/ui/glass/glass_surface.h"
#include "app/ui/glass/surface_panel.h"
#include "app/ui/plots/plot_label.h"
#include "bench/bench_reporter.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace quorvel;

namespace {

// The generator has a fixed seed, so both blur benchmarks start from the same picture. Alpha is
// 255 throughout, which keeps any random colour valid in the premultiplied format.
QImage noiseImage()
{
    QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
    std::mt19937 random(7);
    for (int y = 0; y < image.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgba(random() % 256, random() % 256, random() % 256, 255);
    }
    return image;
}

// The reference: a sampled Gaussian of radius 3 sigma, rows then columns, edges repeated.
void exactGaussian(QImage &image, double sigma)
{
    // Sigma 4 gives radius 12 and 25 weights; sigma 10 gives radius 30 and 61 weights, so the cost
    // per pixel grows with sigma.
    const int radius = int(std::ceil(3 * sigma));
    std::vector<float> kernel(2 * radius + 1);
    float sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[i + radius] = float(std::exp(-i * i / (2 * sigma * sigma)));
    // Dividing by the sum makes the weights add up to 1; without it a flat area would change its
    // brightness.
    for (float &k : kernel)
        k /= sum;
    const int w = image.width(), h = image.height();
    // Four floats per pixel, in the order alpha, red, green, blue. Both passes stay in float, so
    // rounding to whole levels happens only once, at the end. The size_t cast makes the product be
    // computed in the wider type.
    std::vector<float> in(size_t(w) * h * 4), out(in.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb p = reinterpret_cast<const QRgb *>(image.constScanLine(y))[x];
            float *o = &in[(size_t(y) * w + x) * 4];
            o[0] = qAlpha(p), o[1] = qRed(p), o[2] = qGreen(p), o[3] = qBlue(p);
        }
    // The row pass reads in and writes out. Clamping the column repeats the edge pixel: at x = 0
    // with radius 12, the offsets -12 to 0 all read column 0.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                float acc = 0;
                for (int i = -radius; i <= radius; ++i)
                    acc += kernel[i + radius] * in[(size_t(y) * w + std::clamp(x + i, 0, w - 1)) * 4 + c];
                out[(size_t(y) * w + x) * 4 + c] = acc;
            }
    // The column pass reads the row pass's result from out and writes back over in, whose old
    // content is no longer needed. Reading and writing one buffer would mix already blurred
    // neighbours into later pixels.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                float acc = 0;
                for (int i = -radius; i <= radius; ++i)
                    acc += kernel[i + radius] * out[(size_t(std::clamp(y + i, 0, h - 1)) * w + x) * 4 + c];
                in[(size_t(y) * w + x) * 4 + c] = acc;
            }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float *v = &in[(size_t(y) * w + x) * 4];
            // Adding 0.5 before the cut to int rounds to the nearest level. The colours are then
            // clamped to this alpha and not to 255, because a premultiplied colour may not exceed
            // its alpha.
            const int a = std::clamp(int(v[0] + 0.5f), 0, 255);
            reinterpret_cast<QRgb *>(image.scanLine(y))[x] =
                qRgba(std::clamp(int(v[1] + 0.5f), 0, a), std::clamp(int(v[2] + 0.5f), 0, a),
                      std::clamp(int(v[3] + 0.5f), 0, a), a);
        }
}

void BM_OurBlurWithSaturation(benchmark::State &state)
{
    const QImage source = noiseImage();
    const double sigma = double(state.range(0));
    for (auto _ : state) {
        QImage image = source;
        frostBackdrop(image, sigma, 1.8);
        benchmark::DoNotOptimize(image.constBits());
    }
}
// The library appends each argument to the name, as in BM_OurBlurWithSaturation/4, and main pairs
// the runs by those full names. A changed sigma has to change here, at the reference and in main's
// list.
BENCHMARK(BM_OurBlurWithSaturation)->Arg(4)->Arg(6)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_ReferenceExactGaussian(benchmark::State &state)
{
    const QImage source = noiseImage();
    const double sigma = double(state.range(0));
    for (auto _ : state) {
        // The copy shares its pixels with source until exactGaussian first calls scanLine, which
        // detaches it. The deep copy is therefore part of the timing, and source stays unblurred
        // for the next turn.
        QImage image = source;
        exactGaussian(image, sigma);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ReferenceExactGaussian)->Arg(4)->Arg(6)->Arg(10)->Unit(benchmark::kMillisecond);

// A page: a sidebar, 40 rows on a panel, a floating bar, three controls and an open menu.
struct Page
{
    QWidget window;
    // These lists hold plain pointers to widgets in the window's tree and own nothing; they are
    // valid as long as window is.
    QList<QLabel *> rows;
    QList<FrostedGlass *> frosted;
    QList<GlassSurface *> surfaces;

    explicit Page(bool glass)
    {
        // The glass flag acts in two places, the theme here and the menu's blur sigma below.
        // Geometry, texts and widget count are the same for both pages, so the pair compares like
        // with like.
        ThemeScope::install(&window, buildAppTheme(true, glass));
        window.resize(1280, 800);
        SurfacePanelOptions blurred;
        blurred.blurred = true;
        auto *sidebar = new SurfacePanel(new QLabel(QStringLiteral("Apps")), blurred, &window);
        sidebar->setGeometry(0, 0, 260, 800);
        auto *list = new QWidget;
        auto *rowsLayout = new QVBoxLayout(list);
        for (int i = 0; i < 40; ++i) {
            // The numbers only vary the text: row 3 reads 3, 11 (111 % 100) and 39.
            rows.append(new QLabel(QStringLiteral("keyword %1    %2    %3").arg(i).arg(i * 37 % 100).arg(i * 13)));
            rowsLayout->addWidget(rows.last());
        }
        auto *panel = new SurfacePanel(list, {}, &window);
        panel->setGeometry(280, 20, 980, 700);
        // Later siblings stack above earlier ones, so creation order matters. The panel ends at y
        // = 720 and the bar starts at 700, so the bar covers its last 20 pixels; the controls and
        // the menu lie over the panel too.
        auto *bar =
            new GlassSurface(QvGlassKind::bar, SurfaceShape::pill(), true, new QLabel(QStringLiteral("Bar")), &window);
        bar->setGeometry(300, 700, 940, 90);
        for (int i = 0; i < 3; ++i) {
            auto *control =
                new ControlFill(new QLabel(QStringLiteral("Control")), SurfaceShape::pill(), i == 1, &window);
            control->setGeometry(300 + i * 140, 30, 130, 60);
        }
        auto *menu = new FrostedGlass(new QLabel(QStringLiteral("Menu")), &window);
        menu->setShape(SurfaceShape::rounded(14));
        menu->setBlurSigma(glass ? 6 : 0);
        menu->setTint(0x732C2C2C);
        menu->setShadows(popoverShadows(true));
        menu->setGeometry(700, 100, 400, 400);
        window.show();
        QApplication::processEvents();
        // The search goes through the whole tree, including glass nested inside other widgets, so
        // it has to come after everything is built.
        frosted = window.findChildren<FrostedGlass *>();
        surfaces = window.findChildren<GlassSurface *>();
    }

    // As after a change below the glass: every backdrop is taken again.
    void invalidate()
    {
        for (FrostedGlass *f : frosted)
            f->invalidateBackdrop();
        for (GlassSurface *s : surfaces)
            s->invalidateBackdrop();
    }
};

// Building the page is outside the timing. With newBackdrops the invalidation is inside it, so
// each turn pays for taking the backdrops again; without it, later turns can reuse what an earlier
// one took.
void fullRepaint(benchmark::State &state, bool glass, bool newBackdrops = true)
{
    Page page(glass);
    QImage target(1280, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        if (newBackdrops)
            page.invalidate();
        QPainter painter(&target);
        page.window.render(&painter);
    }
}

void BM_FullRepaintGlassPage(benchmark::State &state)
{
    fullRepaint(state, true);
}
BENCHMARK(BM_FullRepaintGlassPage)->Unit(benchmark::kMillisecond);

// The whole window again with nothing changed below the glass (a hover, a caret).
void BM_FullRepaintGlassPageKeptBackdrops(benchmark::State &state)
{
    fullRepaint(state, true, false);
}
BENCHMARK(BM_FullRepaintGlassPageKeptBackdrops)->Unit(benchmark::kMillisecond);

void BM_FullRepaintPlainPage(benchmark::State &state)
{
    fullRepaint(state, false);
}
BENCHMARK(BM_FullRepaintPlainPage)->Unit(benchmark::kMillisecond);

void BM_HoverRepaintGlassPage(benchmark::State &state)
{
    Page page(true);
    QImage target(1280, 800, QImage::Format_ARGB32_Premultiplied);
    {
        // An untimed full painting first, so the blurs it needs are done before the count below is
        // taken.
        QPainter painter(&target);
        page.window.render(&painter);
    }
    const quint64 blurs = blurRunCount();
    int i = 0;
    for (auto _ : state) {
        // One row gains the hover look; only its area is painted again.
        QLabel *row = page.rows[i++ % page.rows.size()];
        // Toggling makes each turn a real change: the first 40 turns switch the rows on one by
        // one, the next 40 switch them off.
        row->setAutoFillBackground(!row->autoFillBackground());
        const QRect area(row->mapTo(&page.window, QPoint(0, 0)), row->size());
        QPainter painter(&target);
        // The offset equals the area's corner because render places the region's top left there;
        // the row thus lands where the full painting put it.
        page.window.render(&painter, area.topLeft(), QRegion(area));
    }
    // The total over all turns of the run, not a figure per turn.
    state.counters["blurs"] = double(blurRunCount() - blurs);
}
BENCHMARK(BM_HoverRepaintGlassPage)->Unit(benchmark::kMillisecond);

void BM_MapLabelHit(benchmark::State &state)
{
    // This call fills the cache, so even the first timed turn is a hit. Its arguments must stay
    // equal to those in the loop.
    measureMapLabel(QStringLiteral("keyword planner"), 600, 12, QStringLiteral("41"));
    for (auto _ : state)
        benchmark::DoNotOptimize(measureMapLabel(QStringLiteral("keyword planner"), 600, 12, QStringLiteral("41")));
}
BENCHMARK(BM_MapLabelHit)->Unit(benchmark::kMicrosecond);

void BM_MapLabelMiss(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(measureMapLabel(QStringLiteral("keyword %1").arg(i++), 600, 12, QStringLiteral("41")));
}
BENCHMARK(BM_MapLabelMiss)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Both sides in the app's style, as the program sets it before its first window.
    QApplication::setStyle(sharedAppStyle());
    registerAppFonts();
    using quorvel::bench::Ratio;
    std::vector<quorvel::bench::Pair> pairs;
    // The strings double as name suffixes and must match the registered arguments exactly.
    for (const char *sigma : {"4", "6", "10"})
        pairs.push_back({std::string("blur+saturation sigma ") + sigma + " vs exact",
                         std::string("BM_OurBlurWithSaturation/") + sigma,
                         std::string("BM_ReferenceExactGaussian/") + sigma, Ratio::Time});
    pairs.push_back(
        {"glass page vs plain page, full repaint", "BM_FullRepaintGlassPage", "BM_FullRepaintPlainPage", Ratio::Time});
    pairs.push_back({"glass page, kept backdrops, vs plain page", "BM_FullRepaintGlassPageKeptBackdrops",
                     "BM_FullRepaintPlainPage", Ratio::Time});
    // The full glass repaint, the measured side of an earlier pair, serves as the reference here.
    pairs.push_back(
        {"hover repaint vs full repaint (glass)", "BM_HoverRepaintGlassPage", "BM_FullRepaintGlassPage", Ratio::Time});
    pairs.push_back({"map label hit vs miss", "BM_MapLabelHit", "BM_MapLabelMiss", Ratio::Time});
    return quorvel::bench::runPairs(argc, argv, pairs);
}
