// Pill buttons: colours by state and look, drawn and probed; real mouse and key input.
#include "control_probes.h"

#include "app/ui/controls/pill_button.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/label_metrics.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/control_fill.h"
#include "app/ui/marks/hover_hint.h"

#include <QAccessible>
#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {
// A point inside the box above the text, where only the fill and the hover layer show.
QPointF fillProbe(const PillButton &button)
{
    // The offset of 2.5 aims at the middle of a pixel row just under the outline. Moving it up
    // would read the outline, and moving it down could hit the letters.
    const QRectF box = button.boxRect();
    return QPointF(box.center().x(), box.top() + 2.5);
}

// A point in the halo margin above the box: only the focus halo draws there.
QPointF haloProbe(const PillButton &button)
{
    // The widget is larger than its box by PressableControl::haloMargin on each side. The 1.5 must
    // stay within that margin, or the probe would read a point outside the button.
    return QPointF(button.boxRect().center().x(), button.boxRect().top() - 1.5);
}

// Whether the label's strokes show in the colour across the box's middle row.
bool labelDrawnIn(ThemedWindow &window, const PillButton &button, QRgb colour)
{
    // Steps through pixel centres from left to right on three neighbouring rows, since a single
    // row can miss the strokes of some letters. The tolerance of 24 accepts strokes softened by
    // antialiasing, and the first match ends the search.
    const QRectF box = button.boxRect();
    for (double x = box.left() + 0.5; x < box.right(); x += 1)
        for (const double y : {box.center().y() - 1.5, box.center().y() - 0.5, box.center().y() + 0.5})
            if (nearColour(window.pixelOf(&button, QPointF(x, y)), colour, 24))
                return true;
    return false;
}
} // namespace

TEST(PillButton, ColoursByActionSelectedFilledAndMode)
{
    enum Fill { none, selectedFill, plainFill };
    // Selected wins over filled: with both set, the button has the selected fill and keeps its
    // border. Only filled without selected drops the border, and only a button with an action and
    // neither flag uses the secondary text colour.
    const struct
    {
        const char *name;
        bool action, selected, filled;
        PaletteRole text;
        Fill fill;
        bool border;
    } cases[] = {
        {"plain with action", true, false, false, PaletteRole::textSecondary, none, true},
        {"plain without action", false, false, false, PaletteRole::text, none, true},
        {"selected", true, true, false, PaletteRole::text, selectedFill, true},
        {"filled", true, false, true, PaletteRole::text, plainFill, false},
        {"selected and filled", true, true, true, PaletteRole::text, selectedFill, true},
    };
    for (const bool dark : {true, false}) {
        for (const auto &c : cases) {
            const std::string name = std::string(c.name) + (dark ? ", dark" : ", light");
            ThemedWindow window(dark, false);
            // Stays an empty std::function for the case without action. That emptiness is what the
            // button goes by, and it shows below in the text colour and the arrow cursor.
            std::function<void()> action;
            if (c.action)
                action = [] {};
            // The window's widget is the parent and deletes the button, so there is no delete
            // here. No layout is involved either, which is why the test moves and resizes it
            // itself.
            auto *button = new PillButton(
                QStringLiteral("Markets"), action,
                PillButtonOptions{.selected = c.selected, .filled = c.filled, .padding = {12, 6, 12, 6}, .hint = {}},
                window.widget());
            button->move(10, 10);
            button->resize(button->sizeHint());
            ASSERT_TRUE(window.show()) << name;
            const Palette &palette = paletteOf(button);
            EXPECT_EQ(button->textColour().rgba(), palette.rgba(c.text)) << name;
            // QRgb(0) is fully transparent and stands for no fill. The border check below uses it
            // the same way.
            const QRgb fill = c.fill == selectedFill ? palette.rgba(PaletteRole::selectedFill)
                : c.fill == plainFill                ? palette.rgba(PaletteRole::fill)
                                                     : QRgb(0);
            EXPECT_EQ(button->currentFill(), fill) << name;
            EXPECT_EQ(button->currentBorder(), c.border ? palette.rgba(PaletteRole::border) : QRgb(0)) << name;
            EXPECT_EQ(button->cursor().shape(), c.action ? Qt::PointingHandCursor : Qt::ArrowCursor) << name;
            EXPECT_EQ(button->glassFill(), nullptr) << name;
            // Without glass the button draws its label itself.
            EXPECT_EQ(button->face(), nullptr) << name;
            EXPECT_TRUE(labelDrawnIn(window, *button, button->textColour().rgba())) << name;

            const QRgb drawn = window.pixelOf(button, fillProbe(*button));
            // Fills can be translucent, so the expected pixel is the fill laid over the window's
            // background. With no fill this comes out as the plain background, so one check serves
            // every case.
            const QRgb expected = over(fill, palette.rgba(PaletteRole::background));
            EXPECT_TRUE(nearColour(drawn, expected)) << name << " drew " << colourText(drawn).toStdString()
                                                     << ", expected " << colourText(expected).toStdString();
            // The outline runs along the box's left end, at mid height.
            const QRectF box = button->boxRect();
            const QRgb edge = window.pixelOf(button, QPointF(box.left() + 0.5, box.center().y()));
            // With a border the edge pixel must differ from the ground, and without one it must
            // match it. The tolerance is only 3, because a faint outline can be close to the
            // ground colour.
            EXPECT_EQ(nearColour(edge, over(fill, palette.rgba(PaletteRole::background)), 3), !c.border)
                << name << " edge " << colourText(edge).toStdString();
            saveShot(window.grab(), QStringLiteral("pill %1").arg(QString::fromStdString(name)));
        }
    }
}

TEST(PillButton, GlassLookPutsAControlSurfaceUnderTheText)
{
    for (const bool selected : {false, true}) {
        ThemedWindow window(true, true);
        auto *button = new PillButton(
            QStringLiteral("Glass"), [] {},
            PillButtonOptions{.selected = selected, .filled = false, .padding = {12, 6, 12, 6}, .hint = {}},
            window.widget());
        button->move(10, 10);
        button->resize(button->sizeHint());
        ASSERT_TRUE(window.show());
        ASSERT_NE(button->glassFill(), nullptr);
        EXPECT_TRUE(button->glassFill()->isGlass());
        EXPECT_EQ(button->glassFill()->isOn(), selected);
        // boxRect has fractional coordinates while widget geometry is whole pixels, so the box is
        // rounded before comparing.
        EXPECT_EQ(button->glassFill()->geometry(), button->boxRect().toRect());
        // The label has a widget of its own above the glass surface.
        ASSERT_NE(button->face(), nullptr);
        EXPECT_EQ(button->face()->geometry(), button->boxRect().toRect());
        // Qt draws later children above earlier ones, so a higher index means the label lies on
        // top of the glass surface and is not covered by it.
        EXPECT_GT(button->children().indexOf(button->face()), button->children().indexOf(button->glassFill()));
        EXPECT_TRUE(labelDrawnIn(window, *button, button->textColour().rgba()));
        button->setSelected(!selected);
        // The surface must take the new state during the call, without a step of the clock. This
        // differs from currentFill without glass, which moves to its new value over time.
        EXPECT_EQ(button->glassFill()->isOn(), !selected);
        saveShot(window.grab(), QStringLiteral("pill glass %1").arg(selected));
    }
}

TEST(PillButton, HoverPressAndFocusEachShow)
{
    for (const bool dark : {true, false}) {
        ThemedWindow window(dark, false);
        int runs = 0;
        auto *button = new PillButton(
            QStringLiteral("Export"), [&] { ++runs; }, {}, window.widget());
        // A second button gives the focus somewhere to go, which the halo checks below need.
        auto *other = new PillButton(
            QStringLiteral("Other"), [] {}, {}, window.widget());
        button->move(20, 20);
        button->resize(button->sizeHint());
        other->move(150, 20);
        other->resize(other->sizeHint());
        ASSERT_TRUE(window.show());
        const QRgb background = paletteBackground(button).rgba();
        const QRgb hover = paletteHover(button).rgba();

        ASSERT_FALSE(button->isHovered());
        // Taken before any input as the baseline: at rest neither the hover layer nor the halo may
        // show.
        const QRgb resting = window.pixelOf(button, fillProbe(*button));
        EXPECT_TRUE(nearColour(resting, background)) << colourText(resting).toStdString();
        EXPECT_TRUE(nearColour(window.pixelOf(button, haloProbe(*button)), background));

        QTest::mouseMove(button, button->rect().center());
        ASSERT_TRUE(button->isHovered());
        const QRgb hovered = window.pixelOf(button, fillProbe(*button));
        // The hover colour is a translucent layer, so the expected pixel is that layer over the
        // background and not the palette value itself.
        EXPECT_TRUE(nearColour(hovered, over(hover, background))) << colourText(hovered).toStdString();

        QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
        const QRgb pressed = window.pixelOf(button, fillProbe(*button));
        // A press lays the hover layer on a second time. If the layer were 10% white on black,
        // hovering would give 10% grey and pressing 10% + 10% of the remaining 90%, so 19%.
        EXPECT_TRUE(nearColour(pressed, over(hover, over(hover, background)))) << colourText(pressed).toStdString();
        // Without this a fully transparent hover colour would pass the checks above, although
        // nothing changed on screen.
        EXPECT_NE(pressed, hovered);
        EXPECT_EQ(runs, 0); // a press alone runs nothing
        QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
        EXPECT_EQ(runs, 1);
        // A click takes focus without the halo; the keyboard's focus shows it.
        EXPECT_TRUE(button->hasFocus());
        EXPECT_FALSE(button->showsFocusHalo());
        EXPECT_TRUE(nearColour(window.pixelOf(button, haloProbe(*button)), background));
        // The button still has focus from the click, and setting focus again on the widget that
        // holds it changes nothing in Qt. Focus therefore goes to the other button first and
        // returns with a keyboard reason, which brings up the halo.
        other->setFocus(Qt::TabFocusReason);
        button->setFocus(Qt::BacktabFocusReason);
        ASSERT_TRUE(button->showsFocusHalo());
        const QRgb halo = window.pixelOf(button, haloProbe(*button));
        EXPECT_FALSE(nearColour(halo, background, 6)) << "no halo: " << colourText(halo).toStdString();
        // Qt's default tab order is the order of creation, so Tab leads from button to other. The
        // halo has to move along, leaving plain background where it was.
        QTest::keyClick(button, Qt::Key_Tab);
        EXPECT_TRUE(other->showsFocusHalo());
        EXPECT_TRUE(nearColour(window.pixelOf(button, haloProbe(*button)), background));
        saveShot(window.grab(), QStringLiteral("pill states %1").arg(dark ? "dark" : "light"));
        // Off the buttons, so the next window does not open under the pointer.
        QTest::mouseMove(window.widget(), QPoint(1, 1));
    }
}

TEST(PillButton, ClickSpaceAndEnterRunTheActionOnceEach)
{
    ThemedWindow window(true, false);
    int runs = 0;
    auto *button = new PillButton(
        QStringLiteral("Run"), [&] { ++runs; }, {}, window.widget());
    button->resize(button->sizeHint());
    ASSERT_TRUE(window.show());

    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(runs, 1);
    // Pressed on the button, released off it: taken back.
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    // Qt keeps sending mouse events to the pressed widget while the button is held, so the move
    // and the release reach it although they lie 30 pixels past its right edge.
    QTest::mouseMove(button, QPoint(button->width() + 30, 5));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(button->width() + 30, 5));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(button->isPressed());
    // Released off it with no move between: taken back too.
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    // With no move in between, the button cannot rely on an earlier leave to cancel the press. It
    // has to judge by the position in the release event.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(button->width() + 30, 5));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(button->isPressed());
    // Other mouse buttons do nothing.
    QTest::mouseClick(button, Qt::RightButton, {}, button->rect().center());
    EXPECT_EQ(runs, 1);

    // Clicking is not the subject any more, so focus is set as the Tab key would give it before
    // keys are sent.
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button->hasFocus());
    // Each keyClick is a press and a release, and the count must grow by just one for the pair: 2
    // after Space, 3 after Return and 4 after Enter on the keypad. The letter key leaves it at 4.
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(runs, 2);
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(runs, 3);
    QTest::keyClick(button, Qt::Key_Enter);
    EXPECT_EQ(runs, 4);
    QTest::keyClick(button, Qt::Key_A);
    EXPECT_EQ(runs, 4);
}

TEST(PillButton, DisabledOrWithoutActionTakesNoInput)
{
    ThemedWindow window(false, false);
    int runs = 0;
    auto *disabled = new PillButton(
        QStringLiteral("Off"), [&] { ++runs; }, {}, window.widget());
    auto *inert = new PillButton(QStringLiteral("Label"), {}, {}, window.widget());
    disabled->resize(disabled->sizeHint());
    inert->move(120, 0);
    inert->resize(inert->sizeHint());
    ASSERT_TRUE(window.show());
    // Focus is given first so that disabling has something to take away. Without this the check
    // that focus is gone would pass for a button that never had it.
    disabled->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(disabled->hasFocus());
    disabled->setEnabled(false);
    EXPECT_FALSE(disabled->hasFocus());
    EXPECT_EQ(disabled->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(disabled->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(disabled->textColour(), paletteMuted(disabled));

    QTest::mouseClick(disabled, Qt::LeftButton, {}, disabled->rect().center());
    QTest::keyClick(disabled, Qt::Key_Space);
    QTest::keyClick(disabled, Qt::Key_Return);
    EXPECT_EQ(runs, 0);
    QTest::mouseMove(disabled, disabled->rect().center());
    // The pointer is over the button, yet the fill must be the bare background, so a disabled
    // button draws no hover layer.
    EXPECT_TRUE(nearColour(window.pixelOf(disabled, fillProbe(*disabled)), paletteBackground(disabled).rgba()));

    // Enabling must bring back the focus policy and the action. The count of 1 after the click
    // shows that the ignored inputs were not saved up and run late.
    disabled->setEnabled(true);
    EXPECT_EQ(disabled->focusPolicy(), Qt::StrongFocus);
    QTest::mouseClick(disabled, Qt::LeftButton, {}, disabled->rect().center());
    EXPECT_EQ(runs, 1);

    // This button was never disabled. Having no action is enough to keep it out of the focus chain
    // and free of the hover layer.
    EXPECT_EQ(inert->focusPolicy(), Qt::NoFocus);
    QTest::mouseMove(inert, inert->rect().center());
    EXPECT_TRUE(nearColour(window.pixelOf(inert, fillProbe(*inert)), paletteBackground(inert).rgba()));
}

TEST(PillButton, FillMovesOver200MillisecondsOnTheAppClock)
{
    ThemedWindow window(false, false);
    auto *button = new PillButton(
        QStringLiteral("Pick"), [] {}, {}, window.widget());
    button->move(20, 20); // away from the pointer's first place
    button->resize(button->sizeHint());
    ASSERT_TRUE(window.show());
    const QRgb selected = paletteSelectedFill(button).rgba();
    ASSERT_EQ(button->currentFill(), 0u);
    button->setSelected(true);
    // Selecting starts the change but does not jump: until the clock moves, the fill is still at
    // its starting value.
    EXPECT_EQ(button->currentFill(), 0u);
    window.advance(100);
    // Progress is linear over 200 milliseconds: 100 of 200 gives 0.5 and 150 of 200 gives 0.75.
    // The last step reaches 200, where the fill must equal the target exactly.
    EXPECT_EQ(button->currentFill(), interpolateRgba(0, selected, 0.5));
    window.advance(50);
    EXPECT_EQ(button->currentFill(), interpolateRgba(0, selected, 0.75));
    window.advance(50);
    EXPECT_EQ(button->currentFill(), selected);
    // currentFill alone only shows the stored value, so a pixel is read as well to prove that the
    // end of the change was painted.
    const QRgb drawn = window.pixelOf(button, fillProbe(*button));
    EXPECT_TRUE(nearColour(drawn, over(selected, paletteBackground(button).rgba())));
}

TEST(PillButton, AssistiveToolsSeeANamedButtonThatPresses)
{
    ThemedWindow window(true, false);
    int runs = 0;
    auto *button = new PillButton(
        QStringLiteral("Export"), [&] { ++runs; }, {}, window.widget());
    auto *inert = new PillButton(QStringLiteral("Label"), {}, {}, window.widget());
    ASSERT_TRUE(window.show());
    // Qt caches the interface and owns it, so the test does not delete it.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Export"));
    ASSERT_NE(accessible->actionInterface(), nullptr);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(runs, 1);
    button->setEnabled(false);
    // The same interface is used from before the button was disabled, so it has to read the state
    // afresh on each call. It offers no actions now, and a press requested anyway must leave the
    // count at 1.
    EXPECT_TRUE(accessible->actionInterface()->actionNames().isEmpty());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(runs, 1);

    QAccessibleInterface *inertAccessible = QAccessible::queryAccessibleInterface(inert);
    ASSERT_NE(inertAccessible, nullptr);
    // The widget itself is enabled, but without an action it is reported as disabled, so assistive
    // tools do not present it as something to press.
    EXPECT_TRUE(inertAccessible->state().disabled);
}

TEST(PillButton, HintShowsAfterTheHoverDelayAndGoesOnPress)
{
    ThemedWindow window(true, false);
    PillButtonOptions options;
    options.hint = QStringLiteral("Export the table");
    auto *button = new PillButton(
        QStringLiteral("Export"), [] {}, options, window.widget());
    auto *bare = new PillButton(
        QStringLiteral("Bare"), [] {}, {}, window.widget());
    button->move(20, 20);
    button->resize(button->sizeHint());
    bare->move(140, 20);
    bare->resize(bare->sizeHint());
    ASSERT_TRUE(window.show());
    // No hint in the options means no HoverHint object at all, so code that uses hint() has to
    // allow for null.
    EXPECT_EQ(bare->hint(), nullptr);
    ASSERT_NE(button->hint(), nullptr);
    QTest::mouseMove(button, button->rect().center());
    // Stops one millisecond short of the delay, so the two steps pin the edge: still hidden at
    // delay - 1, shown at exactly delay.
    window.advance(HoverHint::delay.count() - 1);
    EXPECT_FALSE(button->hint()->isShown());
    window.advance(1);
    EXPECT_TRUE(button->hint()->isShown());
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    // Checked while the mouse button is still down and without a clock step: the press itself
    // hides the hint, not the release or a timer.
    EXPECT_FALSE(button->hint()->isShown());
    QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
    QTest::mouseMove(window.widget(), QPoint(1, 1));
}

// Each label keeps its own advance: asked again, after other labels, after one that starts
// the same way, or after the kept advances were forgotten, a button asks for the room its
// own label takes in the label font.
TEST(PillButton, EachLabelAsksForItsOwnWidthWhenAskedAgain)
{
    // Must match the font the button uses for its label, and the padding below must match the
    // button's default padding, because expected() works out the width from these two without
    // asking the button.
    const LogicalFont font(13, 600);
    const QMarginsF padding(12, 6, 12, 6);
    const auto expected = [&](const QString &text) {
        // Rounds up once, after adding the padding, so a fractional advance is never cut off. An
        // advance of 40.3 gives 12 + 40.3 + 12 = 64.3, so 65, plus the halo margin on both sides.
        return int(std::ceil(padding.left() + font.horizontalAdvance(text) + padding.right())) +
            2 * PressableControl::haloMargin;
    };
    // The first two labels share a beginning, so a lookup that matched only the start of a text
    // would give one of them the wrong width.
    const QStringList labels = {QStringLiteral("Set up"), QStringLiteral("Set up keys"), QStringLiteral("W"),
                                QStringLiteral("iii"),    QStringLiteral("Настроить"),   QString()};
    // Starts from nothing kept, so advances measured by earlier tests in the process cannot affect
    // the first round.
    forgetKeptTextAdvances();
    // Round 0 measures each label, round 1 asks again while the advances are kept, and round 2
    // measures anew after they are forgotten. All three must agree.
    for (int round = 0; round < 3; ++round) {
        for (const QString &label : labels) {
            PillButton button(label, [] {});
            EXPECT_EQ(button.sizeHint().width(), expected(label)) << label.toStdString() << " round " << round;
            // Asks for the same label with side padding of 4 + 4 = 8. What is kept must therefore
            // be the text's advance alone: a kept total from the button above would be too wide
            // here.
            EXPECT_EQ(pillButtonSize(label, {4, 2, 4, 2}).width(),
                      int(std::ceil(8 + font.horizontalAdvance(label))) + 2 * PressableControl::haloMargin)
                << label.toStdString();
        }
        if (round == 1)
            forgetKeptTextAdvances();
    }
    // Compares the two labels directly, so the test also fails if the font gave both the same
    // advance and the equality checks above could not tell them apart.
    EXPECT_LT(pillButtonSize(QStringLiteral("Set up"), padding).width(),
              pillButtonSize(QStringLiteral("Set up keys"), padding).width());
}
