// The five intro scenes frame by frame in both themes, at the scene size of a 1280-wide and
// a 900-wide canvas: the counted numbers as drawn, pixels at the pieces' places, and the
// end that neither moves on nor differs from the reduced-motion opening.
#include "app/ui/onboarding/intro/chart_climb_scene.h"
#include "app/ui/onboarding/intro/daily_checks_scene.h"
#include "app/ui/onboarding/intro/directions_scene.h"
#include "app/ui/onboarding/intro/sweet_spot_scene.h"
#include "tests/app/ui/onboarding/intro/scene_colours.h"
#include "tests/app/ui/onboarding/intro/scene_stage.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

struct Look
{
    bool dark;
    int canvas;
};

const Look looks[] = {{true, 1280}, {false, 1280}, {true, 900}, {false, 900}};

std::string lookName(const Look &look)
{
    return (look.dark ? "dark " : "light ") + std::to_string(look.canvas);
}

struct TextCase
{
    int slide;
    qint64 time;
    const char *name;
    int index;
    const char *expected;
};

// Counts and switches as the frame drew them.
const TextCase textCases[] = {
    // Positions: ranks count from the old place to the new, numbers from zero.
    {0, 500, "volume", 0, "0"},
    {0, 500, "rank", 0, "#12"},
    {0, 1000, "rank", 0, "#5"},
    {0, 2600, "rank", 0, "#4"},
    {0, 2600, "rank", 1, "#11"},
    {0, 2600, "rank", 2, "#27"},
    {0, 2600, "rank", 3, "#3"},
    {0, 2600, "rank", 4, "#12"},
    {0, 2600, "rank", 5, "—"},
    {0, 2600, "rank", 6, "#29"},
    {0, 2600, "move", 2, "4"},
    {0, 2600, "volume", 5, "86"},
    {0, 2600, "difficulty", 5, "78"},
    {0, 7600, "volume", 6, "18"},
    // Sweet spot: the switch flips at half way, the card opens once all has moved.
    {1, 0, "switch", 0, "list"},
    {1, 600, "flying", 0, "7"},
    {1, 1650, "pinned", 0, ""},
    {1, 1651, "pinned", 0, "0"},
    {1, 2600, "switch", 0, "map"},
    {1, 2600, "flying", 0, "0"},
    // Chart climb: the places switch at 1601 ms.
    {2, 0, "place", 4, "5"},
    {2, 1600, "place", 4, "5"},
    {2, 1601, "place", 4, "2"},
    {2, 1601, "place", 1, "3"},
    {2, 1601, "place", 2, "4"},
    {2, 1601, "place", 3, "5"},
    {2, 2600, "place", 0, "1"},
    // Directions: the last count runs from 920 to 1720 ms.
    {3, 920, "difficulty", 5, "0"},
    {3, 1720, "difficulty", 5, "52"},
    {3, 2300, "volume", 0, "71"},
    {3, 2300, "volume", 1, "54"},
    {3, 2300, "volume", 2, "63"},
    {3, 2300, "volume", 3, "48"},
    {3, 2300, "volume", 4, "36"},
    {3, 2300, "difficulty", 2, "45"},
    // Daily: the logo box is lit from 850 to 2350 ms.
    {4, 849, "logoLit", 0, "0"},
    {4, 850, "logoLit", 0, "1"},
    {4, 2349, "logoLit", 0, "1"},
    {4, 2350, "logoLit", 0, "0"},
    {4, 5649, "answer", 0, "…"},
    {4, 5650, "answer", 0, ""},
    {4, 5700, "answer", 0, ""},
};

// Drives a fresh scene up to each time of its cases in order.
QString shownAt(int slide, const Look &look, qint64 time, const char *name, int index)
{
    SceneStage stage(slide, look.dark, introSceneBoxAt(look.canvas));
    stage.show();
    stage.at(time);
    stage.frame();
    return stage.scene()->shownText(QString::fromLatin1(name), index);
}

} // namespace

TEST(IntroScenes, CountedNumbersReadAsDrawnFrameByFrame)
{
    for (const Look &look : looks) {
        for (const TextCase &c : textCases) {
            EXPECT_EQ(shownAt(c.slide, look, c.time, c.name, c.index).toStdString(), std::string(c.expected))
                << "slide " << c.slide << " at " << c.time << " ms, " << c.name << "/" << c.index << ", "
                << lookName(look);
        }
    }
}

TEST(IntroScenes, PixelsAtThePiecesPlaces)
{
    for (const Look &look : looks) {
        const SceneColours colours(look.dark);
        struct ProbeCase
        {
            int slide;
            qint64 time;
            QPointF point; // in the 760 x 488 picture
            QColor expected;
            const char *what;
        };
        const ProbeCase probes[] = {
            // Daily: the tray menu 29 from the top and 8 from the right, the notice 36 and 12
            // in, the 708 x 412 window at 26, 42; the desktop where none of them is.
            {4, 1000, {760 - 8 - 20, 29 + 10}, colours.over(colours.trayFill, colours.desktop), "tray menu"},
            {4, 2549, {600, 140}, colours.desktop, "tray menu closed"},
            {4, 1000, {600, 140}, colours.over(colours.trayFill, colours.desktop), "tray menu's last row"},
            {4, 3500, {760 - 12 - 20, 36 + 80}, colours.over(colours.noticeFill, colours.desktop), "notice"},
            {4, 4000, {26 + 190, 42 + 400}, colours.desktop, "no window yet"},
            {4, 8000, {26 + 190, 42 + 400}, colours.background, "app window"},
            {4, 8000, {26 + 4, 42 + 300}, colours.background, "app window's left edge"},
            // Positions: the sample app's own row fill in the chart at its places.
            {2, 0, {18 + 10 + 240, 50 + 4 * 58 + 54 + 25}, colours.background, "own row before its entrance"},
            {2,
             1000,
             {18 + 10 + 240, 50 + 4 * 58 + 54 + 25},
             colours.over(colours.selectedFill, colours.background),
             "own row at fifth place"},
            {2,
             2600,
             {18 + 10 + 240, 50 + 1 * 58 + 54 + 25},
             colours.over(colours.selectedFill, colours.background),
             "own row at second place"},
            {2, 2600, {18 + 10 + 240, 50 + 4 * 58 + 54 + 25}, colours.background, "fifth place after the climb"},
            // Directions: both cards.
            {3, 0, {18 + 340, 50 + 400}, colours.background, "card 0 before its entrance"},
            {3, 0, {18 + 368 + 340, 50 + 400}, colours.background, "card 1 before its entrance"},
            {3, 2300, {18 + 340, 50 + 400}, colours.over(colours.faintFill, colours.background), "card 0"},
            {3, 2300, {18 + 368 + 340, 50 + 400}, colours.over(colours.faintFill, colours.background), "card 1"},
            {3, 2300, {18 + 360, 50 + 400}, colours.background, "between the cards"},
        };
        for (const ProbeCase &probe : probes) {
            SceneStage stage(probe.slide, look.dark, introSceneBoxAt(look.canvas));
            stage.show();
            stage.at(probe.time);
            const QImage frame = stage.frame();
            const QColor got = frame.pixelColor(stage.pixelOf(probe.point));
            EXPECT_TRUE(closeColours(got, probe.expected, 3))
                << probe.what << " at " << probe.time << " ms, " << lookName(look) << ": got "
                << got.name(QColor::HexArgb).toStdString() << ", expected "
                << probe.expected.name(QColor::HexArgb).toStdString();
        }
    }
}

TEST(IntroScenes, EachOfTheSevenRowsIsInItsPlaceAtTheEnd)
{
    for (const Look &look : looks) {
        const SceneColours colours(look.dark);
        SceneStage stage(0, look.dark, introSceneBoxAt(look.canvas));
        stage.show();
        stage.at(0);
        const QImage start = stage.frame();
        stage.at(2600);
        const QImage end = stage.frame();
        for (int row = 0; row < 7; ++row) {
            // The divider along the row's top, right of the trend column: the most any pixel
            // across it differs from the background.
            const double top = 50 + 80 + 38 + 44 * row;
            const QPoint from = stage.pixelOf(QPointF(18 + 470, top - 1));
            const QPoint to = stage.pixelOf(QPointF(18 + 470, top + 2));
            const auto strongest = [&](const QImage &image) {
                int most = 0;
                for (int y = from.y(); y <= to.y(); ++y) {
                    const QColor pixel = image.pixelColor(from.x(), y);
                    most = std::max({most, std::abs(pixel.red() - colours.background.red()),
                                     std::abs(pixel.green() - colours.background.green()),
                                     std::abs(pixel.blue() - colours.background.blue())});
                }
                return most;
            };
            EXPECT_LE(strongest(start), 1) << "row " << row << " " << lookName(look);
            EXPECT_GE(strongest(end), 6) << "row " << row << " " << lookName(look);
        }
    }
}

TEST(IntroScenes, TheEndNeitherMovesOnNorDiffersFromTheReducedMotionOpening)
{
    const qint64 lengths[] = {2600, 2600, 2600, 2300, 8000};
    for (const Look &look : looks) {
        for (int slide = 0; slide < kIntroSlideCount; ++slide) {
            SceneStage played(slide, look.dark, introSceneBoxAt(look.canvas));
            played.show();
            played.at(lengths[slide] / 2);
            played.frame();
            played.at(lengths[slide]);
            const QImage end = played.frame();
            played.at(lengths[slide] + 5000);
            EXPECT_EQ(played.frame(), end) << "slide " << slide << " end + 5 s, " << lookName(look);

            const bool before = reducedMotion();
            setReducedMotion(true);
            SceneStage reduced(slide, look.dark, introSceneBoxAt(look.canvas));
            reduced.show();
            const QImage first = reduced.frame();
            setReducedMotion(before);
            EXPECT_EQ(first, end) << "slide " << slide << " reduced motion, " << lookName(look);
        }
    }
}

TEST(IntroScenes, TheClimbMovesOnlyTheRowsItPasses)
{
    SceneStage stage(2, true, introSceneBoxAt(1280));
    stage.show();
    auto *scene = static_cast<ChartClimbScene *>(stage.scene());
    // Times in order: the clock only runs forward.
    const struct
    {
        qint64 t;
        double own;
        double passed;
    } cases[] = {{0, 4 * 58 + 54, 1 * 58 + 54},
                 {1100, 4 * 58 + 54, 1 * 58 + 54},
                 {2100, 1 * 58 + 54, 2 * 58 + 54},
                 {2600, 1 * 58 + 54, 2 * 58 + 54}};
    for (const auto &c : cases) {
        stage.at(c.t);
        EXPECT_DOUBLE_EQ(scene->rowTop(0), 54) << c.t;
        EXPECT_DOUBLE_EQ(scene->rowTop(4), c.own) << c.t;
        EXPECT_DOUBLE_EQ(scene->rowTop(1), c.passed) << c.t;
    }
}

TEST(IntroScenes, WithoutTheTableBeforeItTheMapIsWhollyThereAt550)
{
    ManualSceneTime time;
    QWidget host;
    ThemeScope::install(&host, buildAppTheme(true));
    SweetSpotScene scene(false, &host);
    scene.resize(690, 443);
    const QDateTime start = time.clock->now();
    host.show();
    FrameTicker::instance().tick();
    time.clock->set(start.addMSecs(550));
    FrameTicker::instance().tick();
    EXPECT_DOUBLE_EQ(scene.mapOpacity(), 1);
    EXPECT_TRUE(scene.flyingDots().isEmpty());
}

// The idea window's phrases stand whole beside their two numbers, in each language and at
// the picture's size in a small window's canvas and a large one's.
TEST(DirectionsScene, EachPhraseIsDrawnWholeInEachLanguage)
{
    auto &languages = texts::TranslationSettings::instance();
    for (const texts::AppLocale locale : {texts::AppLocale::en, texts::AppLocale::ru}) {
        QCoro::waitFor(languages.setAppLanguage(locale));
        for (const int canvas : {753, 1280}) {
            SceneStage stage(3, false, introSceneBoxAt(canvas));
            stage.show();
            stage.at(3000);
            stage.frame();
            const QList<SampleDirection> directions = sampleDirections();
            ASSERT_EQ(directions.size(), 2);
            for (int c = 0; c < directions.size(); ++c)
                for (int k = 0; k < directions[c].phrases.size(); ++k)
                    EXPECT_EQ(stage.scene()->shownText(QStringLiteral("phrase"), c * 3 + k).toStdString(),
                              directions[c].phrases[k].phrase.toStdString())
                        << int(locale) << " at " << canvas;
        }
    }
    QCoro::waitFor(languages.setAppLanguage(texts::AppLocale::en));
}
