// The real Quorvel program on a private X display over a heavy user's database (one app,
// one market, thirty days of searches and a numbers file's column), dark and light: the
// keywords page with every column, shot by ImageMagick's import and probed by pixels; a
// header pressed, a volume hovered, and the detail panel's volume hovered.
#include "app/core/development/heavy_user_seed.h"
#include "app/core/settings/app_settings.h"
#include "app/core/settings/settings_json.h"
#include "app/ui/core/palette.h"
#include "tests/program/program_settings.h"
#include "tests/program/screen_driver.h"
#include "tests/program/x_display.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

constexpr int screenWidth = 1600;
constexpr int screenHeight = 900;

void moveMouse(const XDisplay &display, QPoint at)
{
    xdotool(display, {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}

// The plain look of the mode, and the seeded module's numbers as an imported file, so its
// column shows beside the built-in numbers.
void writeSettings(const QString &home, EThemeMode mode)
{
    AppSettings settings = defaultSettings();
    settings.themeMode = mode;
    settings.look = ELook::plain;
    settings.numberFiles.push_back({seed::seededModule, QStringLiteral("Volumes"), NumberSourceKind::file});
    routeEveryStore(settings);
    ASSERT_TRUE(writeHomeSettings(home, settings));
}

const QRect footerCount(285, screenHeight - 28, 240, 16);
// The app opens on its overview; its keywords are one tab away (beside the app's name).
const QPoint keywordsTab(690, 25);
const QRect keywordsTabLabel(660, 19, 60, 12);

// The rows' area of the 1600 × 900 window, one market open; the header row above it.
constexpr int rowsTop = 200;
constexpr int rowsBottom = 860;
constexpr int headerTop = 170;
constexpr int headerHeight = 17;
QRect band(int left, int right)
{
    return QRect(QPoint(left, rowsTop), QPoint(right, rowsBottom));
}
// The detail panel beside the rows: a line to open it, its volume tile and gauge.
const QPoint firstLine(700, 217);
const QRect panelVolumeTile(1330, 236, 40, 30);
const QPoint panelVolume(1343, 252);
const QRect underPanelVolume(1200, 280, 120, 18);

// Where each header's label stands, read off a shot: the runs of ink along the header row
// right of the check box, so the probes follow the columns' widths.
struct HeaderSpan
{
    int left = 0;
    int right = 0;
    int centre() const { return (left + right) / 2; }
    // The end of a header of numbers, where its sort arrow stands: its cells end there too.
    QRect arrow() const { return QRect(right - 16, headerTop, 17, headerHeight); }
    QRect label() const { return QRect(left, headerTop, right - left + 1, headerHeight); }
};

QList<HeaderSpan> headerSpans(const QImage &shot)
{
    const QRgb ground = shot.pixel(360, headerTop + headerHeight / 2);
    QList<HeaderSpan> spans;
    int gap = 1000;
    for (int x = 370; x < screenWidth - 12; ++x) {
        bool ink = false;
        for (int y = headerTop; y < headerTop + headerHeight && !ink; ++y) {
            const QRgb pixel = shot.pixel(x, y);
            ink = std::abs(qRed(pixel) - qRed(ground)) + std::abs(qGreen(pixel) - qGreen(ground)) +
                    std::abs(qBlue(pixel) - qBlue(ground)) >
                30;
        }
        if (!ink) {
            ++gap;
            continue;
        }
        if (gap > 12)
            spans.append({x, x});
        spans.last().right = x;
        gap = 0;
    }
    return spans;
}

// The list's headers in their order once the trend is in.
enum Header { keyword, rank, move, trend, volume, extraVolume, difficulty, extraDifficulty, verdict, headerCount };

QRgb over(QRgb top, QRgb bottom)
{
    const double a = qAlpha(top) / 255.0;
    const auto mix = [a](int t, int b) { return int(std::lround(t * a + b * (1 - a))); };
    return qRgb(mix(qRed(top), qRed(bottom)), mix(qGreen(top), qGreen(bottom)), mix(qBlue(top), qBlue(bottom)));
}

QRgb withAlpha(QRgb colour, double alpha)
{
    return qRgba(qRed(colour), qGreen(colour), qBlue(colour), int(std::lround(alpha * 255)));
}

bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
        std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// How many pixels of the area are the colour, give or take the tolerance.
int pixelsOf(const QImage &shot, QRect area, QRgb colour, int tolerance = 10)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += near(shot.pixel(x, y), colour, tolerance) ? 1 : 0;
    return count;
}

} // namespace

TEST(KeywordColumnsLook, EveryColumnShowsItsMarksInBothThemes)
{
    const QString shots = shotDirectory(QString());
    for (const bool dark : {true, false}) {
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        SCOPED_TRACE(theme.toStdString());
        const Palette &palette = Palette::of(dark, false);
        const QRgb high = palette.rgba(PaletteRole::scoreHigh);
        const QRgb mid = palette.rgba(PaletteRole::scoreMid);
        const QRgb low = palette.rgba(PaletteRole::scoreLow);
        XDisplay display(screenWidth, screenHeight);
        ASSERT_TRUE(display.isRunning());
        QTemporaryDir home;
        QTemporaryDir units;
        seed::HeavyUserSizes sizes;
        sizes.days = 30;
        sizes.phrases = 300;
        sizes.markets = {QStringLiteral("us")};
        seed::writeHeavyUser(QDir(home.path()).filePath(QStringLiteral("quorvel_app_db.sqlite")), sizes);
        writeSettings(home.path(), dark ? EThemeMode::dark : EThemeMode::light);
        const QString shot = QDir(home.path()).filePath(QStringLiteral("columns.png"));
        const auto keep = [&](const QImage &image, const QString &what) {
            if (!shots.isEmpty())
                image.save(QDir(shots).filePath(QStringLiteral("keyword columns %1 %2.png").arg(what, theme)));
        };

        markOnboardingDone(home.path());
        ProgramProcess program(display, QStringLiteral(QUORVEL_PROGRAM), home.path(), units.path());
        ASSERT_FALSE(placeWindow(display, QSize(screenWidth, screenHeight)).isEmpty());
        moveMouse(display, QPoint(screenWidth - 2, screenHeight - 2));
        ASSERT_TRUE(shows(display, shot, inkAt(keywordsTabLabel), std::chrono::seconds(120))) << "no tabs";
        // The first click can come before the new window takes input: it is sent again while
        // the rows' count is not there, then the rows may still take long.
        ASSERT_TRUE(clickUntil(display, shot, keywordsTab, inkAt(footerCount)) ||
                    shows(display, shot, inkAt(footerCount), std::chrono::seconds(120)))
            << "the rows never came";
        // The trend comes with the days' history, read after the rows: a header more.
        const bool trended =
            shows(display, shot, [](const QImage &now) { return headerSpans(now).size() == headerCount; });
        QImage page;
        ASSERT_TRUE(settles(display, shot, page)) << "the page never settled";
        keep(page, QStringLiteral("page"));
        ASSERT_TRUE(trended) << "no trend";
        const QList<HeaderSpan> headers = headerSpans(page);
        ASSERT_EQ(headers.size(), headerCount);
        // Cells of numbers end where their headers do.
        const auto cellsUnder = [&](Header header, int width) {
            return band(headers[header].right - width, headers[header].right + 4);
        };
        const QRect rankColumn = cellsUnder(rank, 50);
        const QRect moveColumn = cellsUnder(move, 46);
        const QRect trendColumn = cellsUnder(trend, 76);
        const QRect extraVolumeColumn = cellsUnder(extraVolume, 60);
        const QRect verdictColumn = cellsUnder(verdict, 60);
        const QPoint firstVolume(headers[volume].right - 20, 217);
        // The ground of the rows, left of the first verdict chip.
        const QRgb ground = page.pixel(verdictColumn.left() - 8, firstVolume.y());

        // Marks in their colours, column by column.
        struct Mark
        {
            const char *what;
            QRect column;
            QRgb colour;
        };
        const Mark marks[] = {
            {"a top-ten rank", rankColumn, high},
            {"a rise", moveColumn, high},
            {"a fall", moveColumn, low},
            {"a rising trend", trendColumn, high},
            {"a falling trend", trendColumn, low},
            {"a high gauge", extraVolumeColumn, high},
            {"a middle gauge", extraVolumeColumn, mid},
            {"a low gauge", extraVolumeColumn, low},
            {"a verdict chip's tint", verdictColumn, over(withAlpha(mid, 0.14), ground)},
        };
        for (const Mark &mark : marks)
            EXPECT_GE(pixelsOf(page, mark.column, mark.colour, 6), 12) << mark.what;
        // No rank of the list is in a score colour it should not have.
        EXPECT_EQ(pixelsOf(page, rankColumn, low, 6), 0);

        // The sort arrow, in the text's colour, ends the sorted header and moves to the one
        // pressed; the others' ends are in their muted colour.
        const QRgb text = palette.rgba(PaletteRole::text);
        const QRect volumeArrow = headers[volume].arrow();
        const QRect difficultyArrow = headers[difficulty].arrow();
        EXPECT_GE(pixelsOf(page, volumeArrow, text, 16), 4);
        EXPECT_EQ(pixelsOf(page, difficultyArrow, text, 16), 0);
        clickAt(display, QPoint(headers[difficulty].centre(), headerTop + headerHeight / 2));
        moveMouse(display, QPoint(screenWidth - 2, screenHeight - 2));
        ASSERT_TRUE(shows(display, shot, [&](const QImage &now) {
            return pixelsOf(now, difficultyArrow, text, 16) >= 4;
        })) << "no arrow beside the difficulty";
        QImage sorted;
        ASSERT_TRUE(settles(display, shot, sorted));
        keep(sorted, QStringLiteral("sorted"));
        EXPECT_EQ(pixelsOf(sorted, volumeArrow, text, 16), 0);

        // A volume hovered opens its explanation below it: its title in the text's colour
        // where the line below holds only numbers and marks in their score colours.
        const QRect underFirstVolume(firstVolume.x() - 160, firstVolume.y() + 22, 320, 30);
        EXPECT_EQ(pixelsOf(sorted, underFirstVolume, text, 16), 0);
        moveMouse(display, firstVolume);
        EXPECT_TRUE(shows(display, shot, [&](const QImage &now) {
            return pixelsOf(now, underFirstVolume, text, 16) > 40;
        })) << "no explanation under the volume";
        QImage explained;
        ASSERT_TRUE(settles(display, shot, explained));
        keep(explained, QStringLiteral("explained"));

        // Every header sorts: pressed, it turns to the text's colour with its arrow, and the
        // one pressed before goes back to its muted colour.
        const std::pair<const char *, Header> pressed[] = {{"rank", rank},
                                                           {"move", move},
                                                           {"volume", volume},
                                                           {"the sheet's volume", extraVolume},
                                                           {"difficulty", difficulty},
                                                           {"the sheet's difficulty", extraDifficulty},
                                                           {"verdict", verdict},
                                                           {"keyword", keyword}};
        // A pressed label moves left by its arrow's width (it ends where its cells end); one
        // left goes back to where it stood.
        const auto pressedBand = [&](Header header) { return headers[header].label().adjusted(-20, 0, 0, 0); };
        Header before = difficulty;
        for (const auto &[name, header] : pressed) {
            SCOPED_TRACE(name);
            clickAt(display, QPoint(headers[header].centre(), headerTop + headerHeight / 2));
            moveMouse(display, QPoint(screenWidth - 2, screenHeight - 2));
            EXPECT_TRUE(shows(display, shot, [&](const QImage &now) {
                return pixelsOf(now, pressedBand(header), text, 16) >= 10 &&
                    pixelsOf(now, headers[before].label(), text, 16) == 0;
            })) << "the header did not take the sort";
            before = header;
        }
        ASSERT_TRUE(program.isRunning());

        // The first line opens the detail panel; its volume explains itself the same way.
        clickAt(display, firstLine);
        moveMouse(display, QPoint(screenWidth - 2, screenHeight - 2));
        ASSERT_TRUE(shows(display, shot, inkAt(panelVolumeTile))) << "no detail panel";
        QImage detail;
        ASSERT_TRUE(settles(display, shot, detail));
        keep(detail, QStringLiteral("detail"));
        EXPECT_EQ(pixelsOf(detail, underPanelVolume, text, 16), 0);
        moveMouse(display, panelVolume);
        EXPECT_TRUE(shows(display, shot, [&](const QImage &now) {
            return pixelsOf(now, underPanelVolume, text, 16) > 40;
        })) << "no explanation under the panel's volume";
        QImage panelExplained;
        ASSERT_TRUE(settles(display, shot, panelExplained));
        keep(panelExplained, QStringLiteral("detail explained"));
        EXPECT_TRUE(program.isRunning());
    }
}
