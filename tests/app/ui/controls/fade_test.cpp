// Fades on a shown window with the manual clock: the edge cases of a switch as one table,
// and the two curves of the fade switch.
#include "control_probes.h"

#include "app/ui/controls/fade_stack.h"
#include "app/ui/core/animation.h"
#include "tests/support/test_support.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

std::function<QWidget *()> labelMaker(const QString &text, int *made = nullptr)
{
    return [text, made]() -> QWidget * {
        if (made)
            ++*made;
        return new QLabel(text);
    };
}

// Waits for the frame after a switch, when the fade starts.
bool waitForFadeStart(FadeStack &stack)
{
    return spinUntil([&] { return stack.timeline()->isRunning(); });
}

} // namespace

TEST(CrossFadeSwitcher, EdgeCasesOfASwitch)
{
    ThemedWindow window(true, false);
    auto *switcher = new CrossFadeSwitcher(std::chrono::milliseconds(300), window.widget());
    switcher->setGeometry(0, 0, 200, 100);
    switcher->switchTo(QStringLiteral("a"), labelMaker(QStringLiteral("A")));
    ASSERT_TRUE(window.show(QSize(200, 100)));

    // The first child shows fully, with no fade.
    EXPECT_EQ(switcher->currentOpacity(), 1);
    EXPECT_FALSE(switcher->isFading());

    // The same key, even with a new duration: nothing is made and nothing fades.
    int made = 0;
    switcher->setDuration(std::chrono::milliseconds(200));
    switcher->switchTo(QStringLiteral("a"), labelMaker(QStringLiteral("A again"), &made));
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(switcher->isFading());

    // A switch: in its own frame the old child is fully shown and the new one not.
    QPointer<QWidget> first = switcher->current();
    switcher->switchTo(QStringLiteral("b"), labelMaker(QStringLiteral("B")));
    EXPECT_EQ(switcher->outgoing(), first.data());
    EXPECT_EQ(switcher->outgoingOpacity(), 1);
    EXPECT_EQ(switcher->currentOpacity(), 0);
    ASSERT_TRUE(waitForFadeStart(*switcher));
    const struct
    {
        qint64 step;
        double in;
    } steps[] = {{50, 0.25}, {50, 0.5}, {60, 0.8}};
    for (const auto &s : steps) {
        window.advance(s.step);
        EXPECT_NEAR(switcher->currentOpacity(), s.in, 1e-9);
        EXPECT_NEAR(switcher->currentOpacity() + switcher->outgoingOpacity(), 1, 1e-9) << "linear, adding up to 1";
    }

    // A second switch during the fade drops the first outgoing child at once and fades from
    // the child that was fading in, from 0.
    QPointer<QWidget> second = switcher->current();
    switcher->switchTo(QStringLiteral("c"), labelMaker(QStringLiteral("C")));
    EXPECT_TRUE(!first || !first->isVisible());
    EXPECT_EQ(switcher->outgoing(), second.data());
    EXPECT_EQ(switcher->currentOpacity(), 0);
    ASSERT_TRUE(waitForFadeStart(*switcher));
    window.advance(200);
    EXPECT_FALSE(switcher->isFading()) << "the outgoing child goes when the fade completes";
    EXPECT_EQ(switcher->currentOpacity(), 1);
    EXPECT_EQ(switcher->current()->graphicsEffect(), nullptr) << "a shown child draws without an effect";
    EXPECT_EQ(switcher->currentKey(), QStringLiteral("c"));
}

TEST(CrossFadeSwitcher, InstantWithZeroDurationOrReducedMotion)
{
    for (const bool reduced : {false, true}) {
        ThemedWindow window(true, false);
        setReducedMotion(reduced);
        auto *switcher = new CrossFadeSwitcher(std::chrono::milliseconds(reduced ? 300 : 0), window.widget());
        switcher->switchTo(QStringLiteral("a"), labelMaker(QStringLiteral("A")));
        ASSERT_TRUE(window.show(QSize(200, 100)));
        switcher->switchTo(QStringLiteral("b"), labelMaker(QStringLiteral("B")));
        EXPECT_FALSE(switcher->isFading()) << reduced;
        EXPECT_EQ(switcher->currentOpacity(), 1) << reduced;
        setReducedMotion(false);
    }
}

TEST(CrossFadeSwitcher, ASwitchBeforeTheStackIsShownLandsAtOnce)
{
    // Built and switched before it is placed in a window, as a page builds its views: once
    // shown, the second child is what shows, with nothing left fading.
    ThemedWindow window(true, false);
    auto *switcher = new CrossFadeSwitcher(std::chrono::milliseconds(300));
    switcher->switchTo(QStringLiteral("a"), labelMaker(QStringLiteral("A")));
    switcher->switchTo(QStringLiteral("b"), labelMaker(QStringLiteral("B")));
    switcher->setParent(window.widget());
    switcher->setGeometry(0, 0, 200, 100);
    ASSERT_TRUE(window.show(QSize(200, 100)));
    window.advance(1000);
    EXPECT_EQ(switcher->currentKey(), QStringLiteral("b"));
    EXPECT_EQ(switcher->currentOpacity(), 1);
    EXPECT_FALSE(switcher->isFading());
    EXPECT_EQ(switcher->outgoing(), nullptr);
}

TEST(CrossFadeSwitcher, RemovalDuringAFadeLeavesNoAnimationRunning)
{
    ThemedWindow window(true, false);
    auto *switcher = new CrossFadeSwitcher(std::chrono::milliseconds(300), window.widget());
    switcher->switchTo(QStringLiteral("a"), labelMaker(QStringLiteral("A")));
    ASSERT_TRUE(window.show(QSize(200, 100)));
    switcher->switchTo(QStringLiteral("b"), labelMaker(QStringLiteral("B")));
    ASSERT_TRUE(waitForFadeStart(*switcher));
    QPointer<Animation> timeline = switcher->timeline();
    window.advance(100);
    delete switcher;
    EXPECT_TRUE(timeline.isNull());
    window.advance(300); // a tick after removal touches nothing
}

TEST(FadeSwitch, InAndOutRunOnTheirOwnCurvesAndDurations)
{
    ThemedWindow window(true, false);
    auto *fade = new FadeSwitch(window.widget());
    fade->switchTo(QStringLiteral("table"), labelMaker(QStringLiteral("Table")));
    ASSERT_TRUE(window.show(QSize(200, 100)));
    fade->switchTo(QStringLiteral("chart"), labelMaker(QStringLiteral("Chart")));
    ASSERT_TRUE(waitForFadeStart(*fade));
    const FadeCurves curves = FadeSwitch::curves();
    window.advance(60);
    EXPECT_NEAR(fade->outgoingOpacity(), 1 - curves.outCurve.at(0.5), 1e-9);
    EXPECT_NEAR(fade->currentOpacity(), curves.inCurve.at(60.0 / 180), 1e-9);
    window.advance(60);
    EXPECT_NEAR(fade->outgoingOpacity(), 0, 1e-9) << "out is done at 120 ms";
    EXPECT_LT(fade->currentOpacity(), 1);
    window.advance(60);
    EXPECT_EQ(fade->currentOpacity(), 1);
    EXPECT_FALSE(fade->isFading());
}

// A change of a widget nobody sees lands at its end on the next frame, so nothing hidden
// repaints frame after frame; a shown widget's change, and one of no widget, runs its course.
TEST(Animation, ChangesOfHiddenWidgetsLandOnTheNextFrame)
{
    ThemedWindow window(true, false);
    ASSERT_TRUE(window.show(QSize(200, 100)));
    auto *shown = new QWidget(window.widget());
    shown->show();
    auto *hidden = new QWidget(window.widget());
    hidden->hide();
    auto *insideHidden = new QWidget(hidden);
    QWidget unshownWindow;
    struct Case
    {
        const char *what;
        QObject *parent;
        bool runs;
    };
    const Case cases[] = {
        {"a shown widget's", shown, true},
        {"a hidden widget's", hidden, false},
        {"the child of a hidden widget", insideHidden, false},
        {"a window not shown yet", &unshownWindow, false},
        {"of no widget", nullptr, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Animation animation(std::chrono::milliseconds(200), CubicCurve::linear(), 0, c.parent);
        animation.animateTo(1);
        EXPECT_EQ(animation.value(), 0.0);
        window.advance(0);
        EXPECT_EQ(animation.value(), c.runs ? 0.0 : 1.0);
        EXPECT_EQ(animation.isRunning(), c.runs);
        window.advance(100);
        EXPECT_NEAR(animation.value(), c.runs ? 0.5 : 1.0, 1e-6);

        // A colour follows the widget it is given to.
        AnimatedColour colour(0xFF000000, std::chrono::milliseconds(200), c.parent);
        colour.animateTo(0xFFFFFFFF);
        window.advance(0);
        EXPECT_EQ(colour.current() == 0xFFFFFFFF, !c.runs);
        window.advance(200);
        EXPECT_EQ(colour.current(), 0xFFFFFFFFu);
    }

    // An animation restarted at its end, as a spinner turns, goes round once a frame while
    // hidden, never within one call.
    Animation turn(std::chrono::milliseconds(1000), CubicCurve::linear(), 0, hidden);
    int ends = 0;
    QObject::connect(&turn, &Animation::valueChanged, [&](double value) {
        if (value < 1)
            return;
        ++ends;
        turn.jumpTo(0);
        turn.animateTo(1);
    });
    turn.animateTo(1);
    EXPECT_EQ(ends, 0);
    window.advance(16);
    EXPECT_EQ(ends, 1);
    window.advance(16);
    EXPECT_EQ(ends, 2);
}
