// Dialogs over a glass window at 1280 × 800, each beside its reference in the same run:
// opening one (the page grabbed and blurred once, the panel laid out and drawn) beside a
// plain grab of the window, and a frame of the window while the dialog is open beside a
// frame without it.

#include "app/ui/controls/app_dialog.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/app_style.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/control_fill.h"
#include "app/ui/glass/glass_surface.h"
#include "app/ui/glass/surface_panel.h"
#include "bench/bench_reporter.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

using namespace quorvel;

namespace {

// A glass page: a panel of rows, a bar and a few controls.
struct GlassPage
{
    GlassPage()
    {
        ThemeScope::install(&window, buildAppTheme(true, true));
        window.setAutoFillBackground(true);
        window.resize(1280, 800);
        auto *list = new QWidget;
        auto *rows = new QVBoxLayout(list);
        for (int i = 0; i < 30; ++i)
            rows->addWidget(new QLabel(QStringLiteral("keyword %1    %2    %3").arg(i).arg(i * 37 % 100).arg(i * 13)));
        auto *panel = new SurfacePanel(list, {}, &window);
        panel->setGeometry(280, 20, 980, 700);
        auto *bar =
            new GlassSurface(QvGlassKind::bar, SurfaceShape::pill(), true, new QLabel(QStringLiteral("Bar")), &window);
        bar->setGeometry(300, 700, 940, 90);
        for (int i = 0; i < 3; ++i) {
            auto *control =
                new ControlFill(new QLabel(QStringLiteral("Control")), SurfaceShape::pill(), i == 1, &window);
            control->setGeometry(20, 30 + i * 70, 200, 50);
        }
        window.show();
        QApplication::processEvents();
    }
    QWidget window;
};

AppDialog *makeDialog()
{
    auto *body = new QLabel(QStringLiteral("Give the folder a new name."));
    return new AppDialog(QStringLiteral("Rename folder"), body, 420);
}

QImage &target()
{
    static QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
    return image;
}

void BM_OpenDialog(benchmark::State &state)
{
    GlassPage page;
    for (auto _ : state) {
        auto *layer = new DialogLayer(&page.window, makeDialog());
        layer->show();
        QPainter painter(&target());
        page.window.render(&painter);
        painter.end();
        delete layer;
    }
}

void BM_PlainGrab(benchmark::State &state)
{
    GlassPage page;
    for (auto _ : state)
        benchmark::DoNotOptimize(page.window.grab());
}

void frame(benchmark::State &state, bool withDialog)
{
    GlassPage page;
    DialogLayer *layer = nullptr;
    if (withDialog) {
        layer = new DialogLayer(&page.window, makeDialog());
        layer->show();
        QApplication::processEvents();
    }
    for (auto _ : state) {
        QPainter painter(&target());
        page.window.render(&painter);
    }
    delete layer;
}

void BM_FrameWithDialog(benchmark::State &state)
{
    frame(state, true);
}

void BM_FrameWithout(benchmark::State &state)
{
    frame(state, false);
}

BENCHMARK(BM_OpenDialog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainGrab)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameWithDialog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameWithout)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Both sides in the app's style, as the program sets it before its first window.
    QApplication::setStyle(sharedAppStyle());
    registerAppFonts();
    using quorvel::bench::Ratio;
    std::printf("Dialogs over a glass window (goals: opening at most 4x a grab, a frame at most 1.5x):\n");
    return quorvel::bench::runPairs(
        argc, argv,
        {
            {"open a dialog vs a plain grab", "BM_OpenDialog", "BM_PlainGrab", Ratio::Time},
            {"frame with the dialog vs without", "BM_FrameWithDialog", "BM_FrameWithout", Ratio::Time},
        });
}
