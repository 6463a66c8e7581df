// The on/off switch: it only asks for the flip, slides on the ease-out curve when its value
// changes, and takes its colours from the theme in force.
#include "control_probes.h"

#include "app/ui/controls/toggle_switch.h"
#include "app/ui/core/theme_scope.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {
// The free end of the track (where the thumb is not) and the thumb's middle.
QPointF freeTrackProbe(const ToggleSwitch &toggle)
{
    // With the track from 3 to 47, a switch that is off has its thumb at 5 to 29 and is probed at
    // 38; one that is on has it at 21 to 45 and is probed at 12. This holds only at rest, because
    // value() changes at once while the thumb is still sliding.
    const QRectF track = toggle.trackRect();
    return QPointF(toggle.value() ? track.left() + 9 : track.right() - 9, track.center().y());
}
} // namespace

TEST(ToggleSwitch, ActivationAsksForTheNegationAndChangesNothing)
{
    for (const bool value : {false, true}) {
        ThemedWindow window(true, false);
        QList<bool> asked;
        auto *toggle = new ToggleSwitch(
            value, [&](bool next) { asked.append(next); }, window.widget());
        toggle->move(20, 20);
        ASSERT_TRUE(window.show());
        // The widget is the 44 by 20 track with a margin of 3 on each side.
        EXPECT_EQ(toggle->size(), QSize(50, 26));
        EXPECT_EQ(toggle->trackRect(), QRectF(3, 3, 44, 20));
        EXPECT_EQ(toggle->cursor().shape(), Qt::PointingHandCursor);

        QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(6, 6)); // a corner is the switch too
        ASSERT_EQ(asked, QList<bool>{!value});
        EXPECT_TRUE(toggle->hasFocus());
        QTest::keyClick(toggle, Qt::Key_Space);
        QTest::keyClick(toggle, Qt::Key_Return);
        QTest::keyClick(toggle, Qt::Key_Enter);
        // One request came from the click and three from the keys. As the value never changes in
        // between, all four ask for the same negation instead of alternating.
        EXPECT_EQ(asked, QList<bool>(4, !value));
        // This is longer than the 150 ms slide, so a thumb that had wrongly started to move would
        // show in the progress below.
        window.advance(200);
        EXPECT_EQ(toggle->value(), value);
        EXPECT_EQ(toggle->thumbProgress(), value ? 1 : 0);

        // A disabled switch must ignore both mouse and keyboard, so the count stays at the four
        // requests made before.
        toggle->setEnabled(false);
        QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
        QTest::keyClick(toggle, Qt::Key_Space);
        EXPECT_EQ(asked.size(), 4);
    }
}

TEST(ToggleSwitch, ACallerThatFlipsTheValueGetsOneFlipPerClick)
{
    ThemedWindow window(false, false);
    // The callback captures this pointer by reference, so it may be null while the switch is being
    // built. It is set by the time a click runs the callback.
    ToggleSwitch *toggle = nullptr;
    int calls = 0;
    toggle = new ToggleSwitch(
        false,
        [&](bool next) {
            ++calls;
            // Setting the value from inside the callback must not ask again: a setValue that
            // called back would push calls past the number of clicks.
            toggle->setValue(next);
        },
        window.widget());
    ASSERT_TRUE(window.show());
    for (int click = 1; click <= 3; ++click) {
        QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
        EXPECT_EQ(calls, click);
        // Starting from off, clicks 1, 2 and 3 leave the switch on, off and on.
        EXPECT_EQ(toggle->value(), click % 2 == 1);
        // Each slide runs to its end before the next click, so the progress is exactly 0 or 1 when
        // compared.
        window.advance(150);
        EXPECT_EQ(toggle->thumbProgress(), click % 2 == 1 ? 1 : 0);
    }
}

TEST(ToggleSwitch, ThumbSlides150MillisecondsOnTheEaseOutCurve)
{
    ThemedWindow window(true, false);
    auto *toggle = new ToggleSwitch(false, {}, window.widget());
    ASSERT_TRUE(window.show());
    EXPECT_EQ(toggle->thumbRect(), QRectF(5, 5, 24, 16));
    toggle->setValue(true);
    // The value has already changed, but the thumb leaves its old end only as the window's time
    // advances.
    EXPECT_EQ(toggle->thumbProgress(), 0);
    // Each progress is the curve at the elapsed share of 150 ms: 30 / 150 = 0.2, 75 / 150 = 0.5
    // and 120 / 150 = 0.8.
    const struct
    {
        qint64 at;
        double progress;
    } steps[] = {{30, ToggleSwitch::slideCurve().at(0.2)},
                 {75, ToggleSwitch::slideCurve().at(0.5)},
                 {120, ToggleSwitch::slideCurve().at(0.8)},
                 {150, 1}};
    qint64 now = 0;
    for (const auto &step : steps) {
        // The table counts from the start of the slide while advance() takes the time since the
        // last step, so the calls pass 30, 45, 45 and 30.
        window.advance(step.at - now);
        now = step.at;
        EXPECT_NEAR(toggle->thumbProgress(), step.progress, 1e-9) << step.at;
    }
    // Ease-out: ahead of a linear slide in the first half.
    EXPECT_GT(ToggleSwitch::slideCurve().at(0.5), 0.6);
    // The thumb keeps 2 free at either end of the track, so it travels 44 - 24 - 2 * 2 = 16, from
    // 5 to 21.
    EXPECT_EQ(toggle->thumbRect(), QRectF(21, 5, 24, 16));
    EXPECT_EQ(toggle->trackColour(), paletteInvertedFill(toggle).rgba());
}

TEST(ToggleSwitch, ColoursByModeAndValueAsDrawn)
{
    // The track uses the same two roles in both modes. The thumb does not: in light it is the
    // background colour whether on or off, in dark it changes with the value.
    const struct
    {
        bool dark, value;
        PaletteRole track, thumb;
    } cases[] = {
        {true, false, PaletteRole::border, PaletteRole::text},
        {true, true, PaletteRole::invertedFill, PaletteRole::onInvertedFill},
        {false, false, PaletteRole::border, PaletteRole::background},
        {false, true, PaletteRole::invertedFill, PaletteRole::background},
    };
    for (const auto &c : cases) {
        const std::string name = std::string(c.dark ? "dark" : "light") + (c.value ? ", on" : ", off");
        ThemedWindow window(c.dark, false);
        auto *toggle = new ToggleSwitch(c.value, {}, window.widget());
        toggle->move(10, 10);
        ASSERT_TRUE(window.show()) << name;
        const Palette &palette = paletteOf(toggle);
        EXPECT_EQ(toggle->trackColour(), palette.rgba(c.track)) << name;
        EXPECT_EQ(toggle->thumbColour(), palette.rgba(c.thumb)) << name;
        const QRgb background = palette.rgba(PaletteRole::background);
        const QRgb track = window.pixelOf(toggle, freeTrackProbe(*toggle));
        EXPECT_TRUE(nearColour(track, over(palette.rgba(c.track), background)))
            << name << " track " << colourText(track).toStdString();
        // The expected colour is built up in drawing order, background, then track, then thumb, so
        // it also holds for a role that is partly transparent.
        const QRgb thumb = window.pixelOf(toggle, toggle->thumbRect().center());
        EXPECT_TRUE(nearColour(thumb, over(palette.rgba(c.thumb), over(palette.rgba(c.track), background))))
            << name << " thumb " << colourText(thumb).toStdString();
        saveShot(window.grab(), QStringLiteral("switch %1").arg(QString::fromStdString(name)));
    }
}

TEST(ToggleSwitch, DarkToLightWhileOnTurnsTheThumbToTheBackground)
{
    ThemedWindow window(true, false);
    auto *toggle = new ToggleSwitch(true, {}, window.widget());
    toggle->move(10, 10);
    ASSERT_TRUE(window.show());
    const QRgb darkThumb = window.pixelOf(toggle, toggle->thumbRect().center());
    EXPECT_TRUE(nearColour(darkThumb, Palette::darkPlain().rgba(PaletteRole::onInvertedFill)));
    // The theme is replaced on the window's widget alone. The switch gets no call and no time
    // passes, yet its next drawing must use the new colours.
    ThemeScope::install(window.widget(), buildAppTheme(false, false));
    const QRgb lightThumb = window.pixelOf(toggle, toggle->thumbRect().center());
    EXPECT_TRUE(nearColour(lightThumb, Palette::lightPlain().rgba(PaletteRole::background)))
        << colourText(lightThumb).toStdString();
    EXPECT_EQ(toggle->trackColour(), Palette::lightPlain().rgba(PaletteRole::invertedFill));
}

TEST(ToggleSwitch, HoverOutlineFadesInAndOut)
{
    ThemedWindow window(false, false);
    auto *toggle = new ToggleSwitch(false, {}, window.widget());
    toggle->move(40, 20);
    ASSERT_TRUE(window.show());
    const QRgb strong = paletteStrongBorder(toggle).rgba();
    EXPECT_EQ(qAlpha(toggle->outlineColour()), 0);
    QTest::mouseMove(toggle, toggle->rect().center());
    window.advance(150);
    EXPECT_EQ(toggle->outlineColour(), strong);
    const QRectF track = toggle->trackRect();
    // Half a pixel below the top of the track lies in its first row, where the outline runs, and
    // above the thumb, which starts 2 lower.
    const QPointF edge(track.center().x(), track.top() + 0.5);
    const QRgb outlined = window.pixelOf(toggle, edge);
    // This is the colour of the bare track when off. The drawn pixel has to differ from it, which
    // shows that the outline is painted and not merely reported by outlineColour().
    EXPECT_FALSE(nearColour(outlined, over(paletteBorder(toggle).rgba(), paletteBackground(toggle).rgba()), 1))
        << colourText(outlined).toStdString();
    QTest::mouseMove(window.widget(), QPoint(2, 2));
    window.advance(150);
    EXPECT_EQ(qAlpha(toggle->outlineColour()), 0);
}

TEST(ToggleSwitch, AnnouncedAsACheckableControlWithItsValue)
{
    ThemedWindow window(true, false);
    auto *toggle = new ToggleSwitch(false, {}, window.widget());
    ASSERT_TRUE(window.show());
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(toggle);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::CheckBox);
    EXPECT_TRUE(accessible->state().checkable);
    EXPECT_FALSE(accessible->state().checked);
    toggle->setValue(true);
    // The same interface object is asked again, so its state must follow the switch and not be a
    // copy from when it was first queried.
    EXPECT_TRUE(accessible->state().checked);
}

TEST(ToggleSwitch, ReducedMotionPutsTheThumbAtItsEndAtOnce)
{
    ThemedWindow window(false, false);
    auto *toggle = new ToggleSwitch(false, {}, window.widget());
    ASSERT_TRUE(window.show());
    // The setting reaches beyond this switch, so it is on only around setValue and off again
    // before any check. The time is never advanced, so the thumb must have reached its end within
    // that call.
    setReducedMotion(true);
    toggle->setValue(true);
    setReducedMotion(false);
    EXPECT_EQ(toggle->thumbProgress(), 1);
    EXPECT_EQ(toggle->trackColour(), paletteInvertedFill(toggle).rgba());
    const QRgb thumb = window.pixelOf(toggle, toggle->thumbRect().center());
    EXPECT_TRUE(nearColour(thumb, paletteBackground(toggle).rgba())) << colourText(thumb).toStdString();
}

namespace {
// The sum of a pixel's channels: lower is darker.
int lightness(QRgb pixel)
{
    return qRed(pixel) + qGreen(pixel) + qBlue(pixel);
}
} // namespace

// The thumb casts its shadow on the track just under it, the same on every switch, and a
// thumb between whole pixels while it slides casts it under where it is.
TEST(ToggleSwitch, CastsItsShadowUnderItsThumbWhereverItIsDrawn)
{
    ThemedWindow window(false, false);
    auto *first = new ToggleSwitch(false, {}, window.widget());
    first->move(10, 10);
    auto *second = new ToggleSwitch(false, {}, window.widget());
    second->move(97, 43);
    ASSERT_TRUE(window.show(QSize(240, 100)));
    // The thumb's bottom is at 21, so this is the middle of pixel row 21, still inside the track,
    // which ends at 23.
    const auto shadowRow = [](const ToggleSwitch *toggle) { return toggle->thumbRect().bottom() + 0.5; };
    for (ToggleSwitch *toggle : {first, second}) {
        const QRectF thumb = toggle->thumbRect();
        const QRgb under = window.pixelOf(toggle, {thumb.center().x(), shadowRow(toggle)});
        const QRgb free = window.pixelOf(toggle, {toggle->trackRect().right() - 4, shadowRow(toggle)});
        // The lightness adds up three channels, so a gap of 6 is about 2 in each.
        EXPECT_LT(lightness(under), lightness(free) - 6)
            << colourText(under).toStdString() << " over " << colourText(free).toStdString();
    }
    const QImage shot = window.grab();
    // Both switches are off and at rest, so their pictures must match pixel for pixel although
    // they stand at different places.
    EXPECT_EQ(shot.copy(QRect(first->pos(), first->size())), shot.copy(QRect(second->pos(), second->size())));

    // Mid-slide: the darkest pixel of the row under the thumb lies under its middle.
    second->setValue(true);
    window.advance(40);
    const QRectF thumb = second->thumbRect();
    // On a whole pixel the checks below would not test a shadow between pixels, so the test stops
    // here.
    ASSERT_NE(thumb.left(), std::floor(thumb.left())) << "the thumb rests on a whole pixel";
    const QImage sliding = window.grab();
    const int y = second->y() + int(shadowRow(second));
    // The value -1 means that no pixel has been taken yet. Among equally dark pixels the leftmost
    // one stays.
    int darkest = -1;
    for (int x = second->x() + int(thumb.left()) - 4; x <= second->x() + int(thumb.right()) + 4; ++x)
        if (darkest < 0 || lightness(sliding.pixel(x, y)) < lightness(sliding.pixel(darkest, y)))
            darkest = x;
    // Adding 0.5 turns the pixel's index into its middle. The thumb is 24 wide, so a tolerance of
    // 6 keeps the darkest pixel within its middle half.
    EXPECT_NEAR(darkest - second->x() + 0.5, thumb.center().x(), 6);
    // Symmetric about the thumb's middle: the pixels as far left and right of it match.
    const int middle = second->x() + int(std::round(thumb.center().x()));
    // The -1 makes the pair symmetric about the left edge of pixel middle: for 8 apart, the two
    // pixel centres lie 7.5 to either side. Rounding can put middle up to half a pixel off the
    // thumb's true middle, so the match is not exact.
    for (const int apart : {8, 11})
        EXPECT_NEAR(lightness(sliding.pixel(middle - apart, y)), lightness(sliding.pixel(middle + apart - 1, y)), 12)
            << apart;
}
