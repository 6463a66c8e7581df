// The real Quorvel program on a private X display over a home routed to the fake store on
// loopback: one App Store app ("Budget Buddy", the store's 1006) with two phrases searched
// on each of the 29 days before today. With its keyword page open, "Scan now" stores
// today's answers, then each row's own "Scan" searches again the same day with other
// answers. After each scan, without the page or the app opened again, the list's trend
// cells, the history chart, the map and the by-country view each show the new point:
// their areas change from what they showed before it, and the file holds the readings
// (read by sqlite3). Driven by xdotool at the controls' places; ImageMagick's import takes
// the screens (into QUORVEL_SHOT_DIR when set), waited on shot by shot, never by time.
#include "app/core/records/domain_records.h"
#include "tests/app/ui/adding/store_home.h"
#include "tests/program/budget_buddy_home.h"
#include "tests/program/screen_driver.h"
#include "tests/program/x_display.h"
#include "tests/support/test_support.h"

#include <QDate>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

const QStringList phrases = {QStringLiteral("budget"), QStringLiteral("money")};

// The store's answer with the app at `place` (1 first) among other apps of its dozen.
QJsonArray rankingWithAppAt(int place)
{
    const QStringList others = {QStringLiteral("1009"), QStringLiteral("1007"), QStringLiteral("1010"),
                                QStringLiteral("1008"), QStringLiteral("1000"), QStringLiteral("1003"),
                                QStringLiteral("1005"), QStringLiteral("1002"), QStringLiteral("1011"),
                                QStringLiteral("1001"), QStringLiteral("1004")};
    QJsonArray ids;
    for (int i = 0; i < place - 1 && i < others.size(); ++i)
        ids.append(others[i]);
    ids.append(QStringLiteral("1006"));
    return ids;
}

// What the store's searches find: each phrase with the app at its place.
QJsonObject answersWithPlaces(int budget, int money)
{
    return QJsonObject{
        {"apps", storeAppsOfEachStore()},
        {"phrases", QJsonObject{{"budget", rankingWithAppAt(budget)}, {"money", rankingWithAppAt(money)}}}};
}

// The app and its phrases, each searched on the 29 days before today with the app at the
// place 20 + (days back % 3) for "budget" and 30 for "money"; the plain light look.
void seedHome(const QString &home, const QString &source)
{
    std::vector<BudgetBuddyReading> readings;
    const QDate today = QDate::currentDate();
    for (int back = 29; back >= 1; --back)
        for (const QString &phrase : phrases) {
            const int place = phrase == phrases[0] ? 20 + back % 3 : 30;
            QStringList ranking;
            for (int i = 1; i < place; ++i)
                ranking << QStringLiteral("x%1").arg(i);
            ranking << QStringLiteral("1006");
            readings.push_back({phrase, today.addDays(-back), ranking, source});
        }
    seedBudgetBuddy(home, phrases, readings);
    const std::string settingsPath = QDir(home).filePath(QStringLiteral("settings.json")).toStdString();
    nlohmann::json settings = nlohmann::json::parse(std::ifstream(settingsPath));
    settings["themeMode"] = "light";
    settings["look"] = "plain";
    std::ofstream(settingsPath) << settings.dump(2);
}

void moveMouse(const XDisplay &display, QPoint at)
{
    xdotool(display, {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}

void rightClickAt(const XDisplay &display, QPoint at)
{
    moveMouse(display, at);
    xdotool(display, {QStringLiteral("click"), QStringLiteral("3")});
}

// Places on the 1280 × 800 window (no frame).
const QPoint keywordsTab(614, 26);
const QRect overviewTabLabel(510, 20, 66, 12);
const QPoint scanNowButton(1112, 26);
// The list's trend cells of both lines.
const QRect trendCells(915, 205, 75, 65);
const QPoint firstLine(500, 217);
// The line's menu opened at that point, and its "Scan".
const QRect rowMenu(505, 225, 160, 280);
const QPoint rowMenuScan(534, 312);
const QRect panelArea(862, 80, 400, 300);
const QPoint panelScanButton(969, 106);
// The view bar's pills beside the panel, and the views' body under the bar.
const QPoint historyPill(376, 90);
const QPoint mapPill(413, 90);
const QPoint marketsPill(450, 90);
const QRect viewBody(280, 150, 570, 560);
const QPoint chartChoice(403, 177);
// The chart's last two days, the map's plot with its counts, the first line's cell of the
// by-country view.
const QRect chartLastDays(785, 205, 50, 260);
const QRect mapPlot(290, 160, 560, 540);
const QRect budgetCountryCell(622, 238, 100, 40);
const QPoint rest(1278, 798);

} // namespace

TEST(KeywordDailyProgram, EachViewShowsANextDayScanAndASameDayRescanWithoutReopening)
{
    XDisplay display(1280, 800);
    ASSERT_TRUE(display.isRunning());
    StoreHome home(30, false);
    ASSERT_TRUE(home.isReady());
    seedHome(home.path(), QStringLiteral("python-store"));
    QTemporaryDir units;
    const QString shots = shotDirectory(home.path());
    const QString shot = QDir(shots).filePath(QStringLiteral("keyword_daily.png"));
    const auto keep = [&](const QImage &image, const QString &name) {
        image.save(QDir(shots).filePath(QStringLiteral("keyword_daily_%1.png").arg(name)));
    };
    const QString database = QDir(home.path()).filePath(QStringLiteral("quorvel_app_db.sqlite"));
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const auto readingsOfToday = [&] {
        return sqliteShell(database,
                           QStringLiteral("SELECT phrase || ':' || count(*) FROM d_b_snapshot_items WHERE "
                                          "day = '%1' GROUP BY phrase ORDER BY phrase")
                               .arg(today));
    };

    home.store().setAnswers(answersWithPlaces(2, 5));
    markOnboardingDone(home.path());
    ProgramProcess program(display, QStringLiteral(QUORVEL_PROGRAM), home.path(), units.path());
    ASSERT_FALSE(placeWindow(display).isEmpty());
    moveMouse(display, rest);
    ASSERT_TRUE(shows(display, shot, inkAt(overviewTabLabel), std::chrono::seconds(120))) << "no tabs";
    QImage overview;
    ASSERT_TRUE(settles(display, shot, overview));
    ASSERT_TRUE(clickUntil(display, shot, keywordsTab, changedAt(overview, overviewTabLabel))) << "no keywords tab";
    QImage page;
    ASSERT_TRUE(settles(display, shot, page));
    keep(page, QStringLiteral("list before"));
    // A view's pill in the bar beside the open detail panel, where every pill is an icon.
    const auto openView = [&](QPoint pill, const QString &name) {
        QImage before;
        EXPECT_TRUE(settles(display, shot, before));
        clickAt(display, pill);
        moveMouse(display, rest);
        EXPECT_TRUE(shows(display, shot, changedAt(before, viewBody))) << name.toStdString() << " never showed";
        QImage now;
        EXPECT_TRUE(settles(display, shot, now));
        keep(now, name);
        return now;
    };
    // The store answers otherwise and `trigger` searches "budget" again today: the day's
    // reading of it is replaced by the new answer, and the view's area changes with it.
    const auto budgetPlaceToday = [&] {
        const QString ranking = sqliteShell(
            database,
            QStringLiteral("SELECT ranking FROM d_b_snapshot_items WHERE phrase = 'budget' AND day = '%1'").arg(today));
        return int(stringListFromJson(ranking).indexOf(QStringLiteral("1006"))) + 1;
    };
    const auto rescan = [&](int place, const std::function<void()> &trigger, const QImage &before, QRect area,
                            const QString &name) {
        SCOPED_TRACE(name.toStdString());
        home.store().setAnswers(answersWithPlaces(place, 5));
        trigger();
        moveMouse(display, rest);
        EXPECT_TRUE(spinUntil([&] { return budgetPlaceToday() == place; })) << budgetPlaceToday();
        EXPECT_EQ(readingsOfToday(), QStringLiteral("budget:1\nmoney:1"));
        EXPECT_TRUE(shows(display, shot, changedAt(before, area))) << "the view never followed";
        QImage now;
        EXPECT_TRUE(settles(display, shot, now));
        keep(now, name);
        return now;
    };
    const auto panelScan = [&] { clickAt(display, panelScanButton); };

    // The next day's scan with the list open: today's readings stored, the trend cells grow
    // by the new day.
    home.store().setAnswers(answersWithPlaces(2, 5));
    clickAt(display, scanNowButton);
    moveMouse(display, rest);
    ASSERT_TRUE(spinUntil([&] { return readingsOfToday() == QStringLiteral("budget:1\nmoney:1"); }))
        << readingsOfToday().toStdString();
    EXPECT_TRUE(shows(display, shot, changedAt(page, trendCells))) << "the trend never followed the scan";
    QImage scanned;
    ASSERT_TRUE(settles(display, shot, scanned));
    keep(scanned, QStringLiteral("list after scan"));
    EXPECT_EQ(budgetPlaceToday(), 2);

    // A same-day rescan from the first line's menu: its trend's last point moves.
    rescan(
        9,
        [&] {
            rightClickAt(display, firstLine);
            ASSERT_TRUE(shows(display, shot, changedAt(scanned, rowMenu))) << "no row menu";
            clickAt(display, rowMenuScan);
        },
        scanned, trendCells, QStringLiteral("list after rescan"));

    // The first line's panel stays open over the other views; its "Scan" searches again.
    QImage listed;
    ASSERT_TRUE(settles(display, shot, listed));
    clickAt(display, firstLine);
    moveMouse(display, rest);
    ASSERT_TRUE(shows(display, shot, changedAt(listed, panelArea))) << "no detail panel";
    openView(historyPill, QStringLiteral("history"));
    const QImage chart = openView(chartChoice, QStringLiteral("chart"));
    rescan(12, panelScan, chart, chartLastDays, QStringLiteral("chart after rescan"));
    const QImage map = openView(mapPill, QStringLiteral("map"));
    rescan(3, panelScan, map, mapPlot, QStringLiteral("map after rescan"));
    const QImage markets = openView(marketsPill, QStringLiteral("by country"));
    rescan(7, panelScan, markets, budgetCountryCell, QStringLiteral("by country after rescan"));
}
