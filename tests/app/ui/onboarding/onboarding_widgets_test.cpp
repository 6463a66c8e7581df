/*
 * Puts the onboarding text and button widgets into a window of one look, switches the theme while
 * they are on screen and checks the colours the screen then shows. For each pair of looks the test
 * sets the new theme on the nearest ThemeScope and grabs the screen until the window's corner has
 * the new background. inkIn then picks each widget's strongest pixel out of that one grab, to be
 * held against the theme's colour for its role. The widgets must stay clear of the corner, since
 * it is read as the ground.
 */
#include "app/ui/core/theme_scope.h"
#include "app/ui/onboarding/onboarding_widgets.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// How far a colour is from another, the largest channel difference.
int distance(QRgb a, QRgb b)
{
    // Alpha is left out, so two colours that differ only in it are 0 apart. For 0x202020 against
    // 0x20F020 the green channel decides: 240 - 32 = 208.
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The drawn pixel inside the box that stands farthest from the ground: the ink's core.
QRgb inkIn(const QImage &shot, QRect box, QRgb ground)
{
    QRgb best = ground;
    // The box is in the window's logical pixels, the shot in device pixels. QRect::bottom() is the
    // last row inside, hence the + 1 in the loops: a box of top 10 and height 40 at ratio 2 covers
    // the rows 20 to 99.
    const double ratio = shot.devicePixelRatio();
    for (int y = int(box.top() * ratio); y < int((box.bottom() + 1) * ratio); ++y)
        for (int x = int(box.left() * ratio); x < int((box.right() + 1) * ratio); ++x) {
            const QRgb drawn = shot.pixel(x, y);
            if (distance(drawn, ground) > distance(best, ground))
                best = drawn;
        }
    return best;
}

// The window as the screen shows it.
QImage screenShot(QWidget *window)
{
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(OnboardingWidgets, textsAndButtonsTakeTheNewThemesInkOnASwitch)
{
    struct Look
    {
        bool fromDark;
        bool fromGlass;
        bool dark;
        bool glass;
        const char *name;
    };
    const Look looks[] = {
        {true, false, false, false, "dark to light"},
        {false, false, true, false, "light to dark"},
        {true, true, false, true, "dark glass to light glass"},
        {true, false, true, true, "dark to dark glass"},
    };
    for (const Look &look : looks) {
        SCOPED_TRACE(look.name);
        ThemedWindow window(look.fromDark, look.fromGlass);
        // One made without a parent, then put in place, as a rebuilt row does.
        auto *strong = new OnboardingText(QStringLiteral("███"), 28, 700, OnboardingTone::strong, 1.0);
        strong->setParent(window.widget());
        strong->setGeometry(10, 10, 120, 40);
        auto *accent =
            new OnboardingText(QStringLiteral("███"), 28, 700, OnboardingTone::accent, 1.0, window.widget(), 1.5);
        accent->setGeometry(10, 60, 120, 60);
        auto *button = new OnboardingButton(
            QStringLiteral("███"), OnboardingButton::Kind::text, 1.0, [] {}, window.widget(), 42, 16);
        button->setGeometry(QRect(QPoint(10, 130), button->sizeHint()));
        ASSERT_TRUE(window.show(QSize(200, 200)));

        auto *scope = const_cast<ThemeScope *>(ThemeScope::nearest(window.widget()));
        ASSERT_TRUE(scope);
        const AppTheme theme = buildAppTheme(look.dark, look.glass);
        scope->setTheme(theme);
        QPalette ground = window.widget()->palette();
        ground.setColor(QPalette::Window, paletteBackground(window.widget()));
        window.widget()->setPalette(ground);
        // What the screen shows after the switch, not a fresh paint for the probe.
        QImage shot;
        // Made opaque, as it is both the ground that inkIn measures from and the base that the
        // role's colour is laid over.
        const QRgb page = theme.palette.rgba(PaletteRole::background) | 0xFF000000u;
        // The frame that passes the corner check stays in shot, so the probes below all read the
        // same frame.
        ASSERT_TRUE(spinUntil([&] {
            shot = screenShot(window.widget());
            return !shot.isNull() && distance(shot.pixel(QPoint(2, 2) * shot.devicePixelRatio()), page) <= 2;
        }));
        const struct
        {
            QWidget *piece;
            PaletteRole role;
            const char *name;
        } probes[] = {
            {strong, PaletteRole::text, "strong text"},
            {accent, PaletteRole::target, "accent text"},
            {button, PaletteRole::text, "text button"},
        };
        for (const auto &probe : probes) {
            SCOPED_TRACE(probe.name);
            const QRgb ink = inkIn(shot, probe.piece->geometry(), page);
            const QRgb wanted = over(theme.palette.rgba(probe.role), page);
            EXPECT_TRUE(nearColour(ink, wanted, 24))
                << "drawn " << colourText(ink).toStdString() << ", the theme's " << colourText(wanted).toStdString();
        }
    }
}

} // namespace
