// Blending the two theme records: the ends, the half exactly, and a record of another kind.
#include "app/ui/core/theme_blend.h"

#include <gtest/gtest.h>

using namespace quorvel;

// A record of another kind leaves the first palette unchanged at every t, even at 1, where a
// matching record would give the second one.
TEST(ThemeBlend, PaletteAtTheEndsTheHalfAndAForeignRecord)
{
    const Palette &dark = Palette::darkPlain();
    const Palette &light = Palette::lightPlain();
    EXPECT_EQ(blendPalette(dark, light, 0), dark);
    EXPECT_EQ(blendPalette(dark, light, 1), light);
    const Palette half = blendPalette(dark, light, 0.5);
    EXPECT_EQ(half.rgba(PaletteRole::text),
              interpolateRgba(dark.rgba(PaletteRole::text), light.rgba(PaletteRole::text), 0.5));
    for (const double t : {0.0, 0.5, 1.0})
        EXPECT_EQ(blendPalette(dark, ThemeExtension(GlassLook::light()), t), dark) << t;
}

TEST(ThemeBlend, LookSwitchesWhatCannotBlendAtTheHalf)
{
    GlassLook from = GlassLook::dark();
    GlassLook to = GlassLook::light();
    // One side has a glow and the other has none, so there is no colour to mix towards. The value
    // switches instead: 0.4999 still gives the first side's glow, 0.5 gives none.
    from.edgeGlow = 0xff112233;
    to.edgeGlow.reset();
    from.sheenFromBelow = false;
    to.sheenFromBelow = true;
    to.radiusPanel = 30; // a record that strays: the radii stay fixed
    EXPECT_EQ(blendLook(from, to, 0).edgeGlow, from.edgeGlow);
    EXPECT_EQ(blendLook(from, to, 0.4999).edgeGlow, from.edgeGlow);
    EXPECT_EQ(blendLook(from, to, 0.5).edgeGlow, std::nullopt);
    EXPECT_FALSE(blendLook(from, to, 0.4999).sheenFromBelow);
    EXPECT_TRUE(blendLook(from, to, 0.5).sheenFromBelow);
    const GlassLook end = blendLook(from, to, 1);
    EXPECT_EQ(end.panelTint, to.panelTint);
    EXPECT_EQ(end.controlShadows, to.controlShadows);
    EXPECT_DOUBLE_EQ(blendLook(from, to, 0.5).saturation, (from.saturation + to.saturation) / 2);
    // The panel radius stays 18 at each step; a linear mix towards 30 would give 24 at the half.
    for (const double t : {0.0, 0.5, 1.0}) {
        const GlassLook blended = blendLook(from, to, t);
        EXPECT_EQ(
            std::vector<double>({blended.radiusControl, blended.radiusPanel, blended.radiusMenu, blended.radiusDialog}),
            std::vector<double>({10, 18, 14, 22}));
    }
    // With a glow on both sides the colour interpolates again. Red runs from 0x11 to 0x44, 17 to
    // 68, whose plain midpoint is 42.5, so the expectation takes its rounding from
    // interpolateRgba.
    to.edgeGlow = 0xff445566;
    EXPECT_EQ(blendLook(from, to, 0.5).edgeGlow, interpolateRgba(0xff112233, 0xff445566, 0.5));
    EXPECT_EQ(blendLook(from, ThemeExtension(Palette::darkPlain()), 0.5), from);
}
