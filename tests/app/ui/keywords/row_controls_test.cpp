// The pick box, the star, the copy button and the task mark of keyword rows: drawn in a
// themed window, probed pixel by pixel and driven with real mouse input.
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/favorite_star.h"
#include "app/ui/keywords/phrase_copy_button.h"
#include "app/ui/keywords/pick_box.h"
#include "app/ui/keywords/task_state_icon.h"
#include "app/ui/marks/hover_hint.h"
#include "tests/app/ui/controls/control_probes.h"

#include <QMouseEvent>
#include <QWindow>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::test::nearColour;
using quorvel::test::ThemedWindow;

namespace {

// Counts the left clicks that reach it (those the pieces let through).
class ClickCounter : public QWidget
{
public:
    using QWidget::QWidget;
    int clicks = 0;

protected:
    // A widget that takes a click keeps it from its parent, so the count here rises when the piece
    // lying on top was not hit. The event is counted at release, when the click is complete.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            ++clicks;
    }
};

struct Themes
{
    // Same order as the arguments of ThemedWindow: dark first, then glass.
    bool dark;
    bool glass;
};
const Themes allThemes[] = {{true, false}, {false, false}, {true, true}, {false, true}};

} // namespace

TEST(PickBox, DrawsTickMixedAndEmptyAndTapsOnlyWithAnAction)
{
    for (const Themes theme : allThemes) {
        ThemedWindow window(theme.dark, theme.glass);
        int taps = 0;
        auto *ticked = new PickBox(
            true, [&] { ++taps; }, window.widget());
        auto *mixed = new PickBox(
            std::nullopt, [&] { ++taps; }, window.widget());
        auto *empty = new PickBox(
            false, [&] { ++taps; }, window.widget());
        // A box without an action is a mark and not a control: it is disabled, muted and keeps the
        // plain arrow cursor.
        auto *inert = new PickBox(true, nullptr, window.widget());
        ticked->move(0, 0);
        mixed->move(40, 0);
        empty->move(80, 0);
        inert->move(120, 0);
        ASSERT_TRUE(window.show());
        const QRgb ground = paletteBackground(window.widget()).rgb();
        const QRgb ink = paletteText(window.widget()).rgb();
        const QRgb muted = paletteMuted(window.widget()).rgb();
        EXPECT_EQ(ticked->size(), QSize(28, 28));
        // A box corner holds the fill for a mark, the ground when empty.
        const QPointF corner = ticked->checkRect().topLeft() + QPointF(2.5, 2.5);
        // The probe lies 2.5 px inside the box, clear of its softened edge, so the tolerance can
        // be small.
        EXPECT_TRUE(nearColour(window.pixelOf(ticked, corner), ink, 12));
        EXPECT_TRUE(nearColour(window.pixelOf(mixed, corner), ink, 12));
        // The empty box is probed at its centre, where no outline can be in the way.
        EXPECT_TRUE(nearColour(window.pixelOf(empty, QRectF(empty->rect()).center()), ground, 2));
        // The tick's corner is drawn in the ground colour; the mixed mark's bar lies
        // higher, leaving that spot filled, and crosses the middle.
        const QRectF box = ticked->checkRect();
        // The tick's lower bend, given as shares of the box (42% across, 70% down) so that it
        // follows the box's size.
        const QPointF tickCorner = box.topLeft() + QPointF(box.width() * 0.42, box.height() * 0.70);
        const QPointF middle = box.center();
        // The wide tolerance makes this strict: the pixel must differ clearly from the fill, not
        // just by a smoothed edge.
        EXPECT_FALSE(nearColour(window.pixelOf(ticked, tickCorner), ink, 40));
        EXPECT_TRUE(nearColour(window.pixelOf(mixed, tickCorner), ink, 40));
        EXPECT_FALSE(nearColour(window.pixelOf(mixed, middle), ink, 40));
        EXPECT_TRUE(nearColour(window.pixelOf(inert, corner), muted, 12));

        QTest::mouseClick(ticked, Qt::LeftButton, {}, QPoint(2, 14)); // the circle, off the box
        QTest::mouseClick(empty, Qt::LeftButton, {}, empty->checkRect().center().toPoint());
        QTest::mouseClick(inert, Qt::LeftButton);
        // Three clicks but two taps: the disabled box drops its own.
        EXPECT_EQ(taps, 2);
        // A tap calls the action and leaves the value as it was; whoever owns the box must set the
        // new one.
        EXPECT_EQ(ticked->value(), std::optional<bool>(true)); // the owner decides
        EXPECT_EQ(ticked->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_EQ(inert->cursor().shape(), Qt::ArrowCursor);
        EXPECT_FALSE(inert->isEnabled());
    }
}

TEST(FavoriteStar, FullHalfAndOutlineInTheirColoursWithTheirHints)
{
    for (const Themes theme : allThemes) {
        ThemedWindow window(theme.dark, theme.glass);
        int taps = 0;
        auto *full = new FavoriteStar(
            true, [&] { ++taps; }, window.widget());
        auto *half = new FavoriteStar(
            std::nullopt, [&] { ++taps; }, window.widget());
        auto *outline = new FavoriteStar(
            false, [&] { ++taps; }, window.widget());
        half->move(30, 0);
        outline->move(60, 0);
        ASSERT_TRUE(window.show());
        const QRgb ground = paletteBackground(window.widget()).rgb();
        const QRgb star = paletteStar(window.widget()).rgb();
        const QRgb muted = paletteMuted(window.widget()).rgb();
        EXPECT_EQ(full->size(), QSize(26, 28));
        const QPointF centre = full->starRect().center();
        EXPECT_TRUE(nearColour(window.pixelOf(full, centre), star, 3));
        EXPECT_TRUE(nearColour(window.pixelOf(full, centre + QPointF(3, 0)), star, 3));
        // The half star changes at its vertical middle: 1.5 px to the left is filled, 1.5 px to
        // the right shows the ground.
        EXPECT_TRUE(nearColour(window.pixelOf(half, centre - QPointF(1.5, 0)), star, 3));
        EXPECT_TRUE(nearColour(window.pixelOf(half, centre + QPointF(1.5, 0)), ground, 3));
        EXPECT_TRUE(nearColour(window.pixelOf(outline, centre), ground, 3));
        // The outline's top point is stroked in the muted colour.
        EXPECT_TRUE(
            nearColour(window.pixelOf(outline, QPointF(centre.x(), outline->starRect().top() + 1.5)), muted, 40));

        EXPECT_EQ(full->starColour().rgb(), star);
        // A half star reports the star colour, so it counts as starred here; the muted colour is
        // left to the outline.
        EXPECT_EQ(half->starColour().rgb(), star);
        EXPECT_EQ(outline->starColour().rgb(), muted);
        EXPECT_EQ(full->hint()->text(), "Unstar");
        EXPECT_EQ(outline->hint()->text(), "Star");
        // The hint says what a press does in the mixed state: it stars the rest and does not
        // unstar the ones already starred.
        EXPECT_EQ(half->hint()->text(), "Starred in some of its countries. Press to star it in all of them");
        QTest::mouseClick(half, Qt::LeftButton);
        EXPECT_EQ(taps, 1);
    }
}

TEST(PhraseCopyButton, HiddenKeepsItsPlaceDrawsNothingAndLetsClicksThrough)
{
    ThemedWindow window(true, false);
    auto *line = new ClickCounter(window.widget());
    line->setGeometry(0, 0, 100, 40);
    int copies = 0;
    auto *button = new PhraseCopyButton(
        false, [&] { ++copies; }, line);
    button->move(10, 9);
    ASSERT_TRUE(window.show());
    const QRgb ground = paletteBackground(window.widget()).rgb();
    EXPECT_EQ(button->size(), QSize(22, 22));
    const QImage hidden = window.grab();
    // The button covers 22 by 22 pixels from (10, 9). An assertion ends the test at the first
    // wrong pixel instead of reporting up to 484 of them; the mask drops the alpha byte.
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 22; ++x)
            ASSERT_EQ(hidden.pixel(10 + x, 9 + y) & 0xFFFFFF, ground & 0xFFFFFF) << x << "," << y;
    // Through the window, as the pointer would: the hidden button is not hit.
    QWindow *handle = window.widget()->windowHandle();
    // The click is sent to the window in the window's own coordinates, so Qt picks the widget
    // under that point. Sent straight to the button it would skip the very hit test that is
    // checked here.
    const QPoint onButton = button->mapTo(window.widget(), QPoint(11, 11));
    QTest::mouseClick(handle, Qt::LeftButton, {}, onButton);
    EXPECT_EQ(copies, 0);
    // The click went to the line beneath, so a hidden button does not leave a dead spot in its
    // row.
    EXPECT_EQ(line->clicks, 1);

    button->setShown(true);
    const QImage shown = window.grab();
    int inked = 0;
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 22; ++x)
            inked += (shown.pixel(10 + x, 9 + y) & 0xFFFFFF) != (ground & 0xFFFFFF);
    // A loose bound: it proves that an icon is drawn without fixing its shape.
    EXPECT_GT(inked, 20);
    QTest::mouseClick(handle, Qt::LeftButton, {}, onButton);
    EXPECT_EQ(copies, 1);
    // Still 1: once shown, the button keeps the click for itself.
    EXPECT_EQ(line->clicks, 1);
    EXPECT_EQ(button->hint()->text(), "Copy the phrase");
}

TEST(TaskStateIcon, FormFollowsStatePauseMarkAndTotal)
{
    const QDateTime later = QDateTime::fromMSecsSinceEpoch(9'000'000);
    struct Case
    {
        ETaskState state;
        int done;
        int total;
        std::optional<QDateTime> retryAfter;
        TaskStateIcon::Form form;
        std::optional<double> fraction;
    };
    // A queued task is a clock whatever else is set, even a retry time; for a running one that
    // time gives the pause mark before the progress is looked at. 12 of 10 is held at 1.0, and a
    // total of 0 has no fraction, which turns the ring into an endless one.
    const Case cases[] = {
        {ETaskState::queued, 3, 10, std::nullopt, TaskStateIcon::Form::clock, 0.3}, // progress does not matter
        {ETaskState::queued, 0, 0, later, TaskStateIcon::Form::clock, std::nullopt},
        {ETaskState::running, 3, 10, std::nullopt, TaskStateIcon::Form::ring, 0.3},
        {ETaskState::running, 12, 10, std::nullopt, TaskStateIcon::Form::ring, 1.0},
        {ETaskState::running, 5, 0, std::nullopt, TaskStateIcon::Form::endlessRing, std::nullopt},
        {ETaskState::running, 3, 10, later, TaskStateIcon::Form::pause, 0.3},
    };
    ThemedWindow window(true, false);
    ASSERT_TRUE(window.show());
    for (const Case &c : cases) {
        TaskRecord task;
        task.state = c.state;
        task.done = c.done;
        task.total = c.total;
        task.retryAfter = c.retryAfter;
        TaskStateIcon icon(task, window.widget());
        EXPECT_EQ(icon.form(), c.form) << int(c.state) << " " << c.done << "/" << c.total;
        // The fraction does not depend on the form: a queued task at 3 of 10 still has 0.3. Exact
        // comparison works, as 3.0 / 10 yields the same double as the literal.
        EXPECT_EQ(progressFraction(task), c.fraction);
    }

    // The ring's arc, in the secondary colour, starts at the top and runs clockwise.
    TaskRecord task;
    task.state = ETaskState::running;
    // One of four is a quarter turn, so the arc covers the top right and leaves the bottom left as
    // track.
    task.done = 1;
    task.total = 4;
    auto *icon = new TaskStateIcon(task, window.widget());
    icon->move(20, 20);
    icon->show();
    const QRgb arc = paletteTextSecondary(window.widget()).rgb();
    // The border colour may be translucent, so it is blended over the background to get what the
    // track looks like on screen.
    const QRgb track =
        quorvel::test::over(paletteBorder(window.widget()).rgba(), paletteBackground(window.widget()).rgb());
    EXPECT_TRUE(nearColour(window.pixelOf(icon, QPointF(12.5, 3.5)), arc, 60)); // top right: done
    EXPECT_TRUE(nearColour(window.pixelOf(icon, QPointF(3.5, 12.5)), track, 60)); // bottom left: to do
    // Arc and track may be close in colour, and the wide tolerance above could accept either; this
    // check makes sure that the bottom left is not the arc.
    EXPECT_FALSE(nearColour(window.pixelOf(icon, QPointF(3.5, 12.5)), arc, 20));
}
