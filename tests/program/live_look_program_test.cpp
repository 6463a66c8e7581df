// The look and the language switched while the real program runs, on a private X display
// over the heavy user's home (one app, two markets, thirty days of searches and of its
// charts), with the AI on a stand-in played on loopback. On each screen in turn (the
// overview, the keywords with the detail panel and each view, the charts, the competitors,
// the listing, the drafts, the chat with an answer, and the settings page itself) the
// settings' picks, clicked by xdotool, go dark → light → glass → dark and English → Russian
// → English; after each, the settings shut on the same screen and every probed text's ink
// is read against its ground off a screenshot, in Russian too: at least 4.5:1 (3:1 for
// large text), and never in the colour of the look before. A shot per screen and look goes
// to QUORVEL_SHOT_DIR when set.
// A second run starts in the light theme without any switch, no store routed: the notice
// that takes the place of a search in the add-app and idea dialogs, plain and glass, and
// the add-app dialog's notice after each switch of the look under it.
// A third: the settings shut on the page the user was on, and a restart opens the overview.
#include "app/core/development/heavy_user_seed.h"
#include "app/core/settings/app_settings.h"
#include "app/ui/core/theme.h"
#include "tests/app/ai/clients/ai_standin.h"
#include "tests/program/program_settings.h"
#include "tests/program/screen_driver.h"
#include "tests/program/text_contrast.h"
#include "tests/program/x_display.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using Json = nlohmann::ordered_json;

namespace {

// Every question gets one answer in Markdown: a sentence with a bold word and a list.
AiStandIn::Reply answerModel(const AiStandIn::Request &)
{
    const Json answer{{"reads", Json::array()},
                      {"reply", "You track **many** keywords.\n\n- the first\n- the second"},
                      {"proposals", Json::array()}};
    return AiStandIn::json(Json{{"choices", Json::array({{{"message", {{"content", answer.dump()}}}}})}});
}

void seedHome(const QString &home, const AppSettings &settings)
{
    seed::HeavyUserSizes sizes;
    sizes.days = 30;
    sizes.phrases = 200;
    sizes.markets = {QStringLiteral("us"), QStringLiteral("de")};
    seed::writeHeavyUser(QDir(home).filePath(QStringLiteral("quorvel_app_db.sqlite")), sizes);
    ASSERT_TRUE(writeHomeSettings(home, settings));
    markOnboardingDone(home);
}

// The app's charts read every day of the last 30 (to today, as the charts count their days),
// in both markets, with the app at a place that moves from day to day: the Charts tab is
// offered and draws them.
void seedCharts(const QString &home)
{
    const QString database = QDir(home).filePath(QStringLiteral("quorvel_app_db.sqlite"));
    const QString own = seed::seededStoreId(0);
    QString sql = QStringLiteral("BEGIN; UPDATE d_b_app_items SET categories = '[\"6007\"]', genre = '6007' "
                                 "WHERE id = '%1';")
                      .arg(seed::seededAppId(0));
    const QDate today = QDate::currentDate();
    for (const QString &market : {QStringLiteral("us"), QStringLiteral("de")}) {
        for (int back = 29; back >= 0; --back) {
            const int place = 3 + (back * 7) % 12;
            QStringList ranking;
            for (int i = 1; i <= 30; ++i)
                ranking << QStringLiteral("\"c%1\"").arg(i);
            ranking.insert(place - 1, QStringLiteral("\"%1\"").arg(own));
            sql += QStringLiteral("INSERT INTO d_b_chart_items (market_code, category, kind, day, source, ranking, "
                                  "taken_at) VALUES ('%1', '6007', 'free', '%2', 'walk-charts', '[%3]', %4);")
                       .arg(market, today.addDays(-back).toString(Qt::ISODate), ranking.join(QLatin1Char(',')))
                       .arg(QDateTime(today.addDays(-back), QTime(9, 0)).toSecsSinceEpoch());
        }
        for (int i = 0; i <= 30; ++i)
            sql += QStringLiteral("INSERT INTO d_b_chart_app_items (app_id, market_code, source, name, developer, "
                                  "icon_url, stars, ratings, installs, installs_below, released, price, read_at) "
                                  "VALUES ('%1', '%2', 'walk-charts', '%3', 'Maker', NULL, 4.5, %4, NULL, NULL, NULL, "
                                  "NULL, %5);")
                       .arg(i == 0 ? own : QStringLiteral("c%1").arg(i), market,
                            i == 0 ? QStringLiteral("Heavy App 0") : QStringLiteral("Chart App %1").arg(i))
                       .arg(100 * (i + 1))
                       .arg(QDateTime(today, QTime(9, 0)).toSecsSinceEpoch());
    }
    sqliteShell(database, sql + QStringLiteral("COMMIT;"));
}

AppSettings aiSettings(const QString &aiAddress)
{
    AppSettings settings = defaultSettings();
    settings.themeMode = EThemeMode::dark;
    settings.look = ELook::plain;
    settings.language = QStringLiteral("en");
    routeEveryStore(settings);
    AiConnection connection;
    connection.id = QStringLiteral("played");
    connection.service = EAiService::otherService;
    connection.name = QStringLiteral("Played");
    connection.address = aiAddress;
    connection.context = 200000;
    settings.aiMode = EAiMode::ai;
    settings.aiConnections = {connection};
    settings.aiSmart = AiRoleChoice{QStringLiteral("played"), QStringLiteral("m1"), EAiEffort::auto_};
    return settings;
}

// The box around every pixel that differs between two shots (empty when none differs or
// they are not of one size).
QRect changedBox(const QImage &a, const QImage &b)
{
    QRect box;
    if (a.size() != b.size())
        return box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

QString describe(QRect box)
{
    return QStringLiteral("%1 x %2 at %3, %4").arg(box.width()).arg(box.height()).arg(box.x()).arg(box.y());
}

// Places on the 1280 x 800 window.
const QPoint settingsLabel(90, 769);
const QRect settingsTitle(382, 84, 90, 20); // "General", the settings open
const QRect sidebarHeading(16, 112, 60, 14); // "My apps", the settings shut
const QPoint restingPointer(1279, 799);

// The settings page stands: it hides the sidebar's heading, and its title reads. (The
// header's rule under the title's place is ink too, on any page.)
bool settingsOpen(const QImage &shot)
{
    return !inkAt(sidebarHeading)(shot) && readInk(shot, settingsTitle).contrast >= 3;
}

// The language's menu is open: its entries stand over the group's empty ground there.
const QRect languageMenu(1000, 486, 50, 12);
// The settings' lead runs this far only in Russian.
const QRect russianLeadEnd(735, 133, 50, 15);

// The settings' picks of the look, in English, and of the language in either.
const QPoint lightPick(939, 247);
const QPoint darkPick(869, 247);
const QPoint glassPick(998, 309);
const QPoint plainPick(1069, 309);
const QPoint languagePill(1085, 374);
const QPoint englishEntry(1040, 456);
const QPoint russianEntry(1040, 492);

// Points at a control and waits for its hover to be drawn, as a hand does before it clicks:
// a click that comes with the pointer's first move can meet a page or menu still opening.
void pointAt(const XDisplay &display, const QString &shot, QPoint at)
{
    xdotool(display, {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    QImage hovered;
    settles(display, shot, hovered);
}

struct Look
{
    const char *name;
    bool dark;
    bool glass;
    QList<QPoint> picks;
    bool russian = false; // the screen's words are Russian after it
};
// From dark and plain: light, light glass, dark glass, dark plain; one pick each, so each
// switch is waited for before the next.
const QList<Look> looks = {
    {"light", false, false, {lightPick}},
    {"glass", false, true, {glassPick}},
    {"dark glass", true, true, {darkPick}},
    {"dark", true, false, {plainPick}},
};
// Russian and back, in the dark plain look the looks end on; the screen stays where it was.
const QList<Look> languages = {
    {"russian", true, false, {languagePill, russianEntry}, true},
    {"english", true, false, {languagePill, englishEntry}},
};

const QList<TextBox> sidebarTexts = {
    {"sidebar's Settings", QRect(52, 761, 80, 17)},
    {"sidebar's Activity", QRect(52, 718, 80, 17)},
    {"sidebar's app", QRect(62, 141, 110, 15)},
    {"sidebar's heading", QRect(18, 114, 60, 13), TextSize::faint},
};

const QList<TextBox> settingsTexts = {
    {"settings' title", QRect(382, 84, 90, 20), TextSize::large},
    {"settings' lead", QRect(382, 133, 330, 15), TextSize::faint},
    {"settings' group", QRect(382, 189, 40, 15)},
    {"settings' row", QRect(400, 240, 50, 15)},
    {"settings' row note", QRect(400, 309, 290, 13), TextSize::faint},
    {"settings' toggle row", QRect(400, 481, 120, 15)},
    {"settings' toggle note", QRect(400, 500, 280, 13), TextSize::faint},
    {"settings' section", QRect(173, 181, 45, 15)},
};

// A click of what opens a screen, once a text there reads (none: at once).
struct Click
{
    Click(QPoint at, QRect ready = {}) : at(at), ready(ready) {}
    QPoint at;
    QRect ready;
};

struct Screen
{
    const char *name;
    QList<Click> clicks; // what opens it, one click after another
    QRect shown; // ink there once it stands
    QList<TextBox> texts;
    // Where the Russian words stand apart from the English ones, the boxes read in Russian
    // in their place: a name of `texts` here replaces that box, "-" drops it.
    QList<TextBox> russianTexts = {};
};

// The screen's boxes for its words in Russian.
QList<TextBox> russianBoxes(const Screen &screen)
{
    QList<TextBox> boxes;
    for (const TextBox &text : screen.texts) {
        const auto moved = std::find_if(screen.russianTexts.cbegin(), screen.russianTexts.cend(),
                                        [&](const TextBox &other) { return qstrcmp(other.name, text.name) == 0; });
        if (moved == screen.russianTexts.cend())
            boxes << text;
        else if (!moved->box.isEmpty())
            boxes << *moved;
    }
    return boxes;
}

const Screen screens[] = {
    {"overview",
     {QPoint(427, 26)},
     QRect(305, 178, 70, 16),
     {{"card title", QRect(305, 178, 70, 16)},
      {"card count", QRect(305, 302, 105, 13), TextSize::faint},
      {"moved phrase", QRect(305, 327, 110, 13), TextSize::faint},
      {"bands title", QRect(620, 178, 135, 16)},
      {"bands lead", QRect(774, 178, 105, 14), TextSize::faint},
      {"band count", QRect(947, 262, 36, 18), TextSize::large},
      {"band name", QRect(960, 246, 45, 12), TextSize::faint},
      {"attention title", QRect(305, 399, 120, 16)},
      {"attention line", QRect(305, 428, 380, 16)},
      {"attention detail", QRect(305, 445, 130, 14), TextSize::faint},
      {"dropped title", QRect(305, 709, 65, 16)},
      {"dropped phrase", QRect(311, 737, 100, 16)}},
     // The places card's wrapped legend sets the first row's height in both languages.
     {}},
    {"keywords",
     {QPoint(603, 26), {QPoint(420, 297), QRect(375, 281, 85, 16)}},
     QRect(912, 339, 40, 17),
     {{"list header", QRect(380, 242, 55, 13), TextSize::faint},
      {"list phrase", QRect(375, 281, 85, 16)},
      {"list phrase", QRect(375, 365, 75, 16)},
      {"list footer", QRect(286, 773, 200, 15), TextSize::faint},
      {"panel market", QRect(896, 172, 90, 15), TextSize::faint},
      {"verdict", QRect(912, 339, 40, 17), TextSize::large},
      {"verdict hint", QRect(888, 360, 330, 14), TextSize::faint},
      {"verdict reason", QRect(888, 423, 300, 14), TextSize::faint},
      {"history title", QRect(876, 512, 55, 16)}},
     // The verdict's reasons take a line more in Russian.
     {{"history title", QRect(876, 526, 55, 16)}}},
    {"keywords by days",
     {QPoint(376, 128)},
     QRect(912, 339, 40, 17),
     {{"verdict hint", QRect(888, 360, 330, 14), TextSize::faint}}},
    {"keywords map",
     {QPoint(413, 128)},
     QRect(912, 339, 40, 17),
     {{"verdict hint", QRect(888, 360, 330, 14), TextSize::faint}}},
    {"keywords by country",
     {QPoint(450, 128)},
     QRect(912, 339, 40, 17),
     {{"verdict hint", QRect(888, 360, 330, 14), TextSize::faint}}},
    {"keywords against competitors",
     {QPoint(487, 128)},
     QRect(912, 339, 40, 17),
     {{"verdict hint", QRect(888, 360, 330, 14), TextSize::faint}}},
    {"charts",
     {QPoint(648, 26)},
     QRect(284, 116, 135, 22),
     {{"title", QRect(284, 116, 135, 22), TextSize::large},
      {"lead", QRect(285, 145, 200, 14), TextSize::faint},
      {"places title", QRect(303, 190, 160, 16)},
      {"table header", QRect(327, 260, 110, 13), TextSize::faint},
      {"chart group", QRect(327, 297, 170, 16)},
      {"group note", QRect(802, 297, 120, 13), TextSize::faint},
      {"country", QRect(378, 339, 90, 16)},
      {"place", QRect(870, 339, 50, 16), TextSize::large}, // 14 px bold
      {"by day title", QRect(303, 460, 100, 16)},
      {"by day note", QRect(303, 491, 440, 14), TextSize::faint},
      {"axis", QRect(313, 591, 24, 13), TextSize::faint}}},
    {"competitors",
     {QPoint(669, 26)},
     QRect(284, 116, 135, 22),
     {{"title", QRect(284, 116, 135, 22), TextSize::large},
      {"lead", QRect(284, 144, 330, 14), TextSize::faint},
      {"heading", QRect(284, 181, 115, 14)},
      {"app", QRect(298, 274, 140, 17)},
      {"ratings", QRect(298, 292, 90, 14), TextSize::faint}}},
    {"listing",
     {QPoint(752, 26)},
     QRect(289, 119, 85, 22),
     {{"title", QRect(289, 119, 85, 22), TextSize::large},
      {"market line", QRect(310, 146, 350, 15), TextSize::faint},
      {"field name", QRect(289, 174, 40, 15)},
      {"held title", QRect(887, 185, 170, 15)},
      {"held note", QRect(887, 238, 145, 14), TextSize::faint},
      {"not held", QRect(883, 400, 60, 16)}}},
    {"drafts",
     {QPoint(757, 26)},
     QRect(289, 112, 110, 30),
     {{"title", QRect(289, 112, 110, 30), TextSize::large},
      {"goal title", QRect(302, 188, 110, 26)},
      {"goal note", QRect(302, 214, 400, 24), TextSize::faint}}},
};

} // namespace

TEST(LiveLook, EveryScreenFollowsEachSwitchOfLookAndLanguage)
{
    const QString shots = qEnvironmentVariable("QUORVEL_SHOT_DIR");
    AiStandIn ai(answerModel);
    XDisplay display(1280, 800);
    ASSERT_TRUE(display.isRunning());
    QTemporaryDir home;
    QTemporaryDir units;
    seedHome(home.path(), aiSettings(ai.address()));
    seedCharts(home.path());
    const QString shot = QDir(home.path()).filePath(QStringLiteral("shot.png"));
    ProgramProcess program(display, QStringLiteral(QUORVEL_PROGRAM), home.path(), units.path());
    ASSERT_FALSE(placeWindow(display).isEmpty());
    ASSERT_TRUE(opensFirstApp(display, shot));

    const auto rest = [&] {
        xdotool(
            display,
            {QStringLiteral("mousemove"), QString::number(restingPointer.x()), QString::number(restingPointer.y())});
    };
    const auto keep = [&](const QImage &image, const QString &name) {
        if (!shots.isEmpty())
            image.save(QDir(shots).filePath(QStringLiteral("live look %1.png").arg(name)));
    };
    Palette before = buildAppTheme(true, false).palette;
    // The screen once it stands still with its texts readable in the palette (a slow build
    // can hold a frame of a page being built anew for two shots in a row); when it never
    // does, the last picture, whose reading then tells what is wrong.
    const auto settledReadable = [&](const QList<TextBox> &texts, const Palette &palette, const Palette *previous) {
        QImage now;
        QImage was;
        bool stoodStill = false;
        shows(display, shot, [&](const QImage &shown) {
            const bool still = shown == now;
            stoodStill = stoodStill || still;
            was = std::exchange(now, shown);
            return still && unreadableTexts(shown, texts, palette, previous).isEmpty();
        });
        EXPECT_TRUE(stoodStill) << "the screen never settled: it kept changing in "
                                << describe(changedBox(was, now)).toStdString();
        if (!stoodStill)
            keep(now, QStringLiteral("unsettled"));
        return now;
    };
    const auto expectReadable = [&](const QImage &now, const QList<TextBox> &texts, const Palette &palette,
                                    const Palette *previous, const QString &where) {
        const QStringList faults = unreadableTexts(now, texts, palette, previous);
        EXPECT_TRUE(faults.isEmpty()) << where.toStdString() << ":\n  " << faults.join("\n  ").toStdString();
    };

    // Each switch made on the settings page, over one screen, then the screen read again.
    const auto switchOver = [&](const Screen &screen, const QList<Look> &switches) {
        for (const Look &look : switches) {
            const QList<TextBox> texts = sidebarTexts + (look.russian ? russianBoxes(screen) : screen.texts);
            const QString where =
                QStringLiteral("%1 after %2").arg(QLatin1String(screen.name), QLatin1String(look.name));
            SCOPED_TRACE(where.toStdString());
            const Palette now = buildAppTheme(look.dark, look.glass).palette;
            ASSERT_TRUE(clickUntil(display, shot, settingsLabel, settingsOpen)) << "no settings";
            for (const QPoint pick : look.picks) {
                const QRect segment(pick.x() - 20, pick.y() - 8, 40, 16);
                const QImage unpicked = screenshot(display, shot);
                if (pick == russianEntry || pick == englishEntry)
                    pointAt(display, shot, pick);
                clickAt(display, pick);
                if (pick == languagePill) {
                    ASSERT_TRUE(shows(display, shot, inkAt(languageMenu))) << "no language menu";
                    // Its entries take a click once the menu stands still, not while it opens.
                    QImage opened;
                    ASSERT_TRUE(settles(display, shot, opened)) << "the language menu never settled";
                } else {
                    // The picked segment is marked: the pick was taken.
                    ASSERT_TRUE(shows(display, shot, changedAt(unpicked, segment))) << "the pick was not taken";
                }
            }
            rest();
            // Wait for the switch itself: the page's words in the other language, its texts
            // in the new look's inks (a slow frame may show the same picture twice midway).
            if (look.picks.contains(languagePill)) {
                EXPECT_TRUE(shows(display, shot, [&](const QImage &now) {
                    return inkAt(russianLeadEnd)(now) == look.russian;
                })) << "the settings' words never changed";
            }
            const QImage page = settledReadable(settingsTexts, now, &before);
            keep(page, QStringLiteral("settings over %1 %2").arg(QLatin1String(screen.name), QLatin1String(look.name)));
            expectReadable(page, settingsTexts, now, &before, QStringLiteral("settings page, ") + where);
            pressKey(display, QStringLiteral("Escape"));
            ASSERT_TRUE(shows(display, shot, inkAt(sidebarHeading))) << "the settings never shut";
            rest();
            const QImage shown = settledReadable(texts, now, &before);
            keep(shown, QStringLiteral("%1 %2").arg(QLatin1String(screen.name), QLatin1String(look.name)));
            expectReadable(shown, texts, now, &before, where);
            before = now;
        }
    };

    for (const Screen &screen : screens) {
        SCOPED_TRACE(screen.name);
        for (const Click &click : screen.clicks) {
            if (!click.ready.isEmpty()) {
                ASSERT_TRUE(shows(display, shot, [&](const QImage &now) {
                    return readInk(now, click.ready).contrast >= 4.5;
                })) << "nothing to click yet";
            }
            clickAt(display, click.at);
        }
        rest();
        ASSERT_TRUE(shows(display, shot, inkAt(screen.shown))) << screen.name << " never showed";
        const QList<TextBox> texts = sidebarTexts + screen.texts;
        const QImage first = settledReadable(texts, before, nullptr);
        keep(first, QStringLiteral("%1 first").arg(QLatin1String(screen.name)));
        expectReadable(first, texts, before, nullptr, QLatin1String(screen.name));
        switchOver(screen, looks);
        switchOver(screen, languages);
    }

    // The chat over the drafts: a question asked by its example, the answer in Markdown.
    pressKey(display, QStringLiteral("ctrl+j"));
    ASSERT_TRUE(shows(display, shot, inkAt(QRect(975, 542, 230, 16)))) << "no chat";
    const QRect answer(912, 618, 200, 18);
    ASSERT_TRUE(clickUntil(display, shot, QPoint(1089, 550), inkAt(answer))) << "no answer";
    const Screen chat{"chat",
                      {},
                      answer,
                      {{"answer", answer},
                       {"answer's list", QRect(950, 637, 90, 16)},
                       {"question", QRect(1010, 590, 230, 17)},
                       {"chat title", QRect(916, 12, 250, 20)}}};
    switchOver(chat, looks);
    switchOver(chat, languages);
}

// No store is routed: the add dialogs show the notice in place of a search. It is made
// before it has a parent and must take the light theme's ink all the same, plain and glass;
// then, in the plain run, the notice's own way to the settings switches the look to dark,
// dark glass and light plain under the open dialog.
TEST(LiveLook, NoSourcesNoticeReadsInTheLightThemeFromTheStart)
{
    const QString shots = qEnvironmentVariable("QUORVEL_SHOT_DIR");
    const QPoint addButton(222, 79);
    const QPoint addAppEntry(250, 126);
    const QPoint newIdeaEntry(250, 162);
    const QList<TextBox> addAppNotice = {{"add-app notice's title", QRect(500, 362, 280, 20), TextSize::large},
                                         {"add-app notice's text", QRect(390, 390, 500, 36), TextSize::faint}};
    const QList<TextBox> ideaNotice = {{"idea notice's title", QRect(500, 354, 280, 20), TextSize::large},
                                       {"idea notice's text", QRect(460, 382, 360, 44), TextSize::faint}};
    const QRect addAppTitle(358, 140, 100, 18);
    const QRect ideaTitle(418, 254, 90, 18);
    const QPoint dataSources(640, 455); // the add-app notice's button
    const QPoint generalSection(240, 144);
    for (const bool glass : {false, true}) {
        const QString look = glass ? QStringLiteral("light glass") : QStringLiteral("light plain");
        SCOPED_TRACE(look.toStdString());
        const Palette light = buildAppTheme(false, glass).palette;
        XDisplay display(1280, 800);
        ASSERT_TRUE(display.isRunning());
        QTemporaryDir home;
        QTemporaryDir units;
        AppSettings settings = defaultSettings();
        settings.themeMode = EThemeMode::light;
        settings.look = glass ? ELook::glass : ELook::plain;
        settings.language = QStringLiteral("en");
        seedHome(home.path(), settings);
        const QString shot = QDir(home.path()).filePath(QStringLiteral("shot.png"));
        const auto keep = [&](const QImage &image, const QString &name) {
            if (!shots.isEmpty())
                image.save(QDir(shots).filePath(QStringLiteral("no sources %1 %2.png").arg(name, look)));
        };
        ProgramProcess program(display, QStringLiteral(QUORVEL_PROGRAM), home.path(), units.path());
        ASSERT_FALSE(placeWindow(display).isEmpty());
        ASSERT_TRUE(opensFirstApp(display, shot));
        QImage opened;
        const auto openFromAdd = [&](QPoint entry, QRect title, const QList<TextBox> &notice, const QString &name) {
            ASSERT_TRUE(clickUntil(display, shot, addButton, inkAt(QRect(entry.x() - 10, entry.y() - 6, 60, 12))))
                << "no add menu";
            clickAt(display, entry);
            // The dialog's title stands above the notice once it is in.
            ASSERT_TRUE(shows(display, shot, [&](const QImage &now) { return readInk(now, title).contrast >= 4.5; }))
                << name.toStdString() << " never showed";
            QImage page;
            ASSERT_TRUE(settles(display, shot, page));
            opened = page;
            keep(page, name);
            const QStringList faults = unreadableTexts(page, notice, light, nullptr);
            EXPECT_TRUE(faults.isEmpty()) << name.toStdString() << ":\n  " << faults.join("\n  ").toStdString();
        };
        openFromAdd(newIdeaEntry, ideaTitle, ideaNotice, QStringLiteral("idea"));
        pressKey(display, QStringLiteral("Escape"));
        ASSERT_TRUE(shows(display, shot, changedAt(opened, ideaTitle))) << "the idea dialog never shut";
        openFromAdd(addAppEntry, addAppTitle, addAppNotice, QStringLiteral("add app"));
        if (glass)
            continue;
        // The look switched on the settings opened from the notice, over the open dialog:
        // shut, the settings leave the dialog, redrawn over the page taken anew in each look
        // in turn.
        const QList<Look> underDialog = {
            {"dark", true, false, {darkPick}},
            {"dark glass", true, true, {glassPick}},
            {"light plain", false, false, {lightPick, plainPick}},
        };
        Palette previous = light;
        for (const Look &next : underDialog) {
            SCOPED_TRACE(next.name);
            ASSERT_TRUE(clickUntil(display, shot, dataSources, settingsOpen)) << "no settings";
            pointAt(display, shot, generalSection);
            clickAt(display, generalSection);
            ASSERT_TRUE(shows(display, shot, inkAt(QRect(400, 240, 50, 15)))) << "no general section";
            QImage page;
            for (const QPoint pick : next.picks) {
                pointAt(display, shot, pick);
                clickAt(display, pick);
                ASSERT_TRUE(settles(display, shot, page));
            }
            keep(page, QStringLiteral("settings for %1").arg(QLatin1String(next.name)));
            pressKey(display, QStringLiteral("Escape"));
            const Palette now = buildAppTheme(next.dark, next.glass).palette;
            ASSERT_TRUE(shows(display, shot, [&](const QImage &shown) {
                return unreadableTexts(shown, addAppNotice, now, &previous).isEmpty();
            })) << "the notice never read after the switch";
            ASSERT_TRUE(settles(display, shot, page));
            keep(page, QStringLiteral("add app after %1").arg(QLatin1String(next.name)));
            const QStringList faults = unreadableTexts(page, addAppNotice, now, &previous);
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n  ").toStdString();
            previous = now;
        }
    }
}

// Where the user was: the keywords' map with a row's panel open, the settings opened by the
// sidebar's "Settings" and shut by Escape, once as they are and once after a switch to
// Russian: the same view and the same panel stand again. A restart opens the app on its
// overview.
TEST(LiveLook, TheSettingsShutOnThePageTheUserWasOn)
{
    const QString shots = qEnvironmentVariable("QUORVEL_SHOT_DIR");
    const auto keep = [&](const QImage &image, const QString &name) {
        if (!shots.isEmpty())
            image.save(QDir(shots).filePath(QStringLiteral("where the user was %1.png").arg(name)));
    };
    AiStandIn ai(answerModel);
    XDisplay display(1280, 800);
    ASSERT_TRUE(display.isRunning());
    QTemporaryDir home;
    QTemporaryDir units;
    seedHome(home.path(), aiSettings(ai.address()));
    const QString shot = QDir(home.path()).filePath(QStringLiteral("shot.png"));
    std::optional<ProgramProcess> program;
    program.emplace(display, QStringLiteral(QUORVEL_PROGRAM), home.path(), units.path());
    ASSERT_FALSE(placeWindow(display).isEmpty());
    ASSERT_TRUE(opensFirstApp(display, shot));
    const auto rest = [&] {
        xdotool(
            display,
            {QStringLiteral("mousemove"), QString::number(restingPointer.x()), QString::number(restingPointer.y())});
    };

    // The view bar's icons, the map's one marked, and the panel's tools: no words in either.
    const QRect viewBar(286, 114, 215, 28);
    const QRect panelTools(955, 130, 290, 26);
    const QRect verdict(912, 339, 40, 17);
    const auto reads = [](QRect box) { return [box](const QImage &now) { return readInk(now, box).contrast >= 4.5; }; };
    clickAt(display, QPoint(550, 26));
    ASSERT_TRUE(shows(display, shot, reads(QRect(375, 281, 85, 16)))) << "no keywords";
    clickAt(display, QPoint(420, 297));
    ASSERT_TRUE(shows(display, shot, reads(verdict))) << "no panel";
    clickAt(display, QPoint(413, 128));
    rest();
    // The map's sweet spot is named once the map stands.
    ASSERT_TRUE(shows(display, shot, reads(QRect(335, 290, 70, 14)))) << "no map";
    QImage before;
    ASSERT_TRUE(settles(display, shot, before));
    keep(before, QStringLiteral("before"));
    const auto sameView = [&](const QImage &now) {
        return now.copy(viewBar) == before.copy(viewBar) && now.copy(panelTools) == before.copy(panelTools);
    };
    // Shut, the settings leave that view and panel again (waited for: under a slow build
    // the page may still be drawing when the sidebar's heading shows).
    const auto shutSettings = [&] {
        pressKey(display, QStringLiteral("Escape"));
        EXPECT_TRUE(shows(display, shot, inkAt(sidebarHeading))) << "the settings never shut";
        rest();
        QImage now;
        shows(display, shot, [&](const QImage &shown) { return (now = shown, sameView(shown)); });
        return now;
    };

    ASSERT_TRUE(clickUntil(display, shot, settingsLabel, settingsOpen)) << "no settings";
    const QImage shut = shutSettings();
    keep(shut, QStringLiteral("shut"));
    EXPECT_TRUE(sameView(shut)) << "shut without a change, the settings left another page";

    ASSERT_TRUE(clickUntil(display, shot, settingsLabel, settingsOpen)) << "no settings";
    clickAt(display, languagePill);
    ASSERT_TRUE(shows(display, shot, inkAt(languageMenu))) << "no language menu";
    QImage opened;
    ASSERT_TRUE(settles(display, shot, opened)) << "the language menu never settled";
    pointAt(display, shot, russianEntry);
    clickAt(display, russianEntry);
    rest();
    EXPECT_TRUE(shows(display, shot, inkAt(russianLeadEnd))) << "the settings' words never changed";
    const QImage inRussian = shutSettings();
    keep(inRussian, QStringLiteral("in Russian"));
    EXPECT_TRUE(sameView(inRussian)) << "after the switch to Russian, the settings left another page";

    // Started again, the program opens the app it had open, on the overview.
    program.reset();
    program.emplace(display, QStringLiteral(QUORVEL_PROGRAM), home.path(), units.path());
    ASSERT_FALSE(placeWindow(display).isEmpty());
    ASSERT_TRUE(opensFirstApp(display, shot));
    ASSERT_TRUE(shows(display, shot, reads(QRect(305, 178, 70, 16)))) << "no overview after the restart";
    rest();
    QImage restarted;
    ASSERT_TRUE(settles(display, shot, restarted));
    keep(restarted, QStringLiteral("restarted"));
    EXPECT_FALSE(sameView(restarted)) << "the restart opened the keywords, not the overview";
}
