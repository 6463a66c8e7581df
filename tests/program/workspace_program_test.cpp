// The real Quorvel program on a private X display (xcb, no window manager) over a fresh
// home seeded with two apps: one with a keyword, one with none. A click opens the app in
// the sidebar on its overview, its keywords tab shows the keywords page; xdotool presses Add, types "recipe book, grocery
// list" and Enter, and the sqlite3 program reads exactly those two new rows; the same
// again writes nothing, as a phrase added after it shows. The empty app shows its add
// line over "No keywords yet", centred; a phrase typed there turns the page full with the
// popover open and focused. A phrase hidden from its detail panel leaves the list; the
// view bar's Map shows that view's body and List brings the rows back. In both themes the
// page's ground, its 42-pixel lines, the chosen line's fill, the panel's edges, the
// disabled tabs' tooltips and the centred empty state are probed in the theme's own
// colours.
// ImageMagick's import takes the screens (into QUORVEL_SHOT_DIR when set); the screen is
// waited on shot by shot, never by time.
#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/db/local_database.h"
#include "app/core/settings/app_settings.h"
#include "app/core/settings/settings_json.h"
#include "app/ui/core/theme.h"
#include "tests/app/core/db/db_test_support.h"
#include "tests/program/program_settings.h"
#include "tests/program/screen_driver.h"
#include "tests/program/x_display.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The columns of a strip that differ from its first pixel: the ink of a line of text.
std::pair<int, int> inkSpan(const QImage &shot, QRect strip)
{
    const QRgb ground = shot.pixel(strip.topLeft());
    int first = -1;
    int last = -1;
    for (int x = strip.left(); x <= strip.right(); ++x)
        for (int y = strip.top(); y <= strip.bottom(); ++y)
            if (shot.pixel(x, y) != ground) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
    return {first, last};
}

// Two apps written by the app's own repositories: "Recipe Box" with one keyword in us,
// "Empty Jar" in us and gb with none (it opens on all its countries).
void seedHome(const QString &home)
{
    const QByteArray previous = qgetenv("QUORVEL_HOME");
    qputenv("QUORVEL_HOME", home.toUtf8());
    {
        LocalDatabase db(LocalDatabase::defaultFilePath());
        AppsRepository apps(db);
        KeywordsStore keywords(db);
        const QList<std::pair<QString, QString>> made = {{"a1", "Recipe Box"}, {"a2", "Empty Jar"}};
        for (int i = 0; i < made.size(); ++i) {
            TrackedApp app;
            app.id = made[i].first;
            app.storeId = QStringLiteral("com.example.app%1").arg(i + 1);
            app.name = made[i].second;
            app.developer = QStringLiteral("Studio");
            app.markets =
                i == 0 ? QStringList{QStringLiteral("us")} : QStringList{QStringLiteral("us"), QStringLiteral("gb")};
            app.since = QDateTime::fromSecsSinceEpoch(100 + i);
            app.order = i;
            await(apps.addApp(app));
        }
        TrackedKeyword keyword;
        keyword.uid = QStringLiteral("k1");
        keyword.appId = QStringLiteral("a1");
        keyword.marketCode = QStringLiteral("us");
        keyword.phrase = QStringLiteral("meal planner");
        keyword.since = QDateTime::fromSecsSinceEpoch(200);
        await(keywords.addKeywordRows({keyword}));
    }
    qputenv("QUORVEL_HOME", previous);
    AppSettings values = defaultSettings();
    routeEveryStore(values);
    ASSERT_TRUE(writeHomeSettings(home, values));
}

// Places on the 1280 × 800 window (no frame): the sidebar's two rows, the workspace, the
// toolbar's Add button of the full page, the drop-down under it, and the empty state's title.
const QPoint recipeRow(120, 140);
const QPoint emptyRow(120, 205);
// An app with keywords opens on its overview; its keywords are one tab away.
const QPoint keywordsTab(550, 26);
const QRect workspaceArea(265, 0, 1015, 800);
const QPoint addButton(1234, 90);
const QRect dropArea(642, 110, 620, 60);
// The empty app has two markets: its market chips push the page down by 38.
const QPoint firstLine(420, 237);
// The third line's phrase: ink there means both added phrases reached the list; the
// fourth's, that a third did too.
const QRect thirdLineText(370, 237 - 20 + 2 * 42 - 8, 300, 16);
const QRect fourthLineText = thirdLineText.translated(0, 42);
const QRect panelArea(1280 - 16 - 404, 300, 404, 200);
const QRect titleStrip(265, 457, 1015, 16);
const QPoint emptyAddField(600, 128);
const QRect emptyDropArea(642, 150, 620, 50);

TEST(WorkspaceProgram, AddOnAnAppStoresTheTwoTypedPhrasesOnceAndAnEmptyAppSaysSo)
{
    XDisplay display(1280, 800);
    ASSERT_TRUE(display.isRunning());
    QTemporaryDir home;
    QTemporaryDir units;
    seedHome(home.path());
    const QString shots = shotDirectory(home.path());
    markOnboardingDone(home.path());
    ProgramProcess program(display, QStringLiteral(QUORVEL_PROGRAM), home.path(), units.path());
    ASSERT_FALSE(placeWindow(display).isEmpty());
    const QString database = QDir(home.path()).filePath(QStringLiteral("quorvel_app_db.sqlite"));
    ASSERT_TRUE(QFile::exists(database));
    const QString shot = QDir(shots).filePath(QStringLiteral("workspace_program.png"));
    QImage shell;
    ASSERT_TRUE(settles(display, shot, shell)) << "the shell never settled";

    QImage page;
    ASSERT_TRUE(opensFirstApp(display, shot)) << "no page for the app";
    ASSERT_TRUE(settles(display, shot, page));
    QFile::copy(shot, QDir(shots).filePath(QStringLiteral("workspace_program_overview.png")));
    clickAt(display, keywordsTab);
    ASSERT_TRUE(shows(display, shot, changedAt(page, workspaceArea))) << "no keywords tab";
    ASSERT_TRUE(settles(display, shot, page));
    QFile::copy(shot, QDir(shots).filePath(QStringLiteral("workspace_program_full.png")));

    // Add opens the popover with its field focused: typing goes straight into it.
    clickAt(display, addButton);
    QImage popover;
    ASSERT_TRUE(shows(display, shot, changedAt(page, dropArea))) << "no add popover";
    ASSERT_TRUE(settles(display, shot, popover));
    QFile::copy(shot, QDir(shots).filePath(QStringLiteral("workspace_program_popover.png")));
    const QString rows = QStringLiteral("SELECT market_code, phrase, origin, proof, muted FROM d_b_keyword_items "
                                        "WHERE app_id = 'a1' AND phrase <> 'meal planner' ORDER BY phrase");
    const auto typeAndEnter = [&] {
        xdotool(display,
                {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                 QStringLiteral("recipe book, grocery list")});
        xdotool(display, {QStringLiteral("key"), QStringLiteral("Return")});
    };
    typeAndEnter();
    ASSERT_TRUE(spinUntil([&] { return !sqliteShell(database, rows).isEmpty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(sqliteShell(database, rows), "us|grocery list|typed|unchecked|0\nus|recipe book|typed|unchecked|0");
    QImage added;
    ASSERT_TRUE(settles(display, shot, added));
    QFile::copy(shot, QDir(shots).filePath(QStringLiteral("workspace_program_added.png")));

    // Again: nothing new is written (the field was cleared and keeps the focus). A new
    // phrase after it goes in behind the same phrases again: once it is there, anything
    // they wrote would be too.
    typeAndEnter();
    xdotool(display,
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("salad bowl")});
    xdotool(display, {QStringLiteral("key"), QStringLiteral("Return")});
    const QString sentinel =
        QStringLiteral("SELECT count(*) FROM d_b_keyword_items WHERE app_id = 'a1' AND phrase = 'salad bowl'");
    ASSERT_TRUE(spinUntil([&] { return sqliteShell(database, sentinel) == "1"; }, std::chrono::seconds(20)));
    EXPECT_EQ(sqliteShell(database,
                          QStringLiteral("SELECT group_concat(phrase, ',') FROM (SELECT phrase FROM "
                                         "d_b_keyword_items ORDER BY phrase)")),
              QStringLiteral("grocery list,meal planner,recipe book,salad bowl"));
    EXPECT_EQ(sqliteShell(database, QStringLiteral("PRAGMA integrity_check")), "ok");
    xdotool(display, {QStringLiteral("key"), QStringLiteral("Escape")});

    // A row clicked: its detail panel beside the rows (the page is 1016 wide), 404 wide.
    ASSERT_TRUE(shows(display, shot, changedAt(page, fourthLineText))) << "the added phrases never reached the list";
    QImage closed;
    ASSERT_TRUE(settles(display, shot, closed));
    EXPECT_EQ(closed.copy(dropArea), page.copy(dropArea)) << "Escape left the popover open under the notice";
    clickAt(display, firstLine);
    QImage detail;
    ASSERT_TRUE(shows(display, shot, changedAt(closed, panelArea))) << "no detail panel";
    ASSERT_TRUE(settles(display, shot, detail));
    QFile::copy(shot, QDir(shots).filePath(QStringLiteral("workspace_program_detail.png")));

    // The empty app: the add line on top, "No keywords yet" centred in the page under it.
    clickAt(display, emptyRow);
    QImage empty;
    ASSERT_TRUE(shows(display, shot, changedAt(detail, workspaceArea)));
    ASSERT_TRUE(settles(display, shot, empty));
    QFile::copy(shot, QDir(shots).filePath(QStringLiteral("workspace_program_empty.png")));
    const auto [first, last] = inkSpan(empty, titleStrip);
    ASSERT_GE(first, 0) << "no title drawn";
    EXPECT_NEAR((first + last) / 2.0, (workspaceArea.left() + 1280) / 2.0, 2);

    // A phrase typed into the empty page's line turns the page full with the popover open
    // and its field focused: what is typed next goes in there.
    clickAt(display, emptyAddField);
    const QString emptyRows =
        QStringLiteral("SELECT group_concat(market_code || ':' || phrase, ',') FROM (SELECT * FROM d_b_keyword_items "
                       "WHERE app_id = 'a2' ORDER BY phrase, market_code)");
    xdotool(display,
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("jam jar")});
    xdotool(display, {QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(spinUntil([&] { return !sqliteShell(database, emptyRows).isEmpty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(sqliteShell(database, emptyRows), "us:jam jar");
    QImage full;
    ASSERT_TRUE(shows(display, shot, changedAt(empty, emptyDropArea))) << "the popover did not open";
    ASSERT_TRUE(settles(display, shot, full));
    QFile::copy(shot, QDir(shots).filePath(QStringLiteral("workspace_program_empty_added.png")));
    xdotool(display,
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("pantry")});
    xdotool(display, {QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(
        spinUntil([&] { return sqliteShell(database, emptyRows) == "us:jam jar,us:pantry"; }, std::chrono::seconds(20)))
        << sqliteShell(database, emptyRows).toStdString();
}

// The Recipe Box again: two phrases added, one hidden from its detail panel (sqlite3 reads
// the mark), then the view bar: Map shows its own body in place of the rows, List brings
// the same rows back.
TEST(WorkspaceProgram, AHiddenPhraseLeavesTheListAndTheViewBarSwitchesTheBody)
{
    XDisplay display(1280, 800);
    ASSERT_TRUE(display.isRunning());
    QTemporaryDir home;
    QTemporaryDir units;
    seedHome(home.path());
    const QString shots = shotDirectory(home.path());
    markOnboardingDone(home.path());
    ProgramProcess program(display, QStringLiteral(QUORVEL_PROGRAM), home.path(), units.path());
    ASSERT_FALSE(placeWindow(display).isEmpty());
    const QString database = QDir(home.path()).filePath(QStringLiteral("quorvel_app_db.sqlite"));
    const QString shot = QDir(shots).filePath(QStringLiteral("views_program.png"));
    QImage shell;
    ASSERT_TRUE(settles(display, shot, shell));
    QImage page;
    ASSERT_TRUE(opensFirstApp(display, shot)) << "no page for the app";
    ASSERT_TRUE(settles(display, shot, page));
    clickAt(display, keywordsTab);
    ASSERT_TRUE(shows(display, shot, changedAt(page, workspaceArea)));
    ASSERT_TRUE(settles(display, shot, page));

    clickAt(display, addButton);
    ASSERT_TRUE(shows(display, shot, changedAt(page, dropArea)));
    xdotool(display,
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
             QStringLiteral("recipe book, grocery list")});
    xdotool(display, {QStringLiteral("key"), QStringLiteral("Return")});
    const QString count = QStringLiteral("SELECT count(*) FROM d_b_keyword_items WHERE app_id = 'a1' AND muted = 0");
    ASSERT_TRUE(spinUntil([&] { return sqliteShell(database, count) == "3"; }, std::chrono::seconds(20)));
    xdotool(display, {QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(shows(display, shot, changedAt(page, thirdLineText))) << "the added phrases never reached the list";
    QImage three;
    ASSERT_TRUE(settles(display, shot, three));

    // The first line (grocery list, by phrase among equals), its panel, its hide button,
    // and the dialog's Hide.
    clickAt(display, firstLine);
    QImage detail;
    ASSERT_TRUE(shows(display, shot, changedAt(three, panelArea)));
    ASSERT_TRUE(settles(display, shot, detail));
    const QPoint hideInPanel(1153, 105);
    clickAt(display, hideInPanel);
    QImage asking;
    ASSERT_TRUE(shows(display, shot, changedAt(detail, QRect(420, 290, 440, 220)))) << "no hide dialog";
    ASSERT_TRUE(settles(display, shot, asking));
    QFile::copy(shot, QDir(shots).filePath(QStringLiteral("views_program_hide.png")));
    const QPoint hideButton(808, 473);
    clickAt(display, hideButton);
    const QString hidden = QStringLiteral("SELECT group_concat(phrase, ',') FROM d_b_keyword_items WHERE muted = 1");
    ASSERT_TRUE(spinUntil([&] { return sqliteShell(database, hidden) == "grocery list"; }, std::chrono::seconds(20)))
        << sqliteShell(database, hidden).toStdString();
    QImage list;
    ASSERT_TRUE(settles(display, shot, list));
    QFile::copy(shot, QDir(shots).filePath(QStringLiteral("views_program_list.png")));

    // The view bar, icons only beside the ways to add at 1280: Map (the fourth), then List.
    const QRect rowsArea(281, 225, 983, 100);
    const QPoint mapView(448, 90);
    const QPoint listView(303, 90); // the chosen view alone shows its label
    clickAt(display, mapView);
    QImage map;
    ASSERT_TRUE(shows(display, shot, changedAt(list, rowsArea))) << "the map view showed the rows still";
    ASSERT_TRUE(settles(display, shot, map));
    QFile::copy(shot, QDir(shots).filePath(QStringLiteral("views_program_map.png")));
    clickAt(display, listView);
    QImage back;
    ASSERT_TRUE(shows(display, shot, [&](const QImage &now) { return now.copy(rowsArea) == list.copy(rowsArea); }))
        << "the list did not come back as it was";
    EXPECT_EQ(sqliteShell(database, QStringLiteral("PRAGMA integrity_check")), "ok");
}

// A home for the look of the page: "Pantry Plan" in us and gb with five phrases, one of
// them in both (a group in the all-markets view), and "Empty Jar" in us and gb with none;
// the theme written into its settings.
void seedLookHome(const QString &home, EThemeMode mode)
{
    const QByteArray previous = qgetenv("QUORVEL_HOME");
    qputenv("QUORVEL_HOME", home.toUtf8());
    {
        LocalDatabase db(LocalDatabase::defaultFilePath());
        AppsRepository apps(db);
        KeywordsStore keywords(db);
        const QList<std::pair<QString, QString>> made = {{"a1", "Pantry Plan"}, {"a2", "Empty Jar"}};
        for (int i = 0; i < made.size(); ++i) {
            TrackedApp app;
            app.id = made[i].first;
            app.storeId = QStringLiteral("com.example.look%1").arg(i + 1);
            app.name = made[i].second;
            app.developer = QStringLiteral("Studio");
            app.markets = {QStringLiteral("us"), QStringLiteral("gb")};
            app.since = QDateTime::fromSecsSinceEpoch(100 + i);
            app.order = i;
            await(apps.addApp(app));
        }
        const QList<std::pair<QString, QString>> phrases = {{"us", "meal planner"}, {"gb", "meal planner"},
                                                            {"us", "recipe book"},  {"us", "grocery list"},
                                                            {"gb", "pantry list"},  {"us", "weekly menu"}};
        std::vector<TrackedKeyword> rows;
        for (int i = 0; i < phrases.size(); ++i) {
            TrackedKeyword keyword;
            keyword.uid = QStringLiteral("k%1").arg(i + 1);
            keyword.appId = QStringLiteral("a1");
            keyword.marketCode = phrases[i].first;
            keyword.phrase = phrases[i].second;
            keyword.since = QDateTime::fromSecsSinceEpoch(200 + i);
            rows.push_back(keyword);
        }
        await(keywords.addKeywordRows(std::move(rows)));
    }
    qputenv("QUORVEL_HOME", previous);
    AppSettings values = defaultSettings();
    routeEveryStore(values);
    values.themeMode = mode;
    ASSERT_TRUE(writeHomeSettings(home, values));
}

QRgb over(QRgb top, QRgb bottom)
{
    const double a = qAlpha(top) / 255.0;
    const auto mix = [a](int t, int b) { return int(std::lround(t * a + b * (1 - a))); };
    return qRgb(mix(qRed(top), qRed(bottom)), mix(qGreen(top), qGreen(bottom)), mix(qBlue(top), qBlue(bottom)));
}

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
        std::abs(qBlue(a) - qBlue(b)) <= 2;
}

std::string colourText(QRgb colour)
{
    return QStringLiteral("#%1").arg(colour & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper().toStdString();
}

// Dark and light, each over its own home: the full page with a row chosen and its panel
// beside the rows, the later tabs hovered and clicked, then the empty app; probed in the
// colours of the theme's palette.
TEST(WorkspaceProgram, TheFullAndTheEmptyPageInBothThemes)
{
    for (const EThemeMode mode : {EThemeMode::dark, EThemeMode::light}) {
        const bool dark = mode == EThemeMode::dark;
        const QString theme = QLatin1String(dark ? "dark" : "light");
        SCOPED_TRACE(theme.toStdString());
        XDisplay display(1280, 800);
        ASSERT_TRUE(display.isRunning());
        QTemporaryDir home;
        QTemporaryDir units;
        seedLookHome(home.path(), mode);
        const QString shots = shotDirectory(home.path());
        const auto keep = [&](const QString &name) {
            keepShot(QDir(shots).filePath(QStringLiteral("look.png")),
                     QDir(shots).filePath(QStringLiteral("look_%1_%2.png").arg(theme, name)));
        };
        markOnboardingDone(home.path());
        ProgramProcess program(display, QStringLiteral(QUORVEL_PROGRAM), home.path(), units.path());
        ASSERT_FALSE(placeWindow(display).isEmpty());
        const QString shot = QDir(shots).filePath(QStringLiteral("look.png"));
        const Palette palette = buildAppTheme(dark, false).palette;
        const QRgb ground = palette.rgba(PaletteRole::background) | 0xFF000000u;
        QImage shell;
        ASSERT_TRUE(settles(display, shot, shell));

        QImage page;
        ASSERT_TRUE(opensFirstApp(display, shot)) << "no page for the app";
        ASSERT_TRUE(settles(display, shot, page));
        clickAt(display, keywordsTab);
        ASSERT_TRUE(shows(display, shot, changedAt(page, workspaceArea)));
        ASSERT_TRUE(settles(display, shot, page));
        const QRgb surface = over(palette.rgba(PaletteRole::surface), ground);
        const QRgb rule = over(palette.rgba(PaletteRole::border), surface);
        const QRgb selected = over(palette.rgba(PaletteRole::selectedFill), surface);
        EXPECT_TRUE(near(page.pixel(272, 500), ground)) << colourText(page.pixel(272, 500));
        EXPECT_TRUE(near(page.pixel(500, 600), surface)) << colourText(page.pixel(500, 600));

        // The fifth line ("weekly menu", under the "meal planner" group of us and gb) is
        // chosen; the pointer then rests off the table so no line shows a hover.
        clickAt(display, QPoint(600, 423));
        xdotool(display, {QStringLiteral("mousemove"), QStringLiteral("272"), QStringLiteral("600")});
        QImage detail;
        ASSERT_TRUE(shows(display, shot, changedAt(page, panelArea))) << "no detail panel";
        ASSERT_TRUE(settles(display, shot, detail));
        keep(QStringLiteral("full"));

        // Down the phrase column: the header's rule, then the lines. The pick boxes' top
        // edges (down x = 288) fall every 42 pixels from the first line's top, and the
        // chosen line's fill covers exactly its 42 rows.
        const int tableX = 500;
        int ruleY = -1;
        for (int y = 200; y < 300 && ruleY < 0; ++y)
            if (near(detail.pixel(tableX, y), rule))
                ruleY = y;
        ASSERT_GT(ruleY, 0) << "no rule under the table's header";
        std::vector<int> boxTops;
        for (int y = ruleY + 1; y < ruleY + 1 + 5 * 42; ++y)
            if (detail.pixel(288, y) != detail.pixel(283, y) && detail.pixel(288, y - 1) == detail.pixel(283, y - 1))
                boxTops.push_back(y);
        ASSERT_EQ(boxTops.size(), 5u) << "five lines of pick boxes";
        for (size_t i = 0; i < boxTops.size(); ++i)
            EXPECT_EQ(boxTops[i] - (ruleY + 1), int(i) * 42 + (boxTops[0] - (ruleY + 1))) << "line " << i;
        EXPECT_LT(boxTops[0] - (ruleY + 1), 42);
        const int chosenTop = ruleY + 1 + 4 * 42;
        for (int y = chosenTop - 2; y < chosenTop + 44; ++y) {
            const bool inside = y >= chosenTop && y < chosenTop + 42;
            EXPECT_TRUE(near(detail.pixel(tableX, y), inside ? selected : surface))
                << "y " << y << ": " << colourText(detail.pixel(tableX, y)) << " want "
                << colourText(inside ? selected : surface);
        }
        EXPECT_TRUE(near(detail.pixel(tableX, chosenTop - 42 + 20), surface)) << "the line above is chosen too";

        // The panel beside the rows (the page is over 999 wide), 404 wide and 16 from the
        // right: its edge columns at x = 860 and 1263 in the border colour where the light
        // theme draws one, the panel's surface in the dark; the page ground just outside.
        const QRgb edge = dark ? surface : over(palette.rgba(PaletteRole::border), ground);
        for (const int x : {860, 1263})
            EXPECT_TRUE(near(detail.pixel(x, 600), edge)) << "x " << x << ": " << colourText(detail.pixel(x, 600));
        // Just outside, the ground; in the light theme under the panel's soft shadow, which
        // falls outside the panel and only ever darkens the ground a little.
        const auto shadedGround = [&](QRgb colour) {
            if (!dark) {
                const int fall = qGray(ground) - qGray(colour);
                return fall >= 0 && fall <= 24 && !near(colour, edge);
            }
            return near(colour, ground);
        };
        for (const int x : {859, 1264})
            EXPECT_TRUE(shadedGround(detail.pixel(x, 600)))
                << "x " << x << ": " << colourText(detail.pixel(x, 600)) << " over " << colourText(ground);

        const QImage after = detail;

        // The empty app: its add line on top, "No keywords yet" centred under it, on the
        // theme's ground.
        clickAt(display, emptyRow);
        QImage empty;
        ASSERT_TRUE(shows(display, shot, changedAt(after, workspaceArea)));
        ASSERT_TRUE(settles(display, shot, empty));
        keep(QStringLiteral("empty"));
        // The title's own line (the description's first line lies at y = 457).
        const QRect title(workspaceArea.left(), 426, workspaceArea.width(), 16);
        const auto [first, last] = inkSpan(empty, title);
        ASSERT_GE(first, 0) << "no title drawn";
        EXPECT_NEAR((first + last) / 2.0, (workspaceArea.left() + 1280) / 2.0, 2);
        EXPECT_GT(last - first, 100) << "the title is one line of a few words";
        EXPECT_TRUE(near(empty.pixel(title.topLeft()), ground)) << colourText(empty.pixel(title.topLeft()));
        EXPECT_TRUE(near(empty.pixel(700, 700), ground)) << colourText(empty.pixel(700, 700));
    }
}

} // namespace
