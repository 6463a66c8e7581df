// Renders every intro scene at a few clock times in both themes to PNG files, for people
// to look at: intro_scene_shots OUTPUT_FOLDER [CANVAS_WIDTH].
#include "tests/app/ui/onboarding/intro/scene_stage.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

using namespace quorvel;
using namespace quorvel::testing;

// Two themes with 29 times each give 58 pictures. The exit code is 2 for a missing argument and 1
// as soon as a picture cannot be written.
int main(int argc, char **argv)
{
    // The platform is chosen when QApplication is constructed, so the default has to be set before
    // it; a value set by the caller wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: intro_scene_shots OUTPUT_FOLDER [CANVAS_WIDTH]\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    const int canvas = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1280;
    // Rows are indexed by slide, so a new slide needs its own row, with the times ascending.
    const QList<QList<int>> times = {
        {0, 300, 1000, 1600, 2600},
        {0, 600, 1200, 1700, 2600},
        {0, 1000, 1601, 2000, 2600},
        {0, 600, 1200, 1800, 2300},
        {0, 500, 1500, 3000, 3960, 4300, 5300, 6500, 8000},
    };
    for (const bool dark : {true, false}) {
        for (int slide = 0; slide < kIntroSlideCount; ++slide) {
            // Each theme and slide gets a fresh stage, since a clock that only runs forward cannot
            // go back to 0.
            SceneStage stage(slide, dark, introSceneBoxAt(canvas));
            stage.show();
            for (const int t : times[slide]) {
                stage.at(t);
                const QString name =
                    QStringLiteral("scene%1-%2-%3ms.png").arg(slide).arg(dark ? "dark" : "light").arg(t);
                if (!stage.frame().save(out.filePath(name))) {
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(out.filePath(name)));
                    return 1;
                }
            }
        }
    }
    return 0;
}
