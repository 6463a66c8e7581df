// The real Quorvel program on a private X display (xcb, no window manager) over a fresh
// home routed to the fake store on loopback, with one App Store app whose charts were read
// for 30 days (tests/tools/chart_seed.py) and two followed competitors, the first named
// with 10,000 characters, right-to-left text, an emoji, "&" and "<b>". The Charts tab draws
// the places, the place by day in the target colour and the board; the Competitors tab
// shows the comparison in the charts with the competitor in front tinted; the long name
// never widens a page and takes at most two lines. Dark and light. ImageMagick's import takes the screens (into
// QUORVEL_SHOT_DIR when set); the screen is waited on shot by shot, never by time.
#include "app/core/db/local_database.h"
#include "app/ui/core/theme.h"
#include "tests/app/ui/adding/store_home.h"
#include "tests/program/screen_driver.h"
#include "tests/program/x_display.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

bool near(QRgb a, QRgb b, int within = 24)
{
    return std::abs(qRed(a) - qRed(b)) <= within && std::abs(qGreen(a) - qGreen(b)) <= within &&
        std::abs(qBlue(a) - qBlue(b)) <= within;
}

int inkCount(const QImage &shot, QRect area, QRgb colour, int within = 24)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += near(shot.pixel(x, y), colour, within) ? 1 : 0;
    return count;
}

// The rows of the area that hold ink of the colour.
int inkRows(const QImage &shot, QRect area, QRgb colour)
{
    int rows = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        rows += inkCount(shot, QRect(area.left(), y, area.width(), 1), colour, 12) > 0 ? 1 : 0;
    return rows;
}

const QString hostileName = QString(10000, QLatin1Char('W')) + QStringLiteral(" שלום 😀 & <b>bold</b>");

// The seeded app "Seed Planner" (store id 900001) read 30 days in the US, its first
// competitor renamed to the hostile name; the theme written into the home's settings.
bool seedHome(const QString &home, EThemeMode mode)
{
    const QByteArray previous = qgetenv("QUORVEL_HOME");
    qputenv("QUORVEL_HOME", home.toUtf8());
    const QString database = LocalDatabase::defaultFilePath();
    {
        LocalDatabase db(database);
        // The open makes the tables the seed writes into.
        QFuture<void> opening = db.ensureDatabaseOpen();
        opening.waitForFinished();
    }
    qputenv("QUORVEL_HOME", previous);
    QProcess seed;
    seed.start(QStringLiteral("python3"),
               {QStringLiteral(QUORVEL_CHART_SEED), database, QStringLiteral("--markets"), QStringLiteral("1"),
                QStringLiteral("--categories"), QStringLiteral("2"), QStringLiteral("--size"), QStringLiteral("60"),
                QStringLiteral("--rivals"), QStringLiteral("2")});
    if (!seed.waitForFinished(60000) || seed.exitCode() != 0) {
        ADD_FAILURE() << seed.readAllStandardError().toStdString();
        return false;
    }
    QString quoted = hostileName;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    sqliteShell(database,
                QStringLiteral("UPDATE d_b_rival_items SET name = '%1' WHERE app_id = "
                               "(SELECT app_id FROM d_b_rival_items ORDER BY since LIMIT 1)")
                    .arg(quoted));
    sqliteShell(database,
                QStringLiteral("UPDATE d_b_chart_app_items SET name = '%1' WHERE app_id = "
                               "(SELECT app_id FROM d_b_rival_items ORDER BY since LIMIT 1)")
                    .arg(quoted));
    const std::string settingsPath = QDir(home).filePath(QStringLiteral("settings.json")).toStdString();
    nlohmann::json settings = nlohmann::json::parse(std::ifstream(settingsPath));
    settings["themeMode"] = mode == EThemeMode::dark ? "dark" : "light";
    std::ofstream(settingsPath) << settings.dump(2);
    return true;
}

void scrollDown(const XDisplay &display, QPoint at, int clicks)
{
    xdotool(display, {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    for (int i = 0; i < clicks; ++i)
        xdotool(display, {QStringLiteral("click"), QStringLiteral("5")});
}

// Places on the 1280 x 800 window (no frame); the page is narrower than 1040: one column.
const QPoint chartsTab(653, 26); // beside the Keywords tab shown
const QPoint competitorsTab(674, 26); // beside the Charts tab shown
const QRect pageBody(285, 120, 975, 670);

} // namespace

TEST(ChartsProgram, TheChartsAndCompetitorsTabsDrawThePlacesAndTheComparison)
{
    for (const EThemeMode mode : {EThemeMode::dark, EThemeMode::light}) {
        const bool dark = mode == EThemeMode::dark;
        const QString theme = QLatin1String(dark ? "dark" : "light");
        SCOPED_TRACE(theme.toStdString());
        XDisplay display(1280, 800);
        ASSERT_TRUE(display.isRunning());
        StoreHome home(10, false);
        ASSERT_TRUE(home.isReady());
        ASSERT_TRUE(seedHome(home.path(), mode));
        QTemporaryDir units;
        const QString shots = shotDirectory(home.path());
        const QString shot = QDir(shots).filePath(QStringLiteral("charts_program.png"));
        const auto keep = [&](const QString &name) {
            keepShot(shot, QDir(shots).filePath(QStringLiteral("charts_%1_%2.png").arg(theme, name)));
        };
        const Palette palette = buildAppTheme(dark, false).palette;
        const QRgb target = palette.rgba(PaletteRole::target) | 0xFF000000u;
        const QRgb mid = palette.rgba(PaletteRole::scoreMid) | 0xFF000000u;
        const QRgb text = palette.rgba(PaletteRole::text) | 0xFF000000u;

        markOnboardingDone(home.path());
        ProgramProcess program(display, QStringLiteral(QUORVEL_PROGRAM), home.path(), units.path());
        ASSERT_FALSE(placeWindow(display).isEmpty());
        ASSERT_TRUE(opensFirstApp(display, shot)) << "no page for the app";
        QImage page;
        ASSERT_TRUE(settles(display, shot, page));

        // The charts tab: the places, then below them the day chart's lines.
        clickAt(display, chartsTab);
        ASSERT_TRUE(shows(display, shot, [&](const QImage &now) { return now.copy(pageBody) != page.copy(pageBody); }));
        QImage charts;
        ASSERT_TRUE(settles(display, shot, charts));
        keep(QStringLiteral("places"));
        EXPECT_GT(inkCount(charts, pageBody, text), 400) << "the places' texts";
        scrollDown(display, pageBody.center(), 6);
        ASSERT_TRUE(shows(display, shot, [&](const QImage &now) { return inkCount(now, pageBody, target) > 150; }))
            << "no line of the app in the day chart";
        ASSERT_TRUE(settles(display, shot, charts));
        keep(QStringLiteral("days"));
        // Further down, the comparison: some competitor stands in front somewhere.
        scrollDown(display, pageBody.center(), 8);
        ASSERT_TRUE(shows(display, shot, [&](const QImage &now) { return inkCount(now, pageBody, mid) > 40; }));
        ASSERT_TRUE(settles(display, shot, charts));
        keep(QStringLiteral("against"));

        // The competitors tab: the cards, the long name on one line, the charts compared.
        clickAt(display, competitorsTab);
        ASSERT_TRUE(
            shows(display, shot, [&](const QImage &now) { return now.copy(pageBody) != charts.copy(pageBody); }));
        QImage rivals;
        ASSERT_TRUE(settles(display, shot, rivals));
        keep(QStringLiteral("competitors"));
        ASSERT_TRUE(program.isRunning());
        // The two cards' names: at most two lines each of text-coloured ink, however long.
        const QRect cardNames(300, 140, 450, 140);
        EXPECT_GT(inkCount(rivals, cardNames, text), 50);
        EXPECT_LE(inkRows(rivals, cardNames, text), 48) << "a name runs past two lines";
        scrollDown(display, pageBody.center(), 10);
        ASSERT_TRUE(shows(display, shot, [&](const QImage &now) { return inkCount(now, pageBody, mid) > 40; }))
            << "no competitor in front in the charts compared";
        ASSERT_TRUE(settles(display, shot, rivals));
        keep(QStringLiteral("compared"));
        EXPECT_TRUE(program.isRunning());
    }
}
