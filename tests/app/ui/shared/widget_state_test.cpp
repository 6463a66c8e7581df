/*
 * Drives the widget state helpers without a widget or a window. Two of the tests hand the helper a
 * pair of lambdas, one that reads a local mounted flag and one that counts rebuilds, so flipping
 * the flag stands for the widget leaving the screen. The key test instead calls a free function
 * with an open value and counts its change signals.
 */
#include "app/ui/shared/widget_state.h"

#include <QString>

#include <gtest/gtest.h>

using namespace quorvel;

TEST(WidgetState, RebuildsOnlyWhileMounted)
{
    bool mounted = true;
    int rebuilds = 0;
    PointerTrackingState state([&] { return mounted; }, [&] { ++rebuilds; });
    state.onChange();
    state.activate();
    EXPECT_TRUE(state.isActive());
    EXPECT_EQ(rebuilds, 2);
    state.deactivate();
    EXPECT_FALSE(state.isActive());
    EXPECT_EQ(rebuilds, 3);

    // This activation brings the count to 4; the two calls made after unmounting must leave it
    // there.
    state.activate();
    mounted = false;
    state.deactivate();
    state.onChange();
    EXPECT_TRUE(state.isActive()) << "a widget that left the screen keeps its flag";
    EXPECT_EQ(rebuilds, 4);
}

TEST(WidgetState, TheOutgoingChildGoesWhenTheFadeCompletes)
{
    bool mounted = true;
    int rebuilds = 0;
    CrossFadeState<QString> fade([&] { return mounted; }, [&] { ++rebuilds; });
    fade.onAnimationStatus(AnimationStatus::completed);
    EXPECT_EQ(rebuilds, 0) << "nothing outgoing";
    fade.setOutgoing(QStringLiteral("old page"));
    // Only the completed status may drop the outgoing child, so a fade that is still starting
    // keeps it.
    fade.onAnimationStatus(AnimationStatus::forward);
    EXPECT_TRUE(fade.outgoing());
    fade.onAnimationStatus(AnimationStatus::completed);
    EXPECT_FALSE(fade.outgoing());
    // The total covers setting the child, the forward status and the completion: together they
    // rebuild once.
    EXPECT_EQ(rebuilds, 1);
    fade.setOutgoing(QStringLiteral("again"));
    mounted = false;
    fade.onAnimationStatus(AnimationStatus::completed);
    EXPECT_TRUE(fade.outgoing()) << "an unmounted widget is left alone";
}

TEST(WidgetState, ArrowKeysOpenTheChoicesOnce)
{
    struct Case
    {
        const char *name;
        int key;
        bool release;
        bool choicesAllowed;
        bool alreadyOpen;
        KeyAnswer answer;
        bool openAfter;
    };
    const std::vector<Case> cases{
        {"arrow down opens", Qt::Key_Down, false, true, false, KeyAnswer::handled, true},
        {"arrow up opens", Qt::Key_Up, false, true, false, KeyAnswer::handled, true},
        {"held down repeats are ignored", Qt::Key_Down, false, true, true, KeyAnswer::ignored, true},
        {"release does nothing", Qt::Key_Down, true, true, false, KeyAnswer::ignored, false},
        {"no choices", Qt::Key_Down, false, false, false, KeyAnswer::ignored, false},
        {"another key", Qt::Key_Left, false, true, false, KeyAnswer::ignored, false},
    };
    for (const Case &c : cases) {
        ReactiveValue<bool> open{c.alreadyOpen};
        int told = 0;
        QObject::connect(&open, &SharedValueBase::changed, [&] { ++told; });
        EXPECT_EQ(choiceFieldKey(c.key, c.release, c.choicesAllowed, open), c.answer) << c.name;
        EXPECT_EQ(open.value(), c.openAfter) << c.name;
        // One signal is due only when the key turned the value from false to true; the held-down
        // case starts open, so it expects 0.
        EXPECT_EQ(told, c.openAfter && !c.alreadyOpen ? 1 : 0) << c.name;
    }
}
