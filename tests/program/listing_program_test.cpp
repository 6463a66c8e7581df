// The real Quorvel program on a private X display (xcb, no window manager) over a fresh
// home routed to the fake store on loopback, with one App Store app that has never been
// read. Its Listing tab reads the listing quietly; xdotool types a 31st name character
// and the counter turns and a violation sign appears at once; "photo, editor" in the
// keyword field brings the spaces tip; Save stores the row (the sqlite3 program reads it);
// the description's copy button puts the text where `xclip -o` reads it. Typing while a
// delayed quiet read runs keeps every character; a keyword field saved from the console
// tool while the name is typed stays through Save. In dark and light the counter, the tip
// signs and the "Keywords held" value are probed in the theme's colours.
// ImageMagick's import takes the screens (into QUORVEL_SHOT_DIR when set); the screen is
// waited on shot by shot, never by time.
#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/db/local_database.h"
#include "app/ui/core/theme.h"
#include "tests/app/core/db/db_test_support.h"
#include "tests/app/ui/adding/store_home.h"
#include "tests/program/screen_driver.h"
#include "tests/program/x_display.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QImage>
#include <QJsonObject>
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

// Whether some pixel of the area is near the colour: the ink of a text drawn in it.
bool hasInk(const QImage &shot, QRect area, QRgb colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (near(shot.pixel(x, y), colour))
                return true;
    return false;
}

// Where the text of the line ends: the last column with a pixel unlike the line's far end.
int textEnd(const QImage &shot, QRect line)
{
    const QRgb ground = shot.pixel(line.right(), line.center().y());
    for (int x = line.right(); x >= line.left(); --x)
        for (int y = line.top(); y <= line.bottom(); ++y)
            if (!near(shot.pixel(x, y), ground, 40))
                return x;
    return line.left() - 1;
}

// The tracked app "Budget Buddy" (the fake store's 1006) in the App Store us, never read
// from the store, with two tracked phrases; and "Coin Count" (1007) likewise; the theme
// written into the home's settings.
void seedHome(const QString &home, EThemeMode mode)
{
    const QByteArray previous = qgetenv("QUORVEL_HOME");
    qputenv("QUORVEL_HOME", home.toUtf8());
    {
        LocalDatabase db(LocalDatabase::defaultFilePath());
        AppsRepository apps(db);
        KeywordsStore keywords(db);
        const QList<std::pair<QString, QString>> made = {{"1006", "Budget Buddy"}, {"1007", "Coin Count"}};
        for (int i = 0; i < made.size(); ++i) {
            TrackedApp app;
            app.id = QStringLiteral("a%1").arg(i + 1);
            app.storeId = made[i].first;
            app.name = made[i].second;
            app.developer = QStringLiteral("Money Mind");
            app.markets = {QStringLiteral("us")};
            app.since = QDateTime::fromSecsSinceEpoch(100 + i);
            app.order = i;
            await(apps.addApp(app));
        }
        std::vector<TrackedKeyword> rows;
        const QStringList phrases = {QStringLiteral("budget planner"), QStringLiteral("money")};
        for (int i = 0; i < phrases.size(); ++i) {
            TrackedKeyword keyword;
            keyword.uid = QStringLiteral("k%1").arg(i + 1);
            keyword.appId = QStringLiteral("a1");
            keyword.marketCode = QStringLiteral("us");
            keyword.phrase = phrases[i];
            keyword.since = QDateTime::fromSecsSinceEpoch(200 + i);
            rows.push_back(keyword);
        }
        await(keywords.addKeywordRows(std::move(rows)));
    }
    qputenv("QUORVEL_HOME", previous);
    const std::string settingsPath = QDir(home).filePath(QStringLiteral("settings.json")).toStdString();
    nlohmann::json settings = nlohmann::json::parse(std::ifstream(settingsPath));
    settings["themeMode"] = mode == EThemeMode::dark ? "dark" : "light";
    std::ofstream(settingsPath) << settings.dump(2);
}

// The lines of text of the colour in the area: runs of rows holding its ink, a gap of
// fewer than five rows (inside a line's letters) not ending one.
int inkLines(const QImage &shot, QRect area, QRgb colour)
{
    int lines = 0;
    int blankRows = 5;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool ink = false;
        for (int x = area.left(); x <= area.right() && !ink; ++x)
            ink = near(shot.pixel(x, y), colour, 12);
        if (ink && blankRows >= 5)
            ++lines;
        blankRows = ink ? 0 : blankRows + 1;
    }
    return lines;
}

QString clipboardText(const XDisplay &display)
{
    return runOnDisplay(display, QStringLiteral("xclip"),
                        {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
}

// Places on the 1280 x 800 window (no frame), the App Store page at its narrow width.
const QPoint listingTab(743, 26);
const QPoint nameField(560, 165);
const QRect nameCounter(790, 136, 70, 16);
// Inside the name field's border: the line its text stands on.
const QRect nameText(292, 158, 555, 15);
const QPoint keywordField(560, 318);
const QRect keywordText(300, 308, 500, 20);
const QRect tips(289, 375, 570, 110);
const QPoint readButton(1097, 101);
const QRect readRing(960, 88, 56, 26);
const QPoint saveButton(1224, 101);
const QRect heldValue(888, 166, 40, 32);
const QPoint copyButton(780, 454);

// The name editor, not focused, with its text: the field's fill along the empty part of its
// line, unlike the page beside the field, the name in the text's colour and the counter.
bool showsNameEditor(const QImage &shot, const Palette &palette)
{
    const QRgb fill = shot.pixel(700, 166);
    return fill == shot.pixel(850, 166) && fill != shot.pixel(867, 166) &&
        hasInk(shot, nameText, palette.rgba(PaletteRole::text) | 0xFF000000u) &&
        hasInk(shot, nameCounter, palette.rgba(PaletteRole::muted) | 0xFF000000u);
}

} // namespace

TEST(ListingProgram, TypingCountsAndChecksAtOnceSaveStoresAndAReadShowsTheRing)
{
    for (const EThemeMode mode : {EThemeMode::dark, EThemeMode::light}) {
        const bool dark = mode == EThemeMode::dark;
        const QString theme = QLatin1String(dark ? "dark" : "light");
        SCOPED_TRACE(theme.toStdString());
        XDisplay display(1280, 800);
        ASSERT_TRUE(display.isRunning());
        // The store module waits long for an answer: the store holds one while the ring shows.
        StoreHome home(120, false);
        ASSERT_TRUE(home.isReady());
        seedHome(home.path(), mode);
        QTemporaryDir units;
        const QString shots = shotDirectory(home.path());
        const QString shot = QDir(shots).filePath(QStringLiteral("listing_program.png"));
        const auto keep = [&](const QString &name) {
            keepShot(shot, QDir(shots).filePath(QStringLiteral("listing_%1_%2.png").arg(theme, name)));
        };
        const Palette palette = buildAppTheme(dark, false).palette;
        const QRgb low = palette.rgba(PaletteRole::scoreLow) | 0xFF000000u;
        const QRgb mid = palette.rgba(PaletteRole::scoreMid) | 0xFF000000u;
        const QRgb high = palette.rgba(PaletteRole::scoreHigh) | 0xFF000000u;
        const QRgb muted = palette.rgba(PaletteRole::muted) | 0xFF000000u;
        const QString database = QDir(home.path()).filePath(QStringLiteral("quorvel_app_db.sqlite"));
        const auto listingOf = [&](const char *appId, const char *columns) {
            return sqliteShell(database,
                               QStringLiteral("SELECT %1 FROM d_b_listing_items WHERE app_id = '%2'")
                                   .arg(QLatin1String(columns), QLatin1String(appId)));
        };
        markOnboardingDone(home.path());
        ProgramProcess program(display, QStringLiteral(QUORVEL_PROGRAM), home.path(), units.path());
        ASSERT_FALSE(placeWindow(display).isEmpty());
        QImage page;
        ASSERT_TRUE(opensFirstApp(display, shot)) << "no page for the app";
        ASSERT_TRUE(settles(display, shot, page));
        clickAt(display, listingTab);
        // The quiet read of a listing never read stores the store's texts; the page shows them.
        ASSERT_TRUE(spinUntil([&] { return listingOf("a1", "name") == QStringLiteral("Budget Buddy"); }));
        ASSERT_TRUE(shows(display, shot, [&](const QImage &now) { return hasInk(now, nameCounter, muted); }));
        ASSERT_TRUE(settles(display, shot, page));
        keep(QStringLiteral("read"));
        EXPECT_FALSE(hasInk(page, nameCounter, low)) << "12 of 30 is not marked";
        EXPECT_FALSE(hasInk(page, tips, low)) << "no violation yet";
        EXPECT_GE(inkLines(page, tips, mid), 1);
        EXPECT_FALSE(hasInk(page, heldValue, high)) << "one of two tracked phrases held";

        // 12 characters and 18 more: at the limit, nothing turns.
        clickAt(display, nameField);
        pressKey(display, QStringLiteral("End"));
        typeText(display, QStringLiteral(" Money Planner Pro"));
        ASSERT_TRUE(settles(display, shot, page));
        EXPECT_FALSE(hasInk(page, nameCounter, low)) << "30 of 30 is not marked";
        EXPECT_FALSE(hasInk(page, tips, low));
        // The 31st: the counter turns and the violation's sign stands in the tips.
        typeText(display, QStringLiteral("!"));
        ASSERT_TRUE(shows(display, shot, [&](const QImage &now) {
            return hasInk(now, nameCounter, low) && hasInk(now, tips, low);
        })) << "the counter and the tip did not follow the keystroke";
        keep(QStringLiteral("over"));

        // "photo,editor", then a space after its comma: one warning more, at once.
        clickAt(display, keywordField);
        pressKey(display, QStringLiteral("ctrl+a"));
        typeText(display, QStringLiteral("photo,editor"));
        ASSERT_TRUE(settles(display, shot, page));
        const int warnings = inkLines(page, tips, mid);
        pressKey(display, QStringLiteral("Home"));
        for (int i = 0; i < 6; ++i)
            pressKey(display, QStringLiteral("Right"));
        typeText(display, QStringLiteral(" "));
        ASSERT_TRUE(shows(display, shot, [&](const QImage &now) { return inkLines(now, tips, mid) == warnings + 1; }))
            << "no spaces tip for \"photo, editor\": " << warnings << " warning lines before, "
            << inkLines(screenshot(display, shot), tips, mid) << " after";
        keep(QStringLiteral("spaces"));
        EXPECT_TRUE(hasInk(page, tips, low)) << "the name is still too long";

        // Every tracked phrase held: the value in the high-score colour.
        pressKey(display, QStringLiteral("ctrl+a"));
        typeText(display, QStringLiteral("money,planner"));
        ASSERT_TRUE(shows(display, shot, [&](const QImage &now) { return hasInk(now, heldValue, high); }));
        keep(QStringLiteral("held"));

        clickAt(display, saveButton);
        ASSERT_TRUE(spinUntil([&] {
            return listingOf("a1", "name || '|' || keywords") ==
                QStringLiteral("Budget Buddy Money Planner Pro!|money,planner");
        })) << listingOf("a1", "name || '|' || keywords").toStdString();
        EXPECT_EQ(listingOf("a1", "description"), QStringLiteral("Plan every coin."));
        EXPECT_EQ(sqliteShell(database, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));

        // "Read from the store": the ring while the store holds its answer, then its texts.
        home.store().plan(QJsonObject{{"hold", true}, {"count", 1}});
        ASSERT_TRUE(settles(display, shot, page));
        clickAt(display, readButton);
        ASSERT_TRUE(shows(display, shot, [&](const QImage &now) { return now.copy(readRing) != page.copy(readRing); }))
            << "no ring while reading";
        keep(QStringLiteral("reading"));
        home.store().release();
        ASSERT_TRUE(spinUntil([&] { return listingOf("a1", "name") == QStringLiteral("Budget Buddy"); }));
        ASSERT_TRUE(shows(display, shot, [&](const QImage &now) { return !hasInk(now, nameCounter, low); }));
        ASSERT_TRUE(settles(display, shot, page));
        keep(QStringLiteral("reread"));

        // The App Store description's copy button, read back from the clipboard.
        clickAt(display, copyButton);
        ASSERT_TRUE(spinUntil([&] { return clipboardText(display) == QStringLiteral("Plan every coin."); }))
            << clipboardText(display).toStdString();
    }
}

// The store answers slowly: the user types into the name before the quiet read of a
// listing never read has ended; its ending keeps every typed character.
TEST(ListingProgram, TypingWhileTheQuietReadIsDelayedKeepsEveryCharacter)
{
    XDisplay display(1280, 800);
    ASSERT_TRUE(display.isRunning());
    // The store module waits long for an answer: the store holds this one while the user types.
    StoreHome home(120, false);
    ASSERT_TRUE(home.isReady());
    seedHome(home.path(), EThemeMode::light);
    QTemporaryDir units;
    const QString shots = shotDirectory(home.path());
    const QString shot = QDir(shots).filePath(QStringLiteral("listing_program_mend.png"));
    const QString database = QDir(home.path()).filePath(QStringLiteral("quorvel_app_db.sqlite"));
    const auto nameOf = [&](const char *appId) {
        return sqliteShell(
            database,
            QStringLiteral("SELECT name FROM d_b_listing_items WHERE app_id = '%1'").arg(QLatin1String(appId)));
    };
    markOnboardingDone(home.path());
    ProgramProcess program(display, QStringLiteral(QUORVEL_PROGRAM), home.path(), units.path());
    ASSERT_FALSE(placeWindow(display).isEmpty());
    ASSERT_TRUE(opensFirstApp(display, shot)) << "no page for the app";
    // The listing tab reads the listing never read; the store holds that answer until the
    // typing is on screen.
    home.store().plan(QJsonObject{{"hold", true}, {"count", 4}});
    clickAt(display, listingTab);
    const Palette palette = buildAppTheme(false, false).palette;
    ASSERT_TRUE(shows(display, shot, [&](const QImage &now) { return showsNameEditor(now, palette); }))
        << "no name editor";
    EXPECT_EQ(nameOf("a1"), QString()) << "the read is still under way";
    clickAt(display, nameField);
    pressKey(display, QStringLiteral("End"));
    // The ring turns while the store holds the read, so the page never settles: the
    // name's line alone is compared.
    const QImage typed = screenshot(display, shot);
    ASSERT_FALSE(typed.isNull());
    const int endBefore = textEnd(typed, nameText);
    typeText(display, QStringLiteral(" Zq"));
    // The name grows by the three characters: the program has them before the read ends.
    ASSERT_TRUE(shows(display, shot, [&](const QImage &now) { return textEnd(now, nameText) >= endBefore + 12; }))
        << "the typing never reached the name";
    ASSERT_EQ(nameOf("a1"), QString()) << "the read ended while the store held it";
    home.store().release();
    // The read's listing is stored; the page keeps what was typed over it.
    ASSERT_TRUE(spinUntil([&] { return nameOf("a1") == QStringLiteral("Budget Buddy"); }))
        << "the store was asked: " << home.requestLines().join(QStringLiteral("; ")).toStdString();
    QImage page;
    ASSERT_TRUE(settles(display, shot, page));
    clickAt(display, saveButton);
    ASSERT_TRUE(spinUntil([&] { return nameOf("a1") == QStringLiteral("Budget Buddy Zq"); }))
        << nameOf("a1").toStdString();
}

// The user types into the name while the keyword field is saved from the console tool:
// the editor of the keyword field, untouched, takes the saved field, and Save writes the
// typed name over the listing without putting the old keyword field back.
TEST(ListingProgram, AKeywordFieldSavedFromTheConsoleWhileTheNameIsTypedStays)
{
    XDisplay display(1280, 800);
    ASSERT_TRUE(display.isRunning());
    StoreHome home(120, false);
    ASSERT_TRUE(home.isReady());
    seedHome(home.path(), EThemeMode::light);
    QTemporaryDir units;
    const QString shots = shotDirectory(home.path());
    const QString shot = QDir(shots).filePath(QStringLiteral("listing_program_outside.png"));
    const auto keep = [&](const QString &name) {
        keepShot(shot, QDir(shots).filePath(QStringLiteral("listing_outside_%1.png").arg(name)));
    };
    const QString database = QDir(home.path()).filePath(QStringLiteral("quorvel_app_db.sqlite"));
    const auto listingOf = [&] {
        return sqliteShell(database,
                           QStringLiteral("SELECT name || '|' || keywords FROM d_b_listing_items WHERE app_id = 'a1'"));
    };
    markOnboardingDone(home.path());
    ProgramProcess program(display, QStringLiteral(QUORVEL_PROGRAM), home.path(), units.path());
    ASSERT_FALSE(placeWindow(display).isEmpty());
    ASSERT_TRUE(opensFirstApp(display, shot)) << "no page for the app";
    clickAt(display, listingTab);
    ASSERT_TRUE(spinUntil([&] { return listingOf().startsWith(QStringLiteral("Budget Buddy|")); }));
    const QString keywordsBefore = listingOf().section(QLatin1Char('|'), 1);
    const QRgb muted = buildAppTheme(false, false).palette.rgba(PaletteRole::muted) | 0xFF000000u;
    ASSERT_TRUE(shows(display, shot, [&](const QImage &now) { return hasInk(now, nameCounter, muted); }));
    QImage page;
    ASSERT_TRUE(settles(display, shot, page));

    clickAt(display, nameField);
    pressKey(display, QStringLiteral("End"));
    typeText(display, QStringLiteral(" Pro"));
    ASSERT_TRUE(shows(display, shot, changedAt(page, nameCounter))) << "the typing never reached the name";
    ASSERT_TRUE(settles(display, shot, page));

    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORVEL_HOME"), home.path());
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral(QUORVEL_TOOL),
               {QStringLiteral("save-listing"), QStringLiteral("1006"), QStringLiteral("us"),
                QStringLiteral("--keywords"), QStringLiteral("coins,savings")});
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    ASSERT_EQ(listingOf(), QStringLiteral("Budget Buddy|coins,savings"));
    ASSERT_NE(keywordsBefore, QStringLiteral("coins,savings"));
    // The page follows the save: the untouched keyword editor shows the saved field.
    EXPECT_TRUE(shows(display, shot, changedAt(page, keywordText), std::chrono::seconds(20)))
        << "the keyword editor did not follow the save";
    ASSERT_TRUE(settles(display, shot, page));
    keep(QStringLiteral("outside"));

    clickAt(display, saveButton);
    ASSERT_TRUE(spinUntil([&] { return listingOf() == QStringLiteral("Budget Buddy Pro|coins,savings"); }))
        << listingOf().toStdString();
    EXPECT_EQ(sqliteShell(database, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}
