// The daily checks scene's time line: its beats, the pieces' motion at the edges of their
// windows, and the texts of the tray menu and the notice.
#include "app/ui/onboarding/intro/daily_checks_scene.h"
#include "app/ui/onboarding/intro/mockup_app_window.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "tests/app/ui/onboarding/intro/scene_stage.h"

#include <qcoro/qcorotask.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testing;

// A beat begins exactly on its mark and holds until the next one; before the first mark the answer
// is -1. Each mark is tried with the millisecond before it, so 2549 still gives beat 0 and 2550
// gives beat 1.
TEST(DailyBeat, IsTheLastMarkReached)
{
    const std::pair<double, int> cases[] = {{0, -1},   {199, -1}, {200, 0},  {2549, 0}, {2550, 1},
                                            {4069, 1}, {4070, 2}, {7899, 2}, {7900, 3}, {8000, 3}};
    for (const auto &[elapsed, beat] : cases)
        EXPECT_EQ(dailyBeatAt(elapsed), beat) << elapsed;
}

TEST(DailyChecksScene, WritesEachBeatOnceOverARun)
{
    SceneStage stage(4, true, introSceneBoxAt(1280));
    // The spy is attached before the stage is shown, so a beat announced by the very first frame
    // would be counted too.
    QSignalSpy beats(stage.scene(), &IntroSceneBase::beatChanged);
    EXPECT_EQ(stage.scene()->beat(), -1);
    stage.show();
    QList<qint64> firstSeen;
    // The run goes 5000 ms past the end so that a beat announced again after 8000 would appear as
    // an extra value. Steps of 10 ms land exactly on 200, 2550, 4070 and 7900, which lets the
    // first times be compared without a tolerance.
    for (qint64 t = 0; t <= 8000 + 5000; t += 10) {
        const int before = beats.count();
        stage.at(t);
        if (beats.count() > before)
            firstSeen.append(t);
    }
    QList<int> values;
    for (const QList<QVariant> &beat : beats)
        values.append(beat.at(0).toInt());
    EXPECT_EQ(values, (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(firstSeen, (QList<qint64>{200, 2550, 4070, 7900}));
}

TEST(DailyChecksScene, UnderReducedMotionOpensAtTheLastBeat)
{
    // The setting is global to the process. It is on only while the scene is built and shown, then
    // put back before the checks, so the values below must hold although reduced motion may be off
    // again when they are read.
    const bool before = reducedMotion();
    setReducedMotion(true);
    SceneStage stage(4, false, introSceneBoxAt(900));
    stage.show();
    setReducedMotion(before);
    auto *scene = static_cast<DailyChecksScene *>(stage.scene());
    EXPECT_EQ(scene->beat(), 3);
    // The last frame has the window, its agents and the ghost fully in, while the tray menu, the
    // pointer and the notice have already left; noticeOut is 1 when the notice is gone.
    EXPECT_DOUBLE_EQ(scene->windowStep(), 1);
    EXPECT_DOUBLE_EQ(scene->agentsOpacity(), 1);
    EXPECT_DOUBLE_EQ(scene->ghostStep(), 1);
    EXPECT_DOUBLE_EQ(scene->trayStep(), 0);
    EXPECT_DOUBLE_EQ(scene->pointerOpacity(), 0);
    EXPECT_DOUBLE_EQ(scene->noticeOut(), 1);
}

TEST(DailyChecksScene, PiecesMoveAtTheEdgesOfTheirWindows)
{
    SceneStage stage(4, true, introSceneBoxAt(1280));
    auto *scene = static_cast<DailyChecksScene *>(stage.scene());
    stage.show();
    struct Case
    {
        qint64 t;
        std::function<void()> check;
    };
    // The times must ascend, because all cases share one stage whose clock only runs forward. Each
    // check runs right after the stage has moved to its time and sees the scene as of that tick.
    const Case cases[] = {
        {849,
         [&] {
             // One millisecond before its end the step must be close to 1 but not there, which
             // pins the end to 850 and not merely somewhere near it. The logo lights in that same
             // millisecond.
             EXPECT_LT(scene->ghostStep(), 1);
             EXPECT_GT(scene->ghostStep(), 0.99);
             EXPECT_FALSE(scene->logoLit());
         }},
        {850,
         [&] {
             EXPECT_DOUBLE_EQ(scene->ghostStep(), 1);
             EXPECT_TRUE(scene->logoLit());
         }},
        {1050, [&] { EXPECT_DOUBLE_EQ(scene->trayStep(), 1); }},
        {2550,
         [&] {
             // The tray menu is wholly closed at the mark of beat 1, the same instant from which
             // the notice starts to come in, so the two never overlap.
             EXPECT_DOUBLE_EQ(scene->trayStep(), 0);
             EXPECT_DOUBLE_EQ(scene->noticeIn(), 0);
         }},
        {3350, [&] { EXPECT_EQ(scene->pointerAt(), QPointF(380, 300)); }},
        {3949, [&] { EXPECT_DOUBLE_EQ(scene->pointerScale(), 1); }},
        {3950,
         [&] {
             // The pointer shrinks in one jump, not by easing: its scale is 1 at 3949, 0.82 from
             // 3950 to 4069, and 1 again at 4070. It must have reached its target by the moment it
             // is pressed.
             EXPECT_DOUBLE_EQ(scene->pointerScale(), 0.82);
             EXPECT_EQ(scene->pointerAt(), QPointF(560, 86));
         }},
        {4069,
         [&] {
             EXPECT_DOUBLE_EQ(scene->pointerScale(), 0.82);
             // The window must not start to open while the pointer is still pressed.
             EXPECT_DOUBLE_EQ(scene->windowStep(), 0);
         }},
        {4070,
         [&] {
             EXPECT_DOUBLE_EQ(scene->pointerScale(), 1);
             // The release is also the mark of beat 2. The notice has not begun to leave at 4070
             // itself; by 4200 both its exit and the window's entrance are under way.
             EXPECT_DOUBLE_EQ(scene->noticeOut(), 0);
         }},
        {4200,
         [&] {
             EXPECT_GT(scene->noticeOut(), 0);
             EXPECT_GT(scene->windowStep(), 0);
         }},
        {4630, [&] { EXPECT_DOUBLE_EQ(scene->windowStep(), 1); }},
        {4650, [&] { EXPECT_DOUBLE_EQ(scene->pointerOpacity(), 0); }},
        {7400, [&] { EXPECT_DOUBLE_EQ(scene->agentsOpacity(), 0); }},
        {7800, [&] { EXPECT_DOUBLE_EQ(scene->agentsOpacity(), 1); }},
    };
    for (const Case &c : cases) {
        stage.at(c.t);
        // The checks are lambdas, so a failure inside one reports only its own line; the trace
        // adds the time of the case.
        SCOPED_TRACE(c.t);
        c.check();
    }
}

TEST(DailyChecksScene, TrayAndNoticeSayWhatTheScanFound)
{
    // The expected words are English, so this test needs the app language to be English when it
    // runs.
    EXPECT_EQ(DailyChecksScene::trayMenuLines(),
              (QStringList{QStringLiteral("Daily scan: today at 09:12 · 140 phrases, no errors"), QString(),
                           QStringLiteral("Open Quorvel"), QStringLiteral("Scan after quitting"), QString(),
                           QStringLiteral("Quit Quorvel")}));
    EXPECT_EQ(
        DailyChecksScene::noticeLines(),
        (QStringList{QStringLiteral("Top 10: ↑1 · Moves: ↑1"), QStringLiteral("↑ step counter (United States): 12 → 4"),
                     QStringLiteral("↑ pedometer (United States): 14 → 11")}));
}

TEST(MockChatPanel, TypesTheAnswerOneCodeUnitEvery18Ms)
{
    const QString answer = QStringLiteral("0123456789");
    // The answer's length is worked out from a step function handed in by the caller, so binding
    // that function to a fixed elapsed time tests the typing without a scene or a clock.
    const auto at = [&](double elapsed) {
        return MockKeywordsWindow::answerLengthAt(answer, [elapsed](int start, int span, const CubicCurve &curve) {
            return staggeredEaseOut(elapsed, start, span, curve);
        });
    };
    // Typing starts at 5700 and a unit counts once its 18 ms are over: none at 5700, one at 5718,
    // five at 5790, all ten at 5880. Later times stay at the full length.
    EXPECT_EQ(at(5000), 0);
    EXPECT_EQ(at(5700), 0);
    EXPECT_EQ(at(5718), 1);
    EXPECT_EQ(at(5700 + 18 * 5), 5);
    EXPECT_EQ(at(5700 + 180), 10);
    EXPECT_EQ(at(9000), 10);
    // The typing dots show from 5050 up to but not including 5650, so they are gone 50 ms before
    // the first unit of the answer can appear.
    EXPECT_TRUE(MockKeywordsWindow::typingAt(5050));
    EXPECT_TRUE(MockKeywordsWindow::typingAt(5649));
    EXPECT_FALSE(MockKeywordsWindow::typingAt(5650));
    EXPECT_FALSE(MockKeywordsWindow::typingAt(5049));
    // Each dot lags the one before by 150 ms and stays within its bounds.
    EXPECT_DOUBLE_EQ(MockKeywordsWindow::typingDotOpacity(5300, 1), MockKeywordsWindow::typingDotOpacity(5150, 0));
    for (int t = 5050; t < 5650; t += 7) {
        for (int dot = 0; dot < 3; ++dot) {
            EXPECT_GE(MockKeywordsWindow::typingDotOpacity(t, dot), 0.25);
            EXPECT_LE(MockKeywordsWindow::typingDotOpacity(t, dot), 1.0);
        }
    }
}

// The scene ends at 8000 ms and never loops: the sample answer of each language has to
// be written out whole by then, or its last frame shows it cut.
TEST(MockChatPanel, EachLanguagesAnswerIsWholeBeforeTheSceneEnds)
{
    auto &languages = texts::TranslationSettings::instance();
    for (const texts::AppLocale locale : {texts::AppLocale::en, texts::AppLocale::ru}) {
        // The wait runs until the language change is complete, so the stage built next takes its
        // texts from the new language.
        QCoro::waitFor(languages.setAppLanguage(locale));
        SceneStage stage(4, true, introSceneBoxAt(1280));
        stage.show();
        stage.at(8000);
        stage.frame(); // the texts are noted as a frame paints them
        // The expected text comes from the same translations, so rewording the answer does not
        // break the test but making it too long does: from 5700 to 8000 there are 2300 ms, enough
        // for 127 units at 18 ms each.
        const QString answer = texts::currentTranslations().onboarding().sample().answer();
        EXPECT_EQ(stage.scene()->shownText(QStringLiteral("answer")), answer) << int(locale);
    }
    // The language is shared by the whole process, and other tests compare English words.
    QCoro::waitFor(languages.setAppLanguage(texts::AppLocale::en));
}
