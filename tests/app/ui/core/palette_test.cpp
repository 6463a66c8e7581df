// The four palettes and the glass records, read through widgets as the screens read them.
#include "app/ui/core/surface_markers.h"
#include "app/ui/core/theme_scope.h"

#include <QRegularExpression>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace quorvel;

namespace {

// "#RRGGBB" opaque, or "#RRGGBB α N" with an alpha of N/255, as the colour tables write them.
QRgb parseColour(const QString &text)
{
    // Hex digits must be upper case, and the alpha part is optional as a whole, with its number in
    // decimal.
    static const QRegularExpression form(QStringLiteral("^#([0-9A-F]{6})(?: α(\\d+))?$"));
    const QRegularExpressionMatch m = form.match(text);
    // A text of another form fails the test but does not stop it: both captures are then empty,
    // and the result is opaque black.
    EXPECT_TRUE(m.hasMatch()) << text.toStdString();
    const QRgb rgb = m.captured(1).toUInt(nullptr, 16);
    // "#FFFFFF α9" gives 0x09FFFFFF; without the α part the colour is opaque.
    const int alpha = m.captured(2).isEmpty() ? 255 : m.captured(2).toInt();
    return qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), alpha);
}

using Accessor = QColor (*)(const QWidget *);

// One palette role with its reader function and its colour in the four themes, written in the form
// parseColour takes.
struct RoleRow
{
    const char *name;
    Accessor accessor;
    const char *darkPlain;
    const char *lightPlain;
    const char *darkGlass;
    const char *lightGlass;
};

// The rows stand in the order of PaletteRole, since the test uses the row index as the role's
// value. A new role needs its row at the same place, not just at the end.
const RoleRow roleTable[] = {
    {"paletteBackground", paletteBackground, "#000000", "#FFFFFF", "#000000", "#FFFFFF"},
    {"paletteSurface", paletteSurface, "#161616", "#FFFFFF", "#1F1F1F", "#FAFAFA"},
    {"paletteFaintFill", paletteFaintFill, "#FFFFFF α9", "#000000 α11", "#FFFFFF α14", "#000000 α9"},
    {"paletteFill", paletteFill, "#FFFFFF α22", "#000000 α11", "#FFFFFF α18", "#000000 α13"},
    {"paletteHover", paletteHover, "#FFFFFF α11", "#000000 α8", "#FFFFFF α13", "#000000 α8"},
    {"paletteSelectedFill", paletteSelectedFill, "#FFFFFF α23", "#000000 α14", "#FFFFFF α26", "#000000 α15"},
    {"paletteSegmentFill", paletteSegmentFill, "#FFFFFF α14", "#FFFFFF", "#FFFFFF α33", "#000000 α14"},
    {"paletteOverlaySurface", paletteOverlaySurface, "#2C2C2C α191", "#FFFFFF α204", "#2C2C2C α115", "#FFFFFF α115"},
    {"palettePopoverSurface", palettePopoverSurface, "#2C2C2C α204", "#FFFFFF α230", "#2C2C2C α158", "#FFFFFF α140"},
    {"paletteBorder", paletteBorder, "#FFFFFF α23", "#E5E5E5", "#FFFFFF α18", "#000000 α18"},
    {"paletteStrongBorder", paletteStrongBorder, "#FFFFFF α64", "#A1A1A1", "#FFFFFF α77", "#000000 α56"},
    {"paletteText", paletteText, "#F7F7F7", "#1C1C1C", "#F7F7F7", "#1C1C1C"},
    {"paletteTextSecondary", paletteTextSecondary, "#A1A1A1", "#6E6E6E", "#A1A1A1", "#6E6E6E"},
    {"paletteMuted", paletteMuted, "#757575", "#888888", "#757575", "#888888"},
    {"paletteTarget", paletteTarget, "#4F9BFF", "#3857F6", "#4F9BFF", "#3857F6"},
    {"paletteInvertedFill", paletteInvertedFill, "#F7F7F7", "#1C1C1C", "#F2F2F2", "#1C1C1C"},
    {"paletteOnInvertedFill", paletteOnInvertedFill, "#000000", "#FFFFFF", "#0A0A0A", "#FFFFFF"},
    {"paletteScoreHigh", paletteScoreHigh, "#3DD598", "#059669", "#3DD598", "#059669"},
    {"paletteScoreMid", paletteScoreMid, "#FB923C", "#EA580C", "#FB923C", "#EA580C"},
    {"paletteScoreLow", paletteScoreLow, "#FF5F5F", "#DC2626", "#FF5F5F", "#DC2626"},
    {"paletteDanger", paletteDanger, "#D93636", "#DC2626", "#D93636", "#DC2626"},
    {"paletteViolet", paletteViolet, "#A78BFA", "#8B5CF6", "#A78BFA", "#8B5CF6"},
    {"paletteStar", paletteStar, "#FACC15", "#E0A800", "#FACC15", "#E0A800"},
};

// A window with a theme installed and a child without one. Tests read colours through the child,
// so each read also has to find the theme on an ancestor.
struct ThemedWindow
{
    QWidget window;
    // Owned by the window through its Qt parent. The window has to be declared first, as members
    // are made in that order.
    QWidget *inner = new QWidget(&window);
    explicit ThemedWindow(bool dark, bool glass) { ThemeScope::install(&window, buildAppTheme(dark, glass)); }
};

} // namespace

TEST(Palette, EveryRoleOfEveryPaletteReadsThroughAWidget)
{
    // A role added without a row stops the build here, before the loop below could index past the
    // table.
    static_assert(std::size(roleTable) == paletteRoleCount);
    const struct
    {
        bool dark, glass;
        // A pointer to the column that holds this theme's colours, so one loop can check all four
        // themes.
        const char *RoleRow::*column;
    } palettes[] = {{true, false, &RoleRow::darkPlain},
                    {false, false, &RoleRow::lightPlain},
                    {true, true, &RoleRow::darkGlass},
                    {false, true, &RoleRow::lightGlass}};
    int checked = 0;
    for (const auto &p : palettes) {
        ThemedWindow themed(p.dark, p.glass);
        for (int i = 0; i < paletteRoleCount; ++i) {
            const RoleRow &row = roleTable[i];
            const QRgb expected = parseColour(QString::fromUtf8(row.*p.column));
            EXPECT_EQ(row.accessor(themed.inner).rgba(), expected)
                << row.name << " dark=" << p.dark << " glass=" << p.glass;
            // Ties the table's order to the enum: two swapped rows would still pass the colour
            // check above, but not this one.
            EXPECT_STREQ(paletteRoleName(static_cast<PaletteRole>(i)), row.name);
            ++checked;
        }
    }
    // 23 roles in 4 themes.
    EXPECT_EQ(checked, 92);
}

TEST(Palette, GlassBorderAndLookPresencePerTheme)
{
    const struct
    {
        bool dark, glass;
        // Empty for the plain themes, which must have no glass record at all.
        std::optional<QString> glassBorder;
    } cases[] = {{true, false, std::nullopt},
                 {false, false, std::nullopt},
                 {true, true, QStringLiteral("#FFFFFF α31")},
                 {false, true, QStringLiteral("#000000 α26")}};
    for (const auto &c : cases) {
        ThemedWindow themed(c.dark, c.glass);
        const GlassLook *look = themeLookOf(themed.inner);
        // Stops the test when just one of the two is there, so the colour below is read from an
        // optional known to hold a value.
        ASSERT_EQ(look != nullptr, c.glassBorder.has_value()) << c.dark << c.glass;
        if (look) {
            EXPECT_EQ(look->glassBorder, parseColour(*c.glassBorder));
        }
    }
}

// With no scope on the widget or its ancestors, the readers fall back to the plain dark palette
// instead of failing; 0xFF161616 is that palette's surface.
TEST(Palette, NoThemeGivesDarkPlainAndNoLook)
{
    QWidget loose;
    QWidget child(&loose);
    EXPECT_EQ(paletteOf(&child), Palette::darkPlain());
    EXPECT_EQ(themeLookOf(&child), nullptr);
    EXPECT_EQ(paletteSurface(&child).rgba(), 0xFF161616u);
}

TEST(Palette, NearestScopeWinsAndReplacingATheme)
{
    // The outer theme is dark glass and the island's is light plain, so a value taken from the
    // wrong scope differs in both colour and glass record.
    ThemedWindow themed(true, true);
    QWidget *island = new QWidget(themed.inner);
    QWidget *deep = new QWidget(island);
    ThemeScope *scope = ThemeScope::install(island, buildAppTheme(false, false));
    EXPECT_EQ(paletteBackground(deep).rgba(), 0xFFFFFFFFu);
    // The nearest scope answers even when it has no glass record: the search does not go on to the
    // outer one.
    EXPECT_EQ(themeLookOf(deep), nullptr);
    EXPECT_NE(themeLookOf(themed.inner), nullptr);

    int changes = 0;
    QObject::connect(scope, &ThemeScope::themeChanged, [&] { ++changes; });
    // Installing on a widget that already has a scope changes the theme in that same object and
    // signals once, so pointers and connections to the scope stay good.
    EXPECT_EQ(ThemeScope::install(island, buildAppTheme(true, false)), scope);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(paletteBackground(deep).rgba(), 0xFF000000u);
    // The stock widgets draw with the same colours.
    EXPECT_EQ(deep->palette().color(QPalette::Window).rgba(), 0xFF000000u);
    EXPECT_EQ(deep->palette().color(QPalette::Text).rgba(), 0xFFF7F7F7u);
}

TEST(Palette, GroundChipFillAndBoxDecorationPerLookAndMarker)
{
    const struct
    {
        bool dark, glass, insidePanel;
        // As AARRGGBB. The ground is the palette's background outside a panel and its surface
        // inside one. The chip fill equals paletteSelectedFill in the plain themes (0x17 is alpha
        // 23) and paletteFill in the glass ones (0x12 is alpha 18).
        QRgb ground, chipFill;
        // The glass border colour, 0x1F being alpha 31 and 0x1A alpha 26; plain themes give none.
        std::optional<QRgb> border;
    } cases[] = {
        {true, false, false, 0xFF000000, 0x17FFFFFF, std::nullopt},
        {true, false, true, 0xFF161616, 0x17FFFFFF, std::nullopt},
        {true, true, false, 0xFF000000, 0x12FFFFFF, 0x1FFFFFFF},
        {true, true, true, 0xFF1F1F1F, 0x12FFFFFF, 0x1FFFFFFF},
        {false, false, true, 0xFFFFFFFF, 0x0E000000, std::nullopt},
        {false, true, true, 0xFFFAFAFA, 0x0D000000, 0x1A000000},
    };
    for (const auto &c : cases) {
        ThemedWindow themed(c.dark, c.glass);
        // Made without a parent and handed to the marker, which hangs below the themed widget. The
        // glass rows inside a panel pass just when content reaches that theme, as the fallback is
        // plain dark.
        QWidget *content = new QWidget;
        auto *marker = new PanelMarker(content, themed.inner);
        QWidget *place = c.insidePanel ? content : themed.inner;
        EXPECT_EQ(paletteGround(place).rgba(), c.ground) << c.dark << c.glass << c.insidePanel;
        EXPECT_EQ(paletteChipFill(place).rgba(), c.chipFill) << c.dark << c.glass;
        // The border appears when it is asked for and the theme is glass; the radius is 10 either
        // way. The extra parentheses keep the macro from splitting its arguments at the commas
        // inside the braces.
        EXPECT_EQ(roundedBoxDecoration(place, true), (BoxDecoration{10, c.border}));
        EXPECT_EQ(roundedBoxDecoration(place, false), (BoxDecoration{10, std::nullopt}));
        EXPECT_EQ(marker->child(), content);
    }
}

TEST(Palette, InterpolationOfColoursGlassAndShadows)
{
    EXPECT_EQ(interpolateRgba(0xFF000000, 0xFFFFFFFF, 0.0), 0xFF000000u);
    // A quarter of 255 is 63.75, which rounds to 64, or 0x40.
    EXPECT_EQ(interpolateRgba(0xFF000000, 0xFFFFFFFF, 0.25), 0xFF404040u);
    EXPECT_EQ(interpolateRgba(0xFF000000, 0xFFFFFFFF, 0.5), 0xFF808080u);
    EXPECT_EQ(interpolateRgba(0xFF000000, 0xFFFFFFFF, 1.0), 0xFFFFFFFFu);
    // Alpha is mixed like the other channels and does not weigh them: the red of a fully
    // transparent colour still counts for half.
    EXPECT_EQ(interpolateRgba(0x00FF0000, 0xFF0000FF, 0.5), 0x80800080u);

    const Palette half = Palette::interpolated(Palette::darkPlain(), Palette::lightPlain(), 0.5);
    EXPECT_EQ(half.rgba(PaletteRole::background), 0xFF808080u);
    EXPECT_EQ(Palette::interpolated(Palette::darkPlain(), Palette::lightPlain(), 1), Palette::lightPlain());

    const GlassLook &light = GlassLook::light();
    const GlassLook &dark = GlassLook::dark();
    // Saturation moves evenly from 2.4 to 1.8, so a quarter of the way is 2.4 - 0.15 = 2.25. The
    // sheen's side and the glow cannot be mixed and switch over at the middle, where 0.5 already
    // takes dark's values.
    const struct
    {
        double t, saturation;
        bool sheenFromBelow, hasGlow;
    } steps[] = {{0, 2.4, true, true}, {0.25, 2.25, true, true}, {0.5, 2.1, false, false}, {1, 1.8, false, false}};
    for (const auto &s : steps) {
        const GlassLook l = GlassLook::interpolated(light, dark, s.t);
        EXPECT_NEAR(l.saturation, s.saturation, 1e-9) << s.t;
        EXPECT_EQ(l.sheenFromBelow, s.sheenFromBelow) << s.t;
        EXPECT_EQ(l.edgeGlow.has_value(), s.hasGlow) << s.t;
        EXPECT_EQ(l.radiusControl, 10);
        EXPECT_EQ(l.radiusPanel, 18);
        EXPECT_EQ(l.radiusMenu, 14);
        EXPECT_EQ(l.radiusDialog, 22);
    }
    // Dark has no panel shadows: light's fade out in place instead of vanishing at once.
    const GlassLook quarter = GlassLook::interpolated(light, dark, 0.25);
    ASSERT_EQ(quarter.panelShadows.size(), 2);
    // 0x12 is 18, and three quarters of it, 13.5, rounds to 14.
    EXPECT_EQ(qAlpha(quarter.panelShadows[1].colour), std::lround(0x12 * 0.75));
    EXPECT_EQ(quarter.panelShadows[1].offset, QPointF(0, 12));
    // Even at the end the list keeps both entries, the second one with alpha 0.
    EXPECT_TRUE(GlassLook::interpolated(light, dark, 1).barShadows.size() == 2);
    EXPECT_EQ(qAlpha(GlassLook::interpolated(light, dark, 1).barShadows[1].colour), 0);

    // A switch between a plain and a glass theme keeps the glass record of the side that has one.
    const AppTheme mixed = AppTheme::interpolated(buildAppTheme(true, true), buildAppTheme(true, false), 0.75);
    ASSERT_TRUE(mixed.look);
    EXPECT_EQ(*mixed.look, GlassLook::dark());
}

TEST(Palette, ShadowSigmaAndReach)
{
    EXPECT_DOUBLE_EQ((BoxShadow{0, {0, 0}, 0, 0}.sigma()), 0.0);
    // 10 × 0.57735 + 0.5 is 6.2735. The added half does not apply to a blur of zero, which gives 0
    // above.
    EXPECT_NEAR((BoxShadow{0, {0, 0}, 10, 0}.sigma()), 6.2735, 1e-9);
    // Twice the blur of 15, the spread's size without its sign, and the length of the offset (3,
    // 4), which is 5: 38 in all.
    EXPECT_NEAR((BoxShadow{0, {3, 4}, 15, -3}.reach()), 30 + 3 + 5, 1e-9);
    EXPECT_STREQ(glassKindText(QvGlassKind::controlOn), "QvGlassKind.controlOn");
    EXPECT_EQ(GlassLook::dark().tint(QvGlassKind::bar), 0x753E3E3Eu);
    EXPECT_TRUE(GlassLook::dark().shadows(QvGlassKind::panel).isEmpty());
    EXPECT_EQ(GlassLook::light().shadows(QvGlassKind::controlOn), GlassLook::light().controlShadows);
}
