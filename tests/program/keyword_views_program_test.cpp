// The real Quorvel program on a private X display over a heavy user's database (one app in
// us and gb, thirty days of searches up to today, one rival), dark and light: each keyword
// view opened from the view bar (top apps, by country, history as a table and as a chart,
// the map), shot by ImageMagick's import and probed by pixels: the open app's ring and the
// rival's, the coverage count's ink, a day cell's rise, the chart's lines, the map's points.
// The screen is waited on shot by shot, never by time.
#include "app/core/development/heavy_user_seed.h"
#include "app/core/settings/app_settings.h"
#include "app/core/settings/settings_json.h"
#include "app/ui/core/palette.h"
#include "tests/program/program_settings.h"
#include "tests/program/screen_driver.h"
#include "tests/program/x_display.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>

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

// The plain look of the mode.
void writeSettings(const QString &home, EThemeMode mode)
{
    AppSettings settings = defaultSettings();
    settings.themeMode = mode;
    settings.look = ELook::plain;
    routeEveryStore(settings);
    ASSERT_TRUE(writeHomeSettings(home, settings));
}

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

// The footer's count of keywords, written once the table has its rows.
const QRect footerCount(285, screenHeight - 28, 240, 16);
// The app opens on its overview; its keywords are one tab away (beside the app's name).
const QPoint keywordsTab(690, 25);
const QRect keywordsTabLabel(660, 19, 60, 12);

// The view bar's tabs and the views' body under it.
const QPoint topAppsTab(445, 127);
const QPoint historyTab(544, 127);
const QPoint mapTab(632, 127);
const QPoint marketsTab(731, 127);
const QRect bodyArea(300, 190, 1280, 650);
// Where each view's marks stand on the 1600 × 900 window, all countries open.
const QRect topAppIcons(1237, 225, 337, 640);
const QRect coverageColumn(637, 280, 36, 580);
const QRect marketCells(684, 280, 204, 580);
const QRect dayColumns(728, 280, 700, 580);
const QRect lastDayColumn(1384, 280, 44, 580);
const QPoint chartChoice(467, 215);
const QRect chartArea(320, 250, 1250, 300);
const QPoint enlargeChart(1568, 262);
// The chart mode's table under the chart at rest: its phrases, left of the pick dots.
const QRect chartTableArea(330, 640, 900, 220);
const QRect mapPlot(362, 250, 1210, 530);
const QPoint pushChipDot(333, 843);
const QPoint hardChipDot(472, 843);

// How many pixels of the area are the colour laid over the ground at an opacity between the
// two given (text's and points' edges are blends of the two).
int tintsOf(const QImage &shot, QRect area, QRgb colour, QRgb ground, double least, double most, int tolerance = 4)
{
    QList<QRgb> blends;
    for (double alpha = least; alpha <= most + 1e-9; alpha += 0.01)
        blends << over(withAlpha(colour, alpha), ground);
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = shot.pixel(x, y);
            for (const QRgb blend : blends)
                if (near(pixel, blend, tolerance)) {
                    ++count;
                    break;
                }
        }
    return count;
}

// The colour most of the area is painted in: its ground.
QRgb mostCommonColour(const QImage &shot, QRect area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[shot.pixel(x, y)];
    QRgb most = 0;
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > best) {
            best = it.value();
            most = it.key();
        }
    return most;
}

} // namespace

TEST(KeywordViewsProgram, EachViewShowsItsMarksInBothThemes)
{
    const QString shots = shotDirectory(QString());
    for (const bool dark : {true, false}) {
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        SCOPED_TRACE(theme.toStdString());
        const Palette &palette = Palette::of(dark, false);
        const QRgb high = palette.rgba(PaletteRole::scoreHigh);
        const QRgb mid = palette.rgba(PaletteRole::scoreMid);
        XDisplay display(screenWidth, screenHeight);
        ASSERT_TRUE(display.isRunning());
        QTemporaryDir home;
        QTemporaryDir units;
        seed::HeavyUserSizes sizes;
        sizes.days = 30;
        sizes.phrases = 40;
        sizes.markets = {QStringLiteral("us"), QStringLiteral("gb")};
        sizes.lastDay = QDate::currentDate();
        sizes.recipePhrases = 0;
        sizes.hiddenRecipePhrases = 0;
        const QString database = QDir(home.path()).filePath(QStringLiteral("quorvel_app_db.sqlite"));
        seed::writeHeavyUser(database, sizes);
        // Every third app of the rankings is a rival of the open one.
        sqliteShell(database,
                    QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 3 FROM n WHERE i < 2997) "
                                   "INSERT INTO d_b_rival_items (for_app_id, app_id, name, subtitle, developer, "
                                   "ratings, ignored, since) SELECT '%1', 'id' || i, 'Rival ' || i, '', 'Studio', "
                                   "100, 0, 1000 FROM n")
                        .arg(seed::seededAppId(0)));
        ASSERT_EQ(sqliteShell(database, QStringLiteral("SELECT count(*) FROM d_b_rival_items")), "1000");
        writeSettings(home.path(), dark ? EThemeMode::dark : EThemeMode::light);
        const QString shot = QDir(home.path()).filePath(QStringLiteral("views.png"));
        const auto keep = [&](const QImage &image, const QString &what) {
            if (!shots.isEmpty())
                image.save(QDir(shots).filePath(QStringLiteral("keyword views %1 %2.png").arg(what, theme)));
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
        QImage page;
        ASSERT_TRUE(settles(display, shot, page)) << "the page never settled";
        keep(page, QStringLiteral("list"));

        // Each view from the bar: the body changes, then settles.
        QImage before = page;
        const auto open = [&](QPoint tab, const QString &what) {
            clickAt(display, tab);
            moveMouse(display, QPoint(screenWidth - 2, screenHeight - 2));
            QImage now;
            EXPECT_TRUE(shows(display, shot, changedAt(before, bodyArea))) << what.toStdString() << " never showed";
            EXPECT_TRUE(settles(display, shot, now)) << what.toStdString() << " never settled";
            keep(now, what);
            before = now;
            return now;
        };
        // Top apps: the open app ringed in the high-score colour where it leads, every
        // third app (a rival) in the middle-score colour.
        const QImage topApps = open(topAppsTab, QStringLiteral("top apps"));
        EXPECT_GE(pixelsOf(topApps, topAppIcons, high, 12), 40) << "no ring of the open app";
        EXPECT_GE(pixelsOf(topApps, topAppIcons, mid, 12), 400) << "no rings of the rivals";
        // By country: a phrase in the top ten of one of its two markets counts "1" in the
        // high-score colour (its marks probed below, with the verdicts' colours).
        const QImage markets = open(marketsTab, QStringLiteral("by country"));
        // History: the rises in the high-score colour, the last day's changes tinted.
        const QImage history = open(historyTab, QStringLiteral("history"));
        const QRgb tableGround = mostCommonColour(history, dayColumns);
        EXPECT_GE(tintsOf(history, dayColumns, high, tableGround, 0.7, 1.0), 100) << "no rise in its colour";
        const int lastDayTint = tintsOf(history, lastDayColumn, high, tableGround, 0.1, 0.14);
        EXPECT_GE(lastDayTint, 200) << "no tinted rise on the last day";
        // Only the last day's cells are tinted: an earlier day has only the faint edges of its text.
        for (int column = 1; column <= 10; ++column) {
            const QRect earlier = lastDayColumn.translated(-column * lastDayColumn.width(), 0);
            EXPECT_LT(tintsOf(history, earlier, high, tableGround, 0.1, 0.14) * 4, lastDayTint) << column;
        }
        // The chart: the first five rows drawn as lines in the first colours of the chart.
        clickAt(display, chartChoice);
        moveMouse(display, QPoint(screenWidth - 2, screenHeight - 2));
        QImage chart;
        EXPECT_TRUE(shows(display, shot, changedAt(history, bodyArea))) << "no chart";
        EXPECT_TRUE(settles(display, shot, chart));
        keep(chart, QStringLiteral("history chart"));
        before = chart;
        EXPECT_GE(pixelsOf(chart, chartArea, palette.rgba(PaletteRole::target), 12), 60) << "no first line";
        EXPECT_GE(pixelsOf(chart, chartArea, palette.rgba(PaletteRole::violet), 12), 60) << "no second line";
        // The map: the points in their verdicts' colours.
        // The chart's enlarge button: over 220 ms the chart takes the table's place (its lines
        // reach down there); pressed again, the table comes back as it was.
        clickAt(display, enlargeChart);
        moveMouse(display, QPoint(screenWidth - 2, screenHeight - 2));
        QImage enlarged;
        EXPECT_TRUE(shows(display, shot, changedAt(chart, chartTableArea))) << "the chart never grew";
        EXPECT_TRUE(settles(display, shot, enlarged));
        keep(enlarged, QStringLiteral("history chart enlarged"));
        EXPECT_LT(pixelsOf(chart, chartTableArea, palette.rgba(PaletteRole::target), 12), 60);
        EXPECT_GE(pixelsOf(enlarged, chartTableArea, palette.rgba(PaletteRole::target), 12), 60)
            << "no line where the table was";
        clickAt(display, enlargeChart);
        moveMouse(display, QPoint(screenWidth - 2, screenHeight - 2));
        QImage restored;
        EXPECT_TRUE(shows(display, shot, changedAt(enlarged, chartTableArea))) << "the table never came back";
        EXPECT_TRUE(settles(display, shot, restored));
        EXPECT_EQ(restored.copy(chartTableArea), chart.copy(chartTableArea)) << "the table came back otherwise";
        before = restored;

        // The map: the points in the colours of their verdicts, as the legend's chips show them.
        const QImage map = open(mapTab, QStringLiteral("map"));
        const QRgb pushColour = map.pixel(pushChipDot);
        const QRgb hardColour = map.pixel(hardChipDot);
        const QRgb mapGround = mostCommonColour(map, mapPlot);
        ASSERT_FALSE(near(pushColour, mapGround, 30)) << "no legend";
        EXPECT_GE(tintsOf(map, mapPlot, hardColour, mapGround, 0.7, 1.0), 200) << "no hard point";
        EXPECT_GE(tintsOf(map, mapPlot, pushColour, mapGround, 0.7, 1.0), 30) << "no point to push or hold";

        // Back to the by-country shot: the "1" of a top-ten count in the high-score colour,
        // the cells filled with their verdict's colour at 8 %.
        const QRgb marketsGround = mostCommonColour(markets, coverageColumn);
        EXPECT_GE(tintsOf(markets, coverageColumn, high, marketsGround, 0.6, 1.0, 6), 8) << "no top-ten count";
        EXPECT_GE(tintsOf(markets, marketCells, hardColour, marketsGround, 0.06, 0.1), 2000) << "no hard cell";
    }
}
