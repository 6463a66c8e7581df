// The glass look's pill field and the popup menu's surface, by look and place.
#include "app/ui/core/surface_markers.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/frosted_glass.h"
#include "app/ui/glass/glass_surface.h"
#include "app/ui/glass/menu_surface.h"
#include "app/ui/glass/pill_text_field.h"
#include "app/ui/glass/text_field.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;

// Runs PillTextField through the three places a field can stand in. The look comes from the theme
// and the place from the parent, so one table row gives both inputs and the form they must lead
// to.
TEST(PillTextField, FormByLookAndPlace)
{
    const struct
    {
        const char *name;
        bool glass, insideGlass;
        bool pill, filled, ownSurface;
        // The border colour at rest, as ARGB. 0x00000000 has alpha 0, so no border shows;
        // 0x1FFFFFFF is white at alpha 31 of 255, about 12 %.
        QRgb resting;
    } cases[] = {
        {"plain look", false, false, false, true, false, 0x00000000},
        {"glass, on the page", true, false, true, false, true, 0x00000000},
        {"glass, inside glass", true, true, true, true, false, 0x1FFFFFFF},
    };
    for (const auto &c : cases) {
        QWidget window;
        ThemeScope::install(&window, buildAppTheme(true, c.glass));
        QWidget *host = &window;
        // The child of a FrostedGlass counts as lying inside glass, so a field parented there sees
        // glass above it.
        if (c.insideGlass)
            host = (new FrostedGlass(new QWidget, &window))->child();
        auto *field = new TextField;
        auto *pill = new PillTextField(field, host);
        window.resize(300, 120);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(field->isPill(), c.pill) << c.name;
        EXPECT_EQ(field->isFilled(), c.filled) << c.name;
        EXPECT_EQ(pill->surface() != nullptr, c.ownSurface) << c.name;
        EXPECT_EQ(field->restingSide().colour, c.resting) << c.name;
        if (pill->surface()) {
            EXPECT_EQ(pill->surface()->kind(), QvGlassKind::control);
        }
        field->setFocus();
        ASSERT_TRUE(field->focusedBorder()) << c.name;
        // 999 is far more than half the height of the 120-pixel window, so the ends come out fully
        // round.
        EXPECT_EQ(field->focusedBorder()->cornerRadius(), c.pill ? 999 : 10) << c.name;
        EXPECT_EQ(field->focusedBorder()->side().colour, paletteStrongBorder(field).rgba()) << c.name;
    }
}

TEST(MenuSurface, GlassOfTheLookWithTheSelectedFillAsHover)
{
    for (const bool glass : {false, true}) {
        QWidget window;
        ThemeScope::install(&window, buildAppTheme(false, glass));
        auto *row = new QWidget;
        auto *menu = new MenuSurface(row, &window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(menu->glass()->shape(), SurfaceShape::rounded(glass ? 14 : 10));
        EXPECT_EQ(menu->glass()->tint(), paletteOverlaySurface(&window).rgba());
        EXPECT_EQ(menu->glass()->blurSigma(), 6);
        EXPECT_EQ(menu->glass()->shadows(), popoverShadows(false));
        // The menu replaces the hover colour for its content alone; the window around it keeps its
        // own, as the next check shows.
        EXPECT_EQ(paletteHover(row).rgba(), paletteSelectedFill(&window).rgba());
        EXPECT_NE(paletteHover(&window).rgba(), paletteSelectedFill(&window).rgba());
        EXPECT_TRUE(isInsideGlass(row));
        // Measured from glassRect() and not from the widget's corner, because the glass widget
        // also holds the margin its shadows need.
        EXPECT_EQ(row->mapTo(menu->glass(), QPoint(0, 0)) - menu->glass()->glassRect().topLeft(), QPoint(5, 5));
    }
}
