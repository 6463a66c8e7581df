// Surface markers: the nearest of a kind answers, at any depth.
#include "app/ui/core/surface_markers.h"
#include "app/ui/core/theme_scope.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(SurfaceMarkers, LookupsPerMarkerAndNesting)
{
    // Declared first and on the stack, the window owns everything parented below it and deletes
    // the tree when the test ends.
    QWidget window;
    QWidget *outside = new QWidget(&window);

    QWidget *barContent = new QWidget;
    auto *bar = new FloatingBarMarker(barContent, &window);
    QWidget *nestedContent = new QWidget;
    // The second bar marker sits inside the first one's content, so nestedContent has two bar
    // markers above it. The expected inset stays 64, not 128: the nearest marker answers and
    // insets do not add up.
    new FloatingBarMarker(nestedContent, barContent);

    QWidget *groupContent = new QWidget;
    new InvertedGroupMarker(groupContent, &window);

    QWidget *glassContent = new QWidget;
    // The panel marker hangs under both bars, so a lookup for one kind has to pass markers of
    // another: glassContent is inside glass and still gets the inset of 64.
    new PanelMarker(glassContent, nestedContent);

    const struct
    {
        const char *place;
        QWidget *widget;
        double inset;
        bool inverted, glass;
    } cases[] = {
        {"outside", outside, 0, false, false},
        {"window", &window, 0, false, false},
        {"bar content", barContent, 64, false, false},
        {"the marker itself", bar, 64, false, false},
        {"nested bars", nestedContent, 64, false, false},
        {"inverted group", groupContent, 0, true, false},
        {"glass under bars", glassContent, 64, false, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(floatingBarInset(c.widget), c.inset) << c.place;
        EXPECT_EQ(isOnInvertedGroup(c.widget), c.inverted) << c.place;
        EXPECT_EQ(isInsideGlass(c.widget), c.glass) << c.place;
    }
}

TEST(SurfaceMarkers, GlassAppliesOnlyOutsideGlassWithTheGlassLook)
{
    for (const bool glass : {false, true}) {
        QWidget window;
        ThemeScope::install(&window, buildAppTheme(true, glass));
        QWidget *page = new QWidget(&window);
        QWidget *content = new QWidget;
        new PanelMarker(content, page);
        EXPECT_EQ(glassApplies(page), glass);
        EXPECT_FALSE(glassApplies(content));
    }
}

TEST(SurfaceMarkers, ReplacingTheChildMovesItOut)
{
    // Must be declared before the marker. Locals die in reverse order, and a marker still holding
    // this stack widget as a child would delete it.
    QWidget first;
    PanelMarker marker(&first);
    EXPECT_EQ(first.parentWidget(), &marker);
    EXPECT_TRUE(isInsideGlass(&first));
    auto *second = new QWidget;
    marker.setChild(second);
    EXPECT_EQ(first.parentWidget(), nullptr);
    EXPECT_FALSE(isInsideGlass(&first));
    EXPECT_TRUE(isInsideGlass(second));
}
