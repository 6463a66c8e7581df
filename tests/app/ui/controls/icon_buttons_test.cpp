// Round and square icon buttons: icon colours by form, action and mode; fills and hover as
// drawn; no input without an action.
#include "control_probes.h"

#include "app/ui/controls/round_icon_button.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/control_fill.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

// Two rules show in the table: an accent button keeps its icon colour with or without an action
// and has no control fill, while a plain one turns muted when it has no action.
TEST(RoundIconButton, FormsByAccentActionAndLook)
{
    const struct
    {
        const char *name;
        bool accent, action, glass;
        PaletteRole icon;
        bool controlFill;
    } cases[] = {
        {"accent", true, true, false, PaletteRole::onInvertedFill, false},
        {"accent without action", true, false, false, PaletteRole::onInvertedFill, false},
        {"plain", false, true, false, PaletteRole::text, true},
        {"without action", false, false, false, PaletteRole::muted, true},
        {"glass", false, true, true, PaletteRole::text, true},
    };
    for (const bool dark : {true, false}) {
        for (const auto &c : cases) {
            const std::string name = std::string(c.name) + (dark ? ", dark" : ", light");
            ThemedWindow window(dark, c.glass);
            int runs = 0;
            // Left empty, the function is how a button is told that it has no action.
            std::function<void()> action;
            if (c.action)
                action = [&] { ++runs; };
            auto *button =
                new RoundIconButton(AppIcon::close, QStringLiteral("Close"), action, c.accent, window.widget());
            button->move(20, 20);
            ASSERT_TRUE(window.show()) << name;
            // The circle is inset by 3 in the widget, and the icon below takes 0.46 of its 36,
            // which is 16.56.
            EXPECT_EQ(button->boxRect(), QRectF(3, 3, 36, 36)) << name;
            EXPECT_EQ(button->iconRect().size(), QSizeF(16.56, 16.56)) << name;
            EXPECT_EQ(button->iconRect().center(), button->boxRect().center()) << name;
            EXPECT_EQ(button->iconColour().rgba(), paletteOf(button).rgba(c.icon)) << name;
            // An assertion that stops the test, because the fill is dereferenced next.
            ASSERT_EQ(button->controlFill() != nullptr, c.controlFill) << name;
            if (c.controlFill) {
                EXPECT_EQ(button->controlFill()->isGlass(), c.glass) << name;
                EXPECT_FALSE(button->controlFill()->isOn()) << name;
            }
            const Palette &palette = paletteOf(button);
            const QRgb background = palette.rgba(PaletteRole::background);
            // Inside the circle, clear of the icon.
            const QPointF inside(button->boxRect().center().x(), button->boxRect().top() + 4);
            // Read before the click further down, so the colour is that of a button not yet
            // pressed. In glass mode only the corner is compared with a palette colour.
            const QRgb drawn = window.pixelOf(button, inside);
            if (c.accent) {
                EXPECT_TRUE(nearColour(drawn, over(palette.rgba(PaletteRole::invertedFill), background)))
                    << name << " " << colourText(drawn).toStdString();
            } else if (!c.glass) {
                EXPECT_TRUE(nearColour(drawn, over(palette.rgba(PaletteRole::fill), background)))
                    << name << " " << colourText(drawn).toStdString();
            }
            // The corner of the square around the circle stays the page.
            EXPECT_TRUE(nearColour(window.pixelOf(button, QPointF(4, 4)), background)) << name;

            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            EXPECT_EQ(runs, c.action ? 1 : 0) << name;
            EXPECT_EQ(button->cursor().shape(), c.action ? Qt::PointingHandCursor : Qt::ArrowCursor) << name;
            EXPECT_EQ(button->focusPolicy(), c.action ? Qt::StrongFocus : Qt::NoFocus) << name;
            saveShot(window.grab(), QStringLiteral("round %1").arg(QString::fromStdString(name)));
            // The pointer outlives this window. Parked at (1, 1), away from where the button sits,
            // it doesn't leave the next round's button hovered from the start.
            QTest::mouseMove(window.widget(), QPoint(1, 1));
        }
    }
}

// The action decides between the secondary and the muted icon colour, and a colour given by the
// owner replaces both. The hover fill depends on the action alone.
TEST(SquareIconButton, GeometryColoursAndHover)
{
    const struct
    {
        const char *name;
        bool action;
        std::optional<QColor> colour;
        PaletteRole icon; // when no colour is given
    } cases[] = {
        {"with action", true, std::nullopt, PaletteRole::textSecondary},
        {"without action", false, std::nullopt, PaletteRole::muted},
        {"own colour", true, QColor(0x20, 0x80, 0xF0), PaletteRole::text},
    };
    for (const bool dark : {true, false}) {
        for (const auto &c : cases) {
            const std::string name = std::string(c.name) + (dark ? ", dark" : ", light");
            ThemedWindow window(dark, false);
            int runs = 0;
            std::function<void()> action;
            if (c.action)
                action = [&] { ++runs; };
            auto *button =
                new SquareIconButton(AppIcon::search, QStringLiteral("Search"), action, 30, c.colour, window.widget());
            button->move(30, 20);
            ASSERT_TRUE(window.show()) << name;
            // The box of 30 asked for, plus 3 on each side.
            EXPECT_EQ(button->size(), QSize(36, 36)) << name;
            // 0.52 of the box of 30. The product need not be exact in floating point, hence the
            // tolerance.
            EXPECT_NEAR(button->iconRect().width(), 15.6, 1e-9) << name;
            EXPECT_EQ(button->iconRect().center(), button->boxRect().center()) << name;
            EXPECT_EQ(button->iconColour(), c.colour ? *c.colour : paletteOf(button).colour(c.icon)) << name;

            const QRgb background = paletteBackground(button).rgba();
            // Near a corner of the box, inside its 9 radius: no fill at rest, the hover colour
            // under the pointer, and only with an action.
            const QPointF nearCorner(3 + 5, 3 + 5);
            // The resting colour has to be read before the move below, which turns the hover on.
            EXPECT_TRUE(nearColour(window.pixelOf(button, nearCorner), background)) << name;
            QTest::mouseMove(button, button->rect().center());
            const QRgb hovered = window.pixelOf(button, nearCorner);
            // Without an action the expected colour is the plain page, so a hover fill on a dead
            // button fails the test.
            const QRgb expected = c.action ? over(paletteHover(button).rgba(), background) : background;
            EXPECT_TRUE(nearColour(hovered, expected)) << name << " " << colourText(hovered).toStdString();
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            EXPECT_EQ(runs, c.action ? 1 : 0) << name;
            saveShot(window.grab(), QStringLiteral("square %1").arg(QString::fromStdString(name)));
            // The pointer leaves the button for the same reason as in the round test: the next
            // window has to start at rest.
            QTest::mouseMove(window.widget(), QPoint(1, 1));
        }
    }
}
