// Panels and control fills choose glass or plain by the look and by the glass above them.
#include "app/core/util/clock.h"
#include "app/ui/core/animation.h"
#include "app/ui/core/surface_markers.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/control_fill.h"
#include "app/ui/glass/frosted_glass.h"
#include "app/ui/glass/glass_surface.h"
#include "app/ui/glass/shadow_layer.h"
#include "app/ui/glass/surface_panel.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;

// Covers how the look, glass above the panel and a colour of its own decide its form. Either of
// the last two turns a panel plain even in the glass look.
TEST(SurfacePanel, FormPerLookPlaceAndColour)
{
    const struct
    {
        const char *name;
        // The inputs: the theme's brightness and look, a FrostedGlass above the panel, and the two
        // panel options.
        bool dark, glass, insideFrostedGlass, withColour, lightBorder;
        // What must come out. The outline is wanted in two cases: a light plain panel that asks
        // for its border, and a plain panel inside glass, which did not ask for one.
        bool isGlass, outline;
        double radius;
    } cases[] = {
        {"glass look, on the page", true, true, false, false, false, true, false, 18},
        {"glass look, inside glass", true, true, true, false, false, false, true, 16},
        {"glass look, own colour", true, true, false, true, false, false, false, 16},
        {"dark plain", true, false, false, false, true, false, false, 16},
        {"light plain with its border", false, false, false, false, true, false, true, 16},
        {"light plain without", false, false, false, false, false, false, false, 16},
    };
    for (const auto &c : cases) {
        QWidget window;
        ThemeScope::install(&window, buildAppTheme(c.dark, c.glass));
        auto *content = new QLabel(QStringLiteral("content"));
        SurfacePanel::Options options;
        if (c.withColour)
            options.colour = 0xFF223344;
        // Set in the dark plain case as well, where it must have no effect.
        options.lightThemeBorder = c.lightBorder;
        QWidget *host = &window;
        if (c.insideFrostedGlass) {
            auto *frosted = new FrostedGlass(new QWidget, &window);
            // The panel goes into the frosted layer's child, since the markers for being inside
            // glass are looked up through the parents.
            host = frosted->child();
        }
        auto *panel = new SurfacePanel(content, options, host);
        window.resize(300, 200);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(panel->isGlass(), c.isGlass) << c.name;
        EXPECT_EQ(panel->hasOutline(), c.outline) << c.name;
        // 18 for a glass panel and 16 for the plain forms, with or without an outline.
        EXPECT_EQ(panel->cornerRadius(), c.radius) << c.name;
        // Only a glass panel, or glass above it, puts its content inside glass.
        EXPECT_EQ(isInsideGlass(content), c.isGlass || c.insideFrostedGlass) << c.name;
        EXPECT_EQ(content->text(), QStringLiteral("content"));
    }
}

// Changes the look while the panel is shown. The content has to survive the change of form: it is
// moved to the plain form, not destroyed with the glass.
TEST(SurfacePanel, GlassPanelSwitchesToPlainWithTheLook)
{
    QWidget window;
    ThemeScope *scope = ThemeScope::install(&window, buildAppTheme(true, true));
    auto *content = new QWidget;
    auto *panel = new SurfacePanel(content, {}, &window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(panel->isGlass());
    scope->setTheme(buildAppTheme(true, false));
    EXPECT_FALSE(panel->isGlass());
    EXPECT_FALSE(isInsideGlass(content));
    // One widget stands between the panel and its content in the plain form, hence the two steps
    // up.
    EXPECT_EQ(content->parentWidget()->parentWidget(), panel);
}

// A panel's content fills it in every form: the light glass panel's shadows reach 76
// pixels and the plain border's a few, and they fall outside the panel, on a shadow layer.
TEST(SurfacePanel, ContentFillsThePanelAndTheShadowsFallOutside)
{
    // Which shadows a case should cast: those of the light glass panel, those that go with a plain
    // outline, or none.
    enum Caster { none, glassPanel, plainOutline };
    const struct
    {
        const char *name;
        bool dark, glass, lightBorder, insideFrostedGlass;
        Caster caster;
    } cases[] = {
        {"light glass", false, true, false, false, glassPanel},
        {"dark glass, no shadows", true, true, false, false, none},
        {"light glass, inside glass", false, true, false, true, plainOutline},
        {"light plain bordered", false, false, true, false, plainOutline},
        {"light plain", false, false, false, false, none},
        {"dark plain bordered", true, false, true, false, none},
    };
    for (const auto &c : cases) {
        QWidget window;
        ThemeScope::install(&window, buildAppTheme(c.dark, c.glass));
        QWidget *host = &window;
        if (c.insideFrostedGlass) {
            auto *frosted = new FrostedGlass(new QWidget, &window);
            // Gives the frosted layer the window's full size, so the panel at (20, 20) with 293 ×
            // 600 lies wholly within it.
            frosted->setGeometry(0, 0, 400, 700);
            host = frosted->child();
        }
        auto *content = new QWidget;
        SurfacePanel::Options options;
        options.lightThemeBorder = c.lightBorder;
        auto *panel = new SurfacePanel(content, options, host);
        panel->setGeometry(20, 20, 293, 600);
        window.resize(400, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Layouts are applied by posted events; without this the content could still have its size
        // from before.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The content's rectangle in the panel's coordinates must equal the panel's own, so
        // shadows take no margin away from it.
        EXPECT_EQ(QRect(content->mapTo(panel, QPoint(0, 0)), content->size()), panel->rect()) << c.name;

        // A glass panel casts through its inner glass surface, a plain one through a layer of its
        // own.
        ShadowLayer *layer = panel->isGlass() ? panel->glass()->shadowLayer() : panel->shadowLayer();
        ASSERT_NE(layer, nullptr) << c.name;
        const ShadowList want = c.caster == glassPanel ? GlassLook::light().panelShadows
            : c.caster == plainOutline                 ? insideGlassPanelShadows()
                                                       : ShadowList();
        EXPECT_EQ(layer->shadows().shadows, want) << c.name;
        // A layer exists even where nothing is cast; it is then hidden and its shadow list is
        // empty.
        EXPECT_EQ(layer->isVisible(), c.caster != none) << c.name;
        if (c.caster != none) {
            // Around the panel, in the panel's parent, under the panel.
            const int reach = layer->reach();
            EXPECT_GT(reach, 0) << c.name;
            EXPECT_EQ(layer->parentWidget(), panel->parentWidget()) << c.name;
            // With a reach of 76, for example, the panel at (20, 20), 293 × 600, needs a layer at
            // (−56, −56) of 445 × 752. The negative start is fine, as the parent clips it.
            EXPECT_EQ(layer->geometry(), panel->geometry().adjusted(-reach, -reach, reach, reach)) << c.name;
        }
    }
}

// A glass surface can stand in a plain theme, which has no glass look to offer. It then takes the
// look matching the theme's brightness, and the painters are read directly to compare their
// values.
TEST(GlassSurface, PlainThemeStillDrawsWithTheLookOfItsBrightness)
{
    for (const bool dark : {true, false}) {
        QWidget window;
        ThemeScope::install(&window, buildAppTheme(dark, false));
        auto *surface = new GlassSurface(QvGlassKind::control, SurfaceShape::pill(), false, nullptr, &window);
        const GlassLook &look = GlassLook::of(dark);
        const GlassFillPainter fill = surface->fillPainter();
        EXPECT_EQ(fill.fillColour, look.controlTint);
        EXPECT_EQ(fill.reversed, look.sheenFromBelow);
        EXPECT_EQ(fill.sheenExtent, dark ? 0.7 : 0.75);
        EXPECT_EQ(fill.edgeColour, look.edgeGlow);
        EXPECT_EQ(surface->shadowPainter().shadows, look.controlShadows);
        // An unset border colour means no rim line. Switching the kind to controlOn brings the
        // strong border, on the same surface.
        EXPECT_FALSE(surface->rimPainter().borderColour);
        surface->setKind(QvGlassKind::controlOn);
        EXPECT_EQ(surface->rimPainter().borderColour, paletteStrongBorder(surface).rgba());
        surface->setKind(QvGlassKind::bar);
        // A bar has neither a sheen colour nor an extent for it; both are unset, not zero.
        EXPECT_FALSE(surface->fillPainter().sheenColour);
        EXPECT_EQ(surface->fillPainter().sheenExtent, std::nullopt);
        surface->setKind(QvGlassKind::panel);
        EXPECT_EQ(surface->fillPainter().edgeWidth, 3);
        EXPECT_EQ(surface->fillPainter().edgeBlur, 2);
    }
}

// The app clock is replaced by one that moves when told to, so the fill's progress can be checked
// at exact times.
TEST(ControlFill, FillMovesHalfWayInHalfTheTimeAndAtOnceUnderReducedMotion)
{
    auto clock = std::make_shared<ManualClock>(QDateTime::fromMSecsSinceEpoch(5'000'000));
    const std::shared_ptr<Clock> previous = setAppClock(clock);
    for (const bool reduced : {false, true}) {
        setReducedMotion(reduced);
        // A new window and fill for each pass, so the second starts from the unselected fill
        // again.
        QWidget window;
        ThemeScope::install(&window, buildAppTheme(false, false));
        auto *fill = new ControlFill(new QWidget, SurfaceShape::pill(), false, &window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_FALSE(fill->isGlass());
        EXPECT_EQ(fill->currentFill(), 0x0B000000u); // light plain fill
        fill->setOn(true); // to the selected fill 0E000000
        if (!reduced) {
            // Moving the clock alone repaints nothing: tick() makes running animations read the
            // new time. 100 of the 200 ms is half the way.
            clock->advance(100);
            FrameTicker::instance().tick();
            EXPECT_EQ(qAlpha(fill->currentFill()), 13); // 11 + (14 − 11) / 2, rounded
            clock->advance(100);
            FrameTicker::instance().tick();
        }
        // In the reduced pass no time has gone by since setOn(), so the fill must have jumped to
        // its end.
        EXPECT_EQ(fill->currentFill(), 0x0E000000u);
    }
    // Reduced motion and the app clock are shared by the whole process; both are put back for the
    // tests that follow.
    setReducedMotion(false);
    setAppClock(previous);
}

// Two fills under the same theme differ in their parent alone: one on the page is glass, one
// inside a frosted layer stays plain, so glass is not laid upon glass.
TEST(ControlFill, GlassOnlyWhereGlassApplies)
{
    QWidget window;
    ThemeScope::install(&window, buildAppTheme(true, true));
    auto *outside = new ControlFill(new QWidget, SurfaceShape::pill(), false, &window);
    auto *frosted = new FrostedGlass(new QWidget, &window);
    auto *inside = new ControlFill(new QWidget, SurfaceShape::pill(), false, frosted->child());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(outside->isGlass());
    EXPECT_FALSE(inside->isGlass());
}
