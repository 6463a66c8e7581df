// The shadows a glass surface casts: laid in the nearest ancestor with room for them or a
// ground of its own, under the surface's branch, following the surface; drawn outside the
// surface, under what lies above it.
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/glass_surface.h"
#include "app/ui/glass/shadow_layer.h"

#include <QFrame>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace quorvel;

namespace {

// The largest gap among red, green and blue; alpha is ignored. For 0xFFFFFFFF and 0xFFFAFCFF the
// gaps are 5, 3 and 0, so the result is 5.
int difference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Lays a translucent colour over an opaque one, weighting by the top's alpha, and returns an
// opaque colour. Black at alpha 128 over white gives 255 × (1 − 128/255) = 127 in each channel.
QRgb over(QRgb top, QRgb bottom)
{
    const double a = qAlpha(top) / 255.0;
    const auto mix = [a](int t, int b) { return int(std::lround(t * a + b * (1 - a))); };
    return qRgb(mix(qRed(top), qRed(bottom)), mix(qGreen(top), qGreen(bottom)), mix(qBlue(top), qBlue(bottom)));
}

// The geometry is in the parent's coordinates, and the parent owns the box.
QWidget *box(QWidget *parent, QRect geometry)
{
    auto *widget = new QWidget(parent);
    widget->setGeometry(geometry);
    return widget;
}

} // namespace

// Checks the choice of host by geometry and widget kind alone: the windows are never shown, and
// shadowHostOf is asked directly, without a glass surface.
TEST(ShadowLayer, HostIsTheNearestAncestorWithRoomOrAGroundOfItsOwn)
{
    // How far the shadows extend past the caster on each side. An ancestor has room when the
    // caster, grown by 28 pixels all round, still fits in it.
    constexpr int reach = 28;
    struct Built
    {
        QWidget *parent; // of the caster
        QRect caster; // in the parent
        QWidget *host; // wanted
    };
    const struct
    {
        const char *name;
        std::function<Built(QWidget *window)> build;
    } cases[] = {
        {"a parent with room",
         [](QWidget *window) {
             // The caster at (40, 40), 100 × 32, grows to x 12–168 and y 12–100, well within 300 ×
             // 200.
             QWidget *roomy = box(window, {100, 100, 300, 200});
             return Built{roomy, {40, 40, 100, 32}, roomy};
         }},
        {"a wrapper around it with a focus halo, in a parent with room",
         [](QWidget *window) {
             // The wrapper leaves 3 pixels around the caster, too few for 28. In the roomy box the
             // caster starts at (53, 53), and 53 − 28 = 25 still lies inside, so the search ends
             // there.
             QWidget *roomy = box(window, {100, 100, 300, 200});
             return Built{box(roomy, {50, 50, 106, 38}), {3, 3, 100, 32}, roomy};
         }},
        {"a bare row without room passes them up",
         [](QWidget *window) {
             // The row is exactly as high as the caster, so nothing is left above or below. One
             // level up the caster spans y 80–112, which grows to 52–140 and fits in 200.
             QWidget *roomy = box(window, {100, 100, 400, 200});
             return Built{box(roomy, {10, 80, 380, 32}), {40, 0, 100, 32}, roomy};
         }},
        {"a row that draws its own keeps them",
         [](QWidget *window) {
             QWidget *roomy = box(window, {100, 100, 400, 200});
             // Same geometry as the bare row, but a QFrame paints itself. Shadows laid in an
             // ancestor would be covered by what the row draws, so the row must host them despite
             // its lack of room.
             auto *row = new QFrame(roomy);
             row->setGeometry(10, 80, 380, 32);
             return Built{row, {40, 0, 100, 32}, row};
         }},
        {"a row filled with its background keeps them",
         [](QWidget *window) {
             QWidget *roomy = box(window, {100, 100, 400, 200});
             QWidget *row = box(roomy, {10, 80, 380, 32});
             // A filled background would hide shadows laid below the row, just as a frame would.
             row->setAutoFillBackground(true);
             return Built{row, {40, 0, 100, 32}, row};
         }},
        {"the viewport of a scroll area at the latest",
         [](QWidget *window) {
             auto *area = new QScrollArea(window);
             // Without a frame or scroll bars the viewport is the full 102 × 34, which leaves 1
             // pixel around the caster. The viewport clips its content, so a shadow laid further
             // out could not scroll with it; the search must stop here even without room.
             area->setGeometry(100, 100, 102, 34);
             area->setFrameShape(QFrame::NoFrame);
             area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
             area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
             auto *content = new QWidget;
             content->resize(102, 34);
             area->setWidget(content);
             return Built{content, {1, 1, 100, 32}, area->viewport()};
         }},
        {"the window at the latest",
         [](QWidget *window) {
             // The caster touches the window's top and left edges, so no ancestor has room; the
             // window takes the shadows as the last one.
             return Built{box(window, {0, 0, 600, 32}), {0, 0, 100, 32}, window};
         }},
    };
    for (const auto &c : cases) {
        QWidget window;
        window.resize(600, 400);
        const Built built = c.build(&window);
        QWidget *caster = box(built.parent, built.caster);
        EXPECT_EQ(shadowHostOf(caster, reach), built.host) << c.name;
    }
    // A widget without a parent has no ancestor to lay shadows in.
    QWidget alone;
    EXPECT_EQ(shadowHostOf(&alone, reach), nullptr);
}

// Walks one surface through moves, resizing, restacking, hiding and theme changes. No events are
// pumped between a step and its check, so the layer must follow at once.
TEST(ShadowLayer, FollowsTheSurfacesPlaceSizeAndVisibilityAndGoesWithIt)
{
    QWidget window;
    ThemeScope *scope = ThemeScope::install(&window, buildAppTheme(false, true));
    QWidget *page = box(&window, {0, 0, 500, 400});
    // The wrapper has the surface's size and so no room; the layer is expected in the page, beside
    // the wrapper.
    QWidget *wrapper = box(page, {100, 100, 120, 32});
    auto *surface = new GlassSurface(QvGlassKind::control, SurfaceShape::pill(), false, nullptr, wrapper);
    surface->setGeometry(wrapper->rect());
    QWidget *above = box(page, {0, 0, 10, 10}); // a later sibling, stacked over the surface
    window.resize(500, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // A QPointer turns null when the layer is destroyed, which the last check relies on.
    QPointer<ShadowLayer> layer = surface->shadowLayer();
    ASSERT_TRUE(layer);
    const int reach = layer->reach();
    EXPECT_EQ(
        reach,
        int(std::ceil(
            OuterShadowPainter{SurfaceShape::pill(), Qt::LeftToRight, GlassLook::light().controlShadows}.reach())));
    // Compares the layer with the surface's present place, mapped into the page so that the
    // wrapper's own offset counts too.
    const auto expectAround = [&](const char *step) {
        const QRect inPage(surface->mapTo(page, QPoint(0, 0)), surface->size());
        EXPECT_EQ(layer->parentWidget(), page) << step;
        EXPECT_EQ(layer->geometry(), inPage.adjusted(-reach, -reach, reach, reach)) << step;
        EXPECT_TRUE(layer->isVisible()) << step;
        // Directly under the branch that holds the surface, still under the later sibling.
        const QObjectList &order = page->children();
        // The children of a widget are listed from bottom to top, so an index one lower means
        // directly beneath the wrapper, with nothing between them.
        EXPECT_EQ(order.indexOf(layer.data()) + 1, order.indexOf(wrapper)) << step;
        EXPECT_LT(order.indexOf(wrapper), order.indexOf(above)) << step;
    };
    expectAround("shown");
    wrapper->move(150, 200);
    expectAround("its wrapper moved");
    wrapper->resize(200, 40);
    surface->setGeometry(wrapper->rect());
    expectAround("resized");
    // raise() lifts the wrapper over the later sibling and stackUnder() puts it back below. The
    // layer has to follow both, or it would no longer be right under the wrapper.
    wrapper->raise();
    wrapper->stackUnder(above);
    expectAround("restacked");

    surface->hide();
    EXPECT_FALSE(layer->isVisible());
    surface->show();
    EXPECT_TRUE(layer->isVisible());

    // The dark glass casts no control shadows: nothing to lay.
    scope->setTheme(buildAppTheme(true, true));
    // The layer outlives a look without shadows, merely hidden with a reach of 0, so the same
    // pointer serves when the light theme returns.
    EXPECT_EQ(layer->reach(), 0);
    EXPECT_FALSE(layer->isVisible());
    scope->setTheme(buildAppTheme(false, true));
    expectAround("light again");

    // The layer is a child of the page, not of the surface, so Qt's ownership would not delete it
    // here; the surface has to take it along.
    delete surface;
    EXPECT_FALSE(layer);
}

TEST(ShadowLayer, GlassFillsItsSurfaceAndItsShadowsFallOutsideUnderLaterSiblings)
{
    QWidget window;
    ThemeScope::install(&window, buildAppTheme(false, true));
    // An opaque white ground gives the pixel checks a known colour to compare with.
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::white);
    window.setPalette(palette);
    auto *child = new QWidget;
    auto *surface = new GlassSurface(QvGlassKind::control, SurfaceShape::pill(), false, child, &window);
    surface->setGeometry(100, 100, 120, 32);
    // An opaque sibling over part of the shadow below the surface.
    QWidget *cover = box(&window, {100, 132, 30, 20});
    // Created after the surface, so stacked over it and its shadow. It starts at y 132, right
    // where the surface ends (100 + 32), and covers shadow but no glass.
    cover->setAutoFillBackground(true);
    palette.setColor(QPalette::Window, QColor(0xFF, 0, 0));
    cover->setPalette(palette);
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Delivers the pending layout requests, so the child has its final geometry before the picture
    // is taken.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QImage shot = window.grab().toImage();

    EXPECT_EQ(child->geometry(), surface->rect());
    // The control tint from edge to edge: beside the edge's rim, well inside.
    const QRgb tint = over(GlassLook::light().controlTint, 0xFFFFFFFF);
    // x 108 and 212 lie about 8 pixels inside the ends at 100 and 220, at mid-height. The
    // tolerance of 5 leaves room for the fill's finer shading.
    EXPECT_LE(difference(shot.pixel(108, 116), tint), 5);
    EXPECT_LE(difference(shot.pixel(212, 116), tint), 5);
    // Below the surface its shadow darkens the ground; on the sibling above it, none.
    EXPECT_GE(difference(shot.pixel(160, 135), 0xFFFFFFFF), 3);
    // The point lies in the cover and in the same row as the shadow sample above. The mask drops
    // alpha, so the colour alone is compared.
    EXPECT_EQ(shot.pixel(115, 135) & 0xFFFFFF, 0xFF0000u);
    // Far from it, the ground.
    EXPECT_EQ(shot.pixel(160, 200) & 0xFFFFFF, 0xFFFFFFu);
}
