// The scene host: timed steps, the piece cache per start, reduced motion, no loop, and no
// ticking off screen, on a manual clock.
#include "app/ui/onboarding/intro/intro_scene_base.h"
#include "tests/app/ui/onboarding/intro/scene_stage.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// A scene of 1000 ms asking for three pieces, one of them twice, on every frame.
class CountingScene : public IntroSceneBase
{
public:
    explicit CountingScene(QWidget *parent) : IntroSceneBase(std::chrono::milliseconds(1000), parent) {}

    // These are the addresses of the pieces returned during the latest paint. The tests only
    // compare them, to see whether two asks got the same piece.
    QList<const QPixmap *> lastPieces;

protected:
    void paintScene(QPainter &painter) override
    {
        const auto fill = [](QPainter &onto) { onto.fillRect(QRectF(0, 0, 10, 10), Qt::red); };
        // A piece is told apart by its whole key. The two asks for phrase 3 must share one piece,
        // so a frame needs three builds for four asks.
        lastPieces = {&scenePiece({QStringLiteral("head")}, QSizeF(10, 10), fill),
                      &scenePiece({QStringLiteral("phrase"), 3}, QSizeF(10, 10), fill),
                      &scenePiece({QStringLiteral("phrase"), 3}, QSizeF(10, 10), fill),
                      &scenePiece({QStringLiteral("app"), 2, true}, QSizeF(10, 10), fill)};
        // The bar grows with the elapsed time, half the design width at 500 ms, so frames taken at
        // different times differ and comparing images says something about the clock.
        painter.fillRect(QRectF(0, 0, designWidth * sceneElapsed() / 1000.0, 10), Qt::blue);
    }
};

struct HostStage
{
    // This has to stay the first member: startedAt reads its clock while the members are
    // initialised in order, and it is destroyed last, after the host and its scene.
    ManualSceneTime time;
    QDateTime startedAt = time.clock->now();
    QWidget host;
    // The host widget is the parent and deletes the scene.
    CountingScene *scene = new CountingScene(&host);

    HostStage()
    {
        ThemeScope::install(&host, buildAppTheme(true));
        scene->setGeometry(0, 0, 380, 244);
    }
    // Times count from the stage's construction, not from the previous call. One call gives one
    // tick and paints nothing by itself; frame() does the painting.
    void at(qint64 msecs)
    {
        time.clock->set(startedAt.addMSecs(msecs));
        FrameTicker::instance().tick();
    }
    QImage frame() const
    {
        QImage image(scene->size(), QImage::Format_ARGB32_Premultiplied);
        // A new image holds undefined pixels, so without the fill two equal frames could compare
        // as different.
        image.fill(Qt::transparent);
        scene->render(&image);
        return image;
    }
};

struct ReducedMotion
{
    // The initialiser runs before the constructor's body, so this keeps the old setting, which the
    // destructor puts back even when a test returns early.
    bool before = reducedMotion();
    explicit ReducedMotion(bool on) { setReducedMotion(on); }
    ~ReducedMotion() { setReducedMotion(before); }
};

struct StepCase
{
    double elapsed;
    int start;
    int span;
    double expected;
};

} // namespace

TEST(IntroTimedStep, ClampsBeforeTheCurveAndASpanOfOneIsASwitch)
{
    // NaN in the expected column means strictly between 0 and 1. It is used for the middle of a
    // span of 1 ms, where 1600 gives 0 and 1601 already gives 1.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const StepCase cases[] = {
        {0, 100, 400, 0},   {99, 100, 400, 0},      {100, 100, 400, 0},
        {500, 100, 400, 1}, {9000, 100, 400, 1},    {1600, 1600, 1, 0},
        {1601, 1600, 1, 1}, {1600.5, 1600, 1, nan}, {300, 100, 400, introEaseOut().at(0.5)},
    };
    for (const StepCase &step : cases) {
        // The curve is read at (elapsed - start) / span, held to 0 to 1: 300 with start 100 and
        // span 400 reads it at 0.5.
        const double got = staggeredEaseOut(step.elapsed, step.start, step.span);
        if (std::isnan(step.expected)) {
            EXPECT_GT(got, 0) << step.elapsed;
            EXPECT_LT(got, 1) << step.elapsed;
        } else {
            EXPECT_DOUBLE_EQ(got, step.expected) << step.elapsed << " " << step.start << " " << step.span;
        }
    }
    // The overshoot passes 1 on the way and ends at exactly 1.
    EXPECT_GT(staggeredEaseOut(250, 0, 400, introOvershoot()), 1.0);
    EXPECT_DOUBLE_EQ(staggeredEaseOut(400, 0, 400, introOvershoot()), 1.0);
}

TEST(IntroSceneHost, BuildsEachPieceOncePerStartAndAgainAfterARestart)
{
    HostStage stage;
    stage.host.show();
    stage.at(0);
    stage.frame();
    EXPECT_EQ(stage.scene->pieceBuilds(), 3) << "two asks for (phrase, 3) share one piece";
    EXPECT_EQ(stage.scene->lastPieces[1], stage.scene->lastPieces[2]);
    for (const int t : {100, 400, 800})
        stage.at(t), stage.frame();
    EXPECT_EQ(stage.scene->pieceBuilds(), 3) << "frames reuse the pieces";

    const double before = stage.scene->sceneElapsed();
    // Starting again drops the cached pieces, so the next frame builds all three anew and the
    // total goes from 3 to 6.
    stage.scene->start();
    stage.frame();
    EXPECT_EQ(stage.scene->pieceBuilds(), 6);
    EXPECT_DOUBLE_EQ(stage.scene->sceneElapsed(), before) << "a restart keeps the clock";
}

TEST(IntroSceneHost, AThemeChangeRebuildsThePiecesWithoutReplaying)
{
    HostStage stage;
    stage.host.show();
    stage.at(600);
    stage.frame();
    const int builds = stage.scene->pieceBuilds();
    const double elapsed = stage.scene->sceneElapsed();
    // The stage began with the other theme, so this is a real change. The pieces hold painted
    // colours and must be built again, while the elapsed time stays.
    ThemeScope::install(&stage.host, buildAppTheme(false));
    stage.frame();
    EXPECT_EQ(stage.scene->pieceBuilds(), builds + 3);
    EXPECT_DOUBLE_EQ(stage.scene->sceneElapsed(), elapsed);
}

TEST(IntroSceneHost, ALanguageChangeRebuildsThePiecesWithoutReplaying)
{
    HostStage stage;
    stage.host.show();
    stage.at(700);
    stage.frame();
    const int builds = stage.scene->pieceBuilds();
    QEvent change(QEvent::LanguageChange);
    // The event is delivered at once and to the scene alone; the pieces are rebuilt when the next
    // frame asks for them.
    QCoreApplication::sendEvent(stage.scene, &change);
    stage.frame();
    EXPECT_EQ(stage.scene->pieceBuilds(), builds + 3);
    EXPECT_DOUBLE_EQ(stage.scene->sceneElapsed(), 700);
}

TEST(IntroSceneHost, RunsOnceToItsEndAndStaysThere)
{
    HostStage stage;
    QSignalSpy finished(stage.scene, &IntroSceneBase::finished);
    stage.host.show();
    stage.at(0);
    EXPECT_TRUE(stage.scene->isStarted());
    stage.at(500);
    EXPECT_DOUBLE_EQ(stage.scene->sceneElapsed(), 500);
    stage.at(1000);
    const QImage end = stage.frame();
    EXPECT_TRUE(stage.scene->isFinished());
    // Ticks after the end must neither move the elapsed time past the length nor announce the end
    // a second time.
    stage.at(6000);
    EXPECT_DOUBLE_EQ(stage.scene->sceneElapsed(), 1000);
    EXPECT_EQ(stage.frame(), end) << "end + 5 s is the end: no loop";
    EXPECT_EQ(finished.count(), 1);
}

TEST(IntroSceneHost, UnderReducedMotionTheFirstFrameIsTheEnd)
{
    QImage end;
    {
        // The inner block destroys the played stage before the next one is built, so the two
        // clocks never exist together; only the image is kept.
        HostStage played;
        played.host.show();
        played.at(0);
        played.at(1000);
        end = played.frame();
    }
    ReducedMotion reduced(true);
    HostStage stage;
    stage.host.show();
    // No tick has been given here: showing the scene alone must put it at its end.
    EXPECT_DOUBLE_EQ(stage.scene->sceneElapsed(), 1000);
    EXPECT_EQ(stage.frame(), end);
}

TEST(IntroSceneHost, StopsTickingOffScreenAndGoesOnWhenShownAgain)
{
    HostStage stage;
    stage.host.show();
    stage.at(0);
    stage.at(300);
    stage.scene->hide();
    // The clock moves on by 600 ms while the scene is hidden, and its elapsed time has to stay at
    // 300.
    stage.at(900);
    EXPECT_DOUBLE_EQ(stage.scene->sceneElapsed(), 300);
    stage.scene->show();
    // The hidden 600 ms are left out from here on: clock time 1300 reads as 700, and 1600 reads as
    // the full 1000.
    stage.at(900);
    EXPECT_NEAR(stage.scene->sceneElapsed(), 300, 1);
    stage.at(1300);
    EXPECT_NEAR(stage.scene->sceneElapsed(), 700, 1);
    stage.at(1600);
    EXPECT_DOUBLE_EQ(stage.scene->sceneElapsed(), 1000);
}
