// The real Quorvel program on a private X display paints its root in the mode the
// settings ask for: a screenshot of the display, probed inside the window and beside it;
// and the empty page's pill on its glass in the light glass look.

#include "app/core/settings/app_settings.h"
#include "app/core/settings/settings_json.h"
#include "tests/program/screen_driver.h"
#include "tests/program/x_display.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The display's own ground, unlike either page ground, so a window that paints nothing
// cannot pass for one that paints black or white.
constexpr QRgb displayGround = 0xFF336699;

std::string colourText(QRgb colour)
{
    return QStringLiteral("#%1").arg(colour & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper().toStdString();
}

// The file the screen is shot into in a folder.
QString screenFile(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("screen.png"));
}

// A window of the display's ground over the whole screen, under every window mapped after
// it (there is no window manager to restack them): ImageMagick's `display` of a solid image.
class GroundWindow
{
public:
    explicit GroundWindow(const XDisplay &display)
    {
        m_process.setProcessEnvironment(onDisplay(display));
        m_process.start(QStringLiteral("display"),
                        {QStringLiteral("-geometry"), QStringLiteral("+0+0"), QStringLiteral("-size"),
                         QStringLiteral("1920x1080"),
                         QStringLiteral("xc:") + QString::fromStdString(colourText(displayGround))});
    }
    ~GroundWindow()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }

private:
    QProcess m_process;
};

// The program's window once it is viewable; none when it did not show in 20 s.
std::optional<XWindowInfo> shownWindow(const XDisplay &display)
{
    std::optional<XWindowInfo> window;
    const bool shown = spinUntil(
        [&] {
            window = display.windowNamed(QStringLiteral("Quorvel"));
            return window && window->viewable;
        },
        std::chrono::seconds(20));
    return shown ? window : std::nullopt;
}

void writeSettings(const QString &home, EThemeMode mode, std::optional<ELook> look)
{
    AppSettings settings = defaultSettings();
    settings.themeMode = mode;
    settings.look = look;
    QFile file(QDir(home).filePath(QStringLiteral("settings.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(settingsToJson(settings).dump(2) + "\n"));
}

} // namespace

TEST(ProgramRoot, PaintsThePageGroundOfTheModeInItsSettings)
{
    struct Case
    {
        const char *name;
        std::optional<EThemeMode> mode; // nothing: a fresh home, no settings written
        std::optional<ELook> look;
        QRgb ground;
    };
    // Without a session bus there is no portal: the desktop counts as light. The look does
    // not change the ground.
    const Case cases[] = {
        {"fresh home", std::nullopt, std::nullopt, 0xFF000000},
        {"dark, plain", EThemeMode::dark, ELook::plain, 0xFF000000},
        {"light, plain", EThemeMode::light, ELook::plain, 0xFFFFFFFF},
        {"system without a portal", EThemeMode::system, std::nullopt, 0xFFFFFFFF},
        {"dark, glass", EThemeMode::dark, ELook::glass, 0xFF000000},
        {"light, glass", EThemeMode::light, ELook::glass, 0xFFFFFFFF},
    };
    XDisplay display(1920, 1080);
    ASSERT_TRUE(display.isRunning()) << "Xvfb did not start";
    QTemporaryDir shots;
    ASSERT_TRUE(shots.isValid());
    GroundWindow ground(display);
    QImage bare;
    ASSERT_TRUE(spinUntil(
        [&] {
            bare = screenshot(display, screenFile(shots.path()));
            return !bare.isNull() && bare.pixel(960, 540) == displayGround && bare.pixel(4, 4) == displayGround;
        },
        std::chrono::seconds(20)))
        << "the display's ground never showed";

    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        QTemporaryDir home;
        QTemporaryDir units;
        ASSERT_TRUE(home.isValid() && units.isValid());
        if (item.mode)
            writeSettings(home.path(), *item.mode, item.look);

        markOnboardingDone(home.path());
        ProgramProcess program(display, QStringLiteral(QUORVEL_PROGRAM), home.path(), units.path());

        std::optional<XWindowInfo> window = shownWindow(display);
        ASSERT_TRUE(window) << "no viewable window titled Quorvel";
        const QRect frame(window->x, window->y, window->width, window->height);
        const QList<QPoint> inside = {frame.center(), frame.topLeft() + QPoint(8, 8),
                                      frame.bottomRight() - QPoint(8, 8), QPoint(frame.left() + 8, frame.bottom() - 8),
                                      QPoint(frame.right() - 8, frame.top() + 8)};
        // The first frames may still be on their way: wait until the window shows its ground.
        QImage shot;
        const bool painted = spinUntil(
            [&] {
                shot = screenshot(display, screenFile(shots.path()));
                return !shot.isNull() && shot.pixel(frame.center()) == item.ground;
            },
            std::chrono::seconds(20));
        // To look at by eye: QUORVEL_SHOT_DIR keeps each case's screenshot.
        if (const QString keep = qEnvironmentVariable("QUORVEL_SHOT_DIR"); !keep.isEmpty() && !shot.isNull())
            shot.save(QDir(keep).filePath(QStringLiteral("program root %1.png").arg(QString::fromLatin1(item.name))));
        ASSERT_TRUE(painted) << "centre "
                             << (shot.isNull() ? std::string("no shot") : colourText(shot.pixel(frame.center())))
                             << " want " << colourText(item.ground);
        // In the glass look the panels' soft shadows fall on the ground near them: a few levels.
        const int allowed = item.look == ELook::glass ? 8 : 0;
        for (const QPoint &at : inside) {
            const QRgb seen = shot.pixel(at);
            const int off =
                std::max({std::abs(qRed(seen) - qRed(item.ground)), std::abs(qGreen(seen) - qGreen(item.ground)),
                          std::abs(qBlue(seen) - qBlue(item.ground))});
            EXPECT_LE(off, allowed) << colourText(seen) << " at " << at.x() << "," << at.y() << " want "
                                    << colourText(item.ground);
        }
        // Beside the window the display's own ground still shows.
        const QPoint beside(frame.left() - 20, frame.top() + 20);
        EXPECT_EQ(colourText(shot.pixel(beside)), colourText(displayGround));
        EXPECT_TRUE(program.isRunning());

        program.stop();
        // The window is gone before the next case looks.
        ASSERT_TRUE(spinUntil([&] { return !display.windowNamed(QStringLiteral("Quorvel")).has_value(); },
                              std::chrono::seconds(10)));
    }
}

namespace {

// The largest difference of one channel from white.
int offWhite(QRgb colour)
{
    return 255 - std::min({qRed(colour), qGreen(colour), qBlue(colour)});
}

// The band of the lowest line of text in an area of a shot: the label of the empty page's
// pill, under the page's title and note.
std::optional<QRect> lowestTextLine(const QImage &shot, const QRect &area)
{
    const auto inkAt = [&](int x, int y) { return offWhite(shot.pixel(x, y)) >= 80; };
    const auto rowHasInk = [&](int y) {
        for (int x = area.left(); x <= area.right(); ++x)
            if (inkAt(x, y))
                return true;
        return false;
    };
    int bottom = area.bottom();
    while (bottom >= area.top() && !rowHasInk(bottom))
        --bottom;
    if (bottom < area.top())
        return std::nullopt;
    int top = bottom;
    while (top > area.top() && rowHasInk(top - 1))
        --top;
    int left = area.right();
    int right = area.left();
    for (int y = top; y <= bottom; ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (inkAt(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

// In the light glass look the empty page's "Add an app…" pill lies on its glass: the tint
// around its label and the rim at its edge, not a bare label on the page.
TEST(ProgramRoot, EmptyPagePillShowsItsGlassInTheLightGlassLook)
{
    XDisplay display(1920, 1080);
    ASSERT_TRUE(display.isRunning()) << "Xvfb did not start";
    QTemporaryDir shots;
    QTemporaryDir home;
    QTemporaryDir units;
    ASSERT_TRUE(shots.isValid() && home.isValid() && units.isValid());
    writeSettings(home.path(), EThemeMode::light, ELook::glass);

    markOnboardingDone(home.path());
    ProgramProcess program(display, QStringLiteral(QUORVEL_PROGRAM), home.path(), units.path());

    std::optional<XWindowInfo> window = shownWindow(display);
    ASSERT_TRUE(window) << "no viewable window titled Quorvel";
    QImage shot;
    QImage previous;
    std::optional<QRect> label;
    // The first frames may still be on their way and the window may still be placed: wait
    // for the page's lines of text on a screen that stays the same from one shot to the next.
    const bool painted = spinUntil([&] {
        window = display.windowNamed(QStringLiteral("Quorvel"));
        if (!window)
            return false;
        const QRect frame(window->x, window->y, window->width, window->height);
        // The empty page stands in the middle of the page, right of the sidebar.
        const QRect page(frame.left() + frame.width() / 3, frame.top() + frame.height() / 4, frame.width() * 2 / 3 - 60,
                         frame.height() / 2);
        previous = shot;
        shot = screenshot(display, screenFile(shots.path()));
        // A window mapped but not yet painted shows the display's black through it, which
        // reads as one tall block of ink: the page's own white ground must show below the line.
        const bool groundShows = !shot.isNull() && offWhite(shot.pixel(page.center().x(), page.bottom())) <= 4;
        label = groundShows ? lowestTextLine(shot, page) : std::nullopt;
        return label && label->width() > 40 && label->height() < 40 && shot == previous;
    });
    if (const QString keep = qEnvironmentVariable("QUORVEL_SHOT_DIR"); !keep.isEmpty() && !shot.isNull())
        shot.save(QDir(keep).filePath(QStringLiteral("program empty page light glass.png")));
    ASSERT_TRUE(painted) << "no line of text on the empty page";

    const int middle = label->center().y();
    // Between the label and the pill's edge (12 of padding): the glass tint, not the page.
    const QRgb tint = shot.pixel(label->left() - 5, middle);
    EXPECT_GE(offWhite(tint), 4) << colourText(tint);
    // The rim along the pill's edge, a few pixels further out.
    int rim = 0;
    for (int x = label->left() - 18; x <= label->left() - 8; ++x)
        rim = std::max(rim, offWhite(shot.pixel(x, middle)));
    EXPECT_GE(rim, 16);
    // Well clear of the pill, the page's white ground (its shadow fades within a few levels).
    EXPECT_LE(offWhite(shot.pixel(label->left() - 40, middle)), 4);
    EXPECT_TRUE(program.isRunning());

    program.stop();
}
