// The real Quorvel program on a private X display over a home routed to the fake store on
// loopback, with the Python numbers module of the fixtures leading the App Store's volume
// and difficulty (a phrase's volume is its length × 100 on a scale to 1000): one App Store
// app ("Budget Buddy", the store's 1006) whose phrase "budget" was searched yesterday.
// Phrases typed into the keyword page's add line and searched by "Scan now", and the
// phrases a new idea's "Find without AI" finds, each get the module's numbers without
// being asked: a quiet numbers task runs, the file holds the numbers (read by sqlite3) and
// the list's volume cells show them in colour where a phrase without numbers shows a grey
// dash. Driven by xdotool at the controls' places; ImageMagick's import takes the screens
// (into QUORVEL_SHOT_DIR when set), waited on shot by shot, never by time.
#include "app/core/settings/settings_json.h"
#include "tests/app/core/db/db_test_support.h"
#include "tests/app/ui/adding/store_home.h"
#include "tests/program/budget_buddy_home.h"
#include "tests/program/screen_driver.h"
#include "tests/program/x_display.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/test_support.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <fstream>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The app with its phrase read yesterday, the numbers module copied into the home and
// leading both numbers of the App Store, the plain light look.
void seedHome(const QString &home)
{
    const QDate yesterday = QDate::currentDate().addDays(-1);
    seedBudgetBuddy(home, {QStringLiteral("budget")},
                    {{QStringLiteral("budget"),
                      yesterday,
                      {QStringLiteral("1009"), QStringLiteral("1006")},
                      QStringLiteral("python-store")}});
    const QString numbers = QDir(home).filePath(QStringLiteral("python-numbers"));
    QDir().mkpath(numbers);
    const QDir fixture(fixtureModule(QStringLiteral("python-numbers")));
    for (const char *name : {"quorvel-module.json", "numbers_module.py"})
        QFile::copy(fixture.filePath(QLatin1String(name)), QDir(numbers).filePath(QLatin1String(name)));
    const std::string settingsPath = QDir(home).filePath(QStringLiteral("settings.json")).toStdString();
    AppSettings settings = settingsFromJson(nlohmann::ordered_json::parse(std::ifstream(settingsPath)));
    settings.modules.push_back({QStringLiteral("python-numbers"), numbers, {}, std::nullopt});
    const NumberLead lead = NumberLead::source(QStringLiteral("python-numbers"));
    settings.leads.byStore[EStore::appStore] = NumberLeadPair{lead, lead};
    settings.themeMode = EThemeMode::light;
    settings.look = ELook::plain;
    settings.autoScan = false; // no daily scan of its own amid the ones the test asks for
    std::ofstream(settingsPath) << settingsToJson(settings).dump(2);
}

void moveMouse(const XDisplay &display, QPoint at)
{
    xdotool(display, {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}

void typeSlowly(const XDisplay &display, const QString &text)
{
    xdotool(display, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

// Any pixel of the area in colour: a number's ring and figure are drawn in the tone of
// its value, the dash of a missing number and the ring around it in grey.
bool colouredAt(const QImage &shot, QRect area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor colour = shot.pixelColor(x, y);
            if (colour.hsvSaturation() > 100 && colour.value() > 60)
                return true;
        }
    return false;
}

// The program over a seeded home on its own display, and where its screens and file are.
struct NumbersProgram
{
    XDisplay display{1280, 800};
    StoreHome home{30, false};
    QTemporaryDir units;
    QString shots;
    QString shot;
    QString database;
    std::unique_ptr<ProgramProcess> program;

    void keep(const QImage &image, const QString &name) const
    {
        image.save(QDir(shots).filePath(QStringLiteral("keyword_numbers_%1.png").arg(name)));
    }
    QString query(const QString &sql) const { return sqliteShell(database, sql); }
};

const QRect overviewTabLabel(510, 20, 66, 12);
const QPoint rest(1278, 798);

// Seeds the home and starts the program: its window placed, the first app's tabs shown.
void startProgram(NumbersProgram &run)
{
    ASSERT_TRUE(run.display.isRunning());
    ASSERT_TRUE(run.home.isReady());
    seedHome(run.home.path());
    run.shots = shotDirectory(run.home.path());
    run.shot = QDir(run.shots).filePath(QStringLiteral("keyword_numbers.png"));
    run.database = QDir(run.home.path()).filePath(QStringLiteral("quorvel_app_db.sqlite"));
    run.home.store().setAnswers(QJsonObject{{"apps", storeAppsOfEachStore()}});
    markOnboardingDone(run.home.path());
    run.program = std::make_unique<ProgramProcess>(run.display, QStringLiteral(QUORVEL_PROGRAM), run.home.path(),
                                                   run.units.path());
    ASSERT_FALSE(placeWindow(run.display).isEmpty());
    moveMouse(run.display, rest);
    ASSERT_TRUE(shows(run.display, run.shot, inkAt(overviewTabLabel), std::chrono::seconds(120))) << "no tabs";
}

// Places on the 1280 × 800 window (no frame).
const QPoint keywordsTab(614, 26);
const QPoint scanNowButton(1112, 26);
const QPoint addButton(1234, 90);
const QRect addPopover(642, 110, 620, 60);
// The list's lines under the strip of counts, 42 pixels each: a phrase's text, its
// volume cell.
QRect phraseText(int line)
{
    return QRect(370, 209 + 42 * line, 200, 16);
}
QRect volumeCell(int line)
{
    return QRect(995, 205 + 42 * line, 75, 25);
}
// The sidebar's Activity and the state mark of its dialog's first row (the next 56 lower).
const QPoint activityButton(72, 726);
const QRect activityRowMark(880, 230, 25, 20);
// The sidebar's Add, its menu's "New idea…", the idea dialog's text and Create, the
// no-AI dialog's "Find without AI".
const QPoint sidebarAdd(222, 79);
const QPoint newIdeaItem(264, 163);
const QRect ideaText(420, 273, 440, 130);
const QPoint createIdea(822, 566);
const QRect noAiButtons(550, 440, 290, 40);
const QPoint findWithoutAi(762, 458);
// The idea's market chips over its list, Russia the first.
const QPoint russiaChip(692, 73);
// In one market the idea's list stands under the chips: its lines start lower.
QRect ideaVolumeCell(int line)
{
    return volumeCell(line).translated(0, 38);
}

} // namespace

// Two phrases typed into the add line of "Budget Buddy", then the header's "Scan now":
// the scan searches them for the first time and the module's numbers task follows it.
TEST(KeywordNumbersProgram, TypedPhrasesGetTheModulesNumbersAfterScanNow)
{
    NumbersProgram run;
    startProgram(run);
    if (HasFatalFailure())
        return;
    const XDisplay &display = run.display;
    const QString &shot = run.shot;
    QImage overview;
    ASSERT_TRUE(settles(display, shot, overview));
    ASSERT_TRUE(clickUntil(display, shot, keywordsTab, changedAt(overview, overviewTabLabel))) << "no keywords tab";
    QImage page;
    ASSERT_TRUE(settles(display, shot, page));

    clickAt(display, addButton);
    ASSERT_TRUE(shows(display, shot, changedAt(page, addPopover))) << "no add popover";
    typeSlowly(display, QStringLiteral("chess, sudoku"));
    pressKey(display, QStringLiteral("Return"));
    const QString typed = QStringLiteral("SELECT group_concat(phrase, ',') FROM (SELECT phrase FROM d_b_keyword_items "
                                         "WHERE app_id = 'a1' ORDER BY phrase)");
    ASSERT_TRUE(spinUntil([&] { return run.query(typed) == QStringLiteral("budget,chess,sudoku"); }))
        << run.query(typed).toStdString();
    pressKey(display, QStringLiteral("Escape"));
    ASSERT_TRUE(shows(display, shot, inkAt(phraseText(2)))) << "the typed phrases never reached the list";
    QImage added;
    ASSERT_TRUE(settles(display, shot, added));
    run.keep(added, QStringLiteral("typed"));
    for (int line = 0; line < 3; ++line)
        EXPECT_FALSE(colouredAt(added, volumeCell(line))) << "line " << line << " has numbers before any scan";

    // The scan searches both for the first time; the numbers follow, and the list sorted
    // by volume shows them on its first two lines (sudoku 60, chess 50) over budget's dash.
    clickAt(display, scanNowButton);
    moveMouse(display, rest);
    const QString numbers = QStringLiteral(
        "SELECT group_concat(k.phrase || ' ' || n.volume || ' ' || n.difficulty, ',') FROM (SELECT * FROM "
        "d_b_keyword_items WHERE app_id = 'a1' ORDER BY phrase) k JOIN d_b_phrase_number_items n ON n.phrase = "
        "k.phrase AND n.market_code = k.market_code AND n.source = 'python-numbers'");
    EXPECT_TRUE(spinUntil([&] { return run.query(numbers) == QStringLiteral("chess 50 50,sudoku 60 50"); },
                          std::chrono::seconds(90)))
        << run.query(numbers).toStdString();
    EXPECT_TRUE(shows(display, shot, [](const QImage &now) {
        return colouredAt(now, volumeCell(0)) && colouredAt(now, volumeCell(1));
    })) << "the numbers never reached the list";
    QImage numbered;
    ASSERT_TRUE(settles(display, shot, numbered));
    run.keep(numbered, QStringLiteral("typed numbers"));
    EXPECT_FALSE(colouredAt(numbered, volumeCell(2))) << "budget was searched before: it gets no numbers";

    // The activity lists the scan and the numbers task after it, both finished.
    clickAt(display, activityButton);
    EXPECT_TRUE(shows(display, shot, [](const QImage &now) {
        return colouredAt(now, activityRowMark) && colouredAt(now, activityRowMark.translated(0, 56));
    })) << "no finished numbers task beside the scan";
    QImage activity;
    ASSERT_TRUE(settles(display, shot, activity));
    run.keep(activity, QStringLiteral("typed activity"));
}

// A new idea made from the sidebar's Add without an AI: "Find without AI" finds phrases
// by the store's suggestions for the words of its description (the find looks at the
// first of them in the store before it adds them), then scans them. Every keyword the
// idea got, in each of its four countries, gets the module's numbers.
TEST(KeywordNumbersProgram, ANewIdeasFindWithoutAiGetsNumbersForEveryPhraseItFound)
{
    NumbersProgram run;
    startProgram(run);
    if (HasFatalFailure())
        return;
    const XDisplay &display = run.display;
    const QString &shot = run.shot;
    QImage shell;
    ASSERT_TRUE(settles(display, shot, shell));

    clickAt(display, sidebarAdd);
    ASSERT_TRUE(shows(display, shot, changedAt(shell, QRect(190, 100, 140, 120)))) << "no add menu";
    QImage menu;
    ASSERT_TRUE(settles(display, shot, menu));
    clickAt(display, newIdeaItem);
    ASSERT_TRUE(shows(display, shot, changedAt(menu, ideaText))) << "no idea dialog";
    QImage dialog;
    ASSERT_TRUE(settles(display, shot, dialog));
    typeSlowly(display, QStringLiteral("Chess and sudoku for kids"));
    ASSERT_TRUE(shows(display, shot, changedAt(dialog, ideaText))) << "the description was not typed";
    QImage described;
    ASSERT_TRUE(settles(display, shot, described));
    run.keep(described, QStringLiteral("idea"));
    clickAt(display, createIdea);
    ASSERT_TRUE(shows(display, shot, changedAt(described, noAiButtons))) << "no question about the AI";
    QImage asked;
    ASSERT_TRUE(settles(display, shot, asked));
    run.keep(asked, QStringLiteral("no ai"));
    clickAt(display, findWithoutAi);
    moveMouse(display, rest);

    const QString ideaKeywords = QStringLiteral("FROM d_b_keyword_items k WHERE app_id <> 'a1'");
    const QString unnumbered =
        QStringLiteral(
            "SELECT group_concat(market_code || ':' || phrase, ',') FROM (SELECT * %1 AND NOT EXISTS (SELECT 1 FROM "
            "d_b_phrase_number_items n WHERE n.phrase = k.phrase AND n.market_code = k.market_code AND n.source = "
            "'python-numbers') ORDER BY phrase, market_code)")
            .arg(ideaKeywords);
    const QString count = QStringLiteral("SELECT count(*) %1").arg(ideaKeywords);
    // The find adds all its keywords before the scan that waits for it starts, and the
    // numbers come after that scan: none can be missing only once all are in.
    EXPECT_TRUE(spinUntil([&] { return run.query(count).toInt() > 0 && run.query(unnumbered).isEmpty(); },
                          std::chrono::seconds(120)))
        << "without numbers: " << run.query(unnumbered).toStdString();
    EXPECT_EQ(run.query(QStringLiteral("SELECT group_concat(phrase, ',') FROM (SELECT DISTINCT phrase %1 ORDER BY "
                                       "phrase)")
                            .arg(ideaKeywords)),
              QStringLiteral("chess,chess clock,chess puzzles,sudoku,sudoku zen"));
    EXPECT_EQ(run.query(QStringLiteral("SELECT group_concat(market_code, ',') FROM (SELECT DISTINCT market_code %1 "
                                       "ORDER BY market_code)")
                            .arg(ideaKeywords)),
              QStringLiteral("by,kz,ru,us"));
    EXPECT_EQ(run.query(QStringLiteral("SELECT group_concat(phrase || ' ' || volume, ',') FROM (SELECT DISTINCT "
                                       "phrase, volume FROM d_b_phrase_number_items ORDER BY phrase)")),
              QStringLiteral("chess 50,chess clock 100,chess puzzles 100,sudoku 60,sudoku zen 100"));

    // Russia alone: each of the five lines shows its volume.
    QImage found;
    ASSERT_TRUE(settles(display, shot, found));
    run.keep(found, QStringLiteral("idea found"));
    clickAt(display, russiaChip);
    moveMouse(display, rest);
    EXPECT_TRUE(shows(display, shot, [](const QImage &now) {
        for (int line = 0; line < 5; ++line)
            if (!colouredAt(now, ideaVolumeCell(line)))
                return false;
        return true;
    })) << "a line of Russia has no volume";
    QImage russia;
    ASSERT_TRUE(settles(display, shot, russia));
    run.keep(russia, QStringLiteral("idea russia"));
}
