// The assistant chat in the real program on a private X display (xcb, no window manager),
// as a new user meets it, against an OpenAI-style stand-in played on loopback:
// - Ctrl+J opens the panel's welcome; a click on an example asks; the model reads the
//   keywords (the thinking row stands while it is asked again), answers with a card; the
//   reads fold open; Apply stars the phrase (sqlite3 reads it), a second press runs
//   nothing; after a restart the panel and the open chat come back (jq);
// - cards rejected (faded, Apply still offered), a removal that asks first and is
//   cancelled, a listing whose name is over the limit, in dark and light;
// - the panel shut while the answer runs: the toggle's ring, then its dot;
// - the AI off: the notice, whose button opens the settings at AI;
// - a failed answer said in the low score's colour, the composer's edge on focus.
// ImageMagick's import takes the screens (into QUORVEL_SHOT_DIR when set); the screen is
// waited on shot by shot, never by time.
#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/db/local_database.h"
#include "app/ui/core/theme.h"
#include "tests/app/ai/clients/ai_standin.h"
#include "tests/app/core/db/db_test_support.h"
#include "tests/program/program_settings.h"
#include "tests/program/screen_driver.h"
#include "tests/program/x_display.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using Json = nlohmann::ordered_json;

namespace {

AiStandIn::Reply modelSays(const Json &answer)
{
    return AiStandIn::json(Json{{"choices", Json::array({{{"message", {{"content", answer.dump()}}}}})}});
}

// The model reads the app's keywords first, then answers with a proposal to star one.
AiStandIn::Reply playedModel(const AiStandIn::Request &request)
{
    const std::string user = request.json().at("messages").back().at("content").get<std::string>();
    if (user.find("What you read for this answer:") == std::string::npos)
        return modelSays(Json{
            {"reads",
             Json::array({{{"action", "keywords_list"}, {"arguments", R"({"app": "Budget Buddy", "market": "us"})"}}})},
            {"reply", ""},
            {"proposals", Json::array()}});
    return modelSays(Json{
        {"reads", Json::array()},
        {"reply", "You track **2** keywords in the United States."},
        {"proposals",
         Json::array(
             {{{"action", "keywords_star"},
               {"arguments", R"({"app": "Budget Buddy", "keywords": [{"keyword": "budget planner", "market": "us"}]})"},
               {"why", "It is the phrase the listing holds best."}}})}});
}

// An answer with three cards: a star to reject, a removal to cancel, and a listing whose
// name is one character over the App Store's 30.
AiStandIn::Reply cardsModel(const AiStandIn::Request &)
{
    const auto card = [](const char *action, const char *arguments, const char *why) {
        return Json{{"action", action}, {"arguments", arguments}, {"why", why}};
    };
    return modelSays(Json{
        {"reads", Json::array()},
        {"reply", "Three changes."},
        {"proposals",
         Json::array(
             {card("keywords_star", R"({"app": "Budget Buddy", "keywords": [{"keyword": "money", "market": "us"}]})",
                   "Star it."),
              card("keywords_remove", R"({"app": "Budget Buddy", "keywords": [{"keyword": "money", "market": "us"}]})",
                   "It brings nothing."),
              card("listing_save",
                   R"({"app": "Budget Buddy", "market": "us", "name": "Budget Buddy Planner Pro Max XL"})",
                   "A longer name.")})}});
}

// "Budget Buddy" in the App Store us with two tracked phrases; the AI on the stand-in.
void seedHome(const QString &home, const QString &aiAddress, EThemeMode theme = EThemeMode::dark,
              EAiMode aiMode = EAiMode::ai)
{
    const QByteArray previous = qgetenv("QUORVEL_HOME");
    qputenv("QUORVEL_HOME", home.toUtf8());
    {
        LocalDatabase db(LocalDatabase::defaultFilePath());
        AppsRepository apps(db);
        KeywordsStore keywords(db);
        TrackedApp app;
        app.id = QStringLiteral("a1");
        app.storeId = QStringLiteral("1006");
        app.name = QStringLiteral("Budget Buddy");
        app.developer = QStringLiteral("Money Mind");
        app.markets = {QStringLiteral("us")};
        app.since = QDateTime::fromSecsSinceEpoch(100);
        await(apps.addApp(app));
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
    AppSettings settings;
    routeEveryStore(settings);
    settings.themeMode = theme;
    AiConnection connection;
    connection.id = QStringLiteral("played");
    connection.service = EAiService::otherService;
    connection.name = QStringLiteral("Played");
    connection.address = aiAddress;
    connection.context = 200000;
    settings.aiMode = aiMode;
    settings.aiConnections = {connection};
    settings.aiSmart = AiRoleChoice{QStringLiteral("played"), QStringLiteral("m1"), EAiEffort::auto_};
    ASSERT_TRUE(writeHomeSettings(home, settings));
    markOnboardingDone(home);
}

QString jqOf(const QString &file, const QString &filter)
{
    QProcess process;
    process.start(QStringLiteral("jq"), {QStringLiteral("-c"), filter, file});
    process.waitForFinished(15000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Places on the 1280 x 800 window (no frame) with the panel open.
const QPoint firstExample(1089, 550);
const QRect firstExampleText(975, 542, 230, 16);
const QRect thinkingRow(914, 640, 340, 40); // above the composer, while an answer runs
const QRect welcomeHeading(990, 394, 200, 20); // "Ask about your apps", with the AI ready
const QRect offNoticeTitle(914, 688, 100, 18);
const QPoint composerField(1000, 720);
const QRect composerTopEdge(960, 700, 240, 4);
const QRect feedBottom(912, 560, 350, 130); // the feed's last lines, above the composer
const QRect toggle(1228, 6, 44, 40); // the chat's toggle, the panel shut
const QRect toggleDot(1254, 8, 12, 12);
const QPoint openSettings(978, 769);
const QPoint aiSectionRow(300, 364); // in the settings' list of sections, right of the names
const int sectionRowStep = 44;
const QPoint panelGround(1100, 200);
const QPoint bubbleInside(1001, 405); // left of the question's text, inside its bubble
const int appliedDrop = 18; // the buttons' row less the outcome line
const int appliedRise = 14; // what stands above the card, lower once it is applied
const QPoint readsFold(956, 469);
const QPoint applyButton(962, 651);
const QRect answerLine(912, 430, 320, 22); // the answer's one line of text
const int readLine = 18; // the height of one read's line, open

// Cards of the three-card answer, scrolled to the bottom.
const QRect nameCount(926, 546, 72, 14);
const QRect checkLine(926, 608, 280, 16);
const QRect starValue(926, 118, 160, 18);
// Rejected, the card has a line more: the feed's bottom stays, what is above it rises.
const QRect starValueRejected = starValue.translated(0, -22);
const QRect starApply(934, 152, 56, 22);
const QPoint starReject(1040, 163);
const QPoint removeApply(962, 367);
const QPoint confirmCancel(720, 475);
const QPoint dialogTitle(460, 318);

bool near(QRgb a, QRgb b, int within = 6)
{
    return std::abs(qRed(a) - qRed(b)) <= within && std::abs(qGreen(a) - qGreen(b)) <= within &&
        std::abs(qBlue(a) - qBlue(b)) <= within;
}

bool hasInk(const QImage &shot, QRect area, QRgb colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (near(shot.pixel(x, y), colour, 24))
                return true;
    return false;
}

// The lightness of the lightest pixel of the area.
int brightest(const QImage &shot, QRect area)
{
    int most = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            most = std::max(most, qGray(shot.pixel(x, y)));
    return most;
}

int darkest(const QImage &shot, QRect area)
{
    int least = 255;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            least = std::min(least, qGray(shot.pixel(x, y)));
    return least;
}

// Whether text is drawn in the area: ink that stands out of its ground.
bool hasText(const QImage &shot, QRect area)
{
    return brightest(shot, area) - darkest(shot, area) > 100;
}

// The welcome's heading drawn where the window before Ctrl+J showed something else: the
// overview's own controls may stand in that place while the panel is shut.
bool welcomeShownOver(const QImage &now, const QImage &before)
{
    return hasText(now, welcomeHeading) && now.copy(welcomeHeading) != before.copy(welcomeHeading);
}

// The shell drawn whole: the sidebar's app and the overview's first card. Keys go to the
// program only once it is.
bool shellShown(const QImage &now)
{
    return hasText(now, QRect(60, 140, 100, 16)) && hasText(now, QRect(305, 140, 70, 16));
}

// The colour `top` (with its alpha) laid over the opaque `bottom`.
QRgb over(QRgb top, QRgb bottom)
{
    const double a = qAlpha(top) / 255.0;
    const auto mix = [a](int t, int b) { return int(std::lround(t * a + b * (1 - a))); };
    return qRgb(mix(qRed(top), qRed(bottom)), mix(qGreen(top), qGreen(bottom)), mix(qBlue(top), qBlue(bottom)));
}

} // namespace

TEST(ChatProgram, ANewUserAsksAppliesAProposalAndFindsTheChatAfterARestart)
{
    XDisplay display(1280, 800);
    ASSERT_TRUE(display.isRunning());
    QTemporaryDir home;
    QTemporaryDir units;
    const QString shots = shotDirectory(home.path());
    const QString shot = QDir(shots).filePath(QStringLiteral("chat_program.png"));
    const auto keep = [&](const QString &name) {
        keepShot(shot, QDir(shots).filePath(QStringLiteral("chat_%1.png").arg(name)));
    };
    // The second round waits for the test to see the running answer: the thinking row with
    // its round and Stop, above the composer.
    bool readingSeen = false;
    AiStandIn ai([&](const AiStandIn::Request &request) {
        if (ai.requests().size() == 2) {
            readingSeen = shows(display, shot, [](const QImage &now) { return hasText(now, thinkingRow); });
            keep(QStringLiteral("reading"));
        }
        return playedModel(request);
    });
    seedHome(home.path(), ai.address());
    const QString database = QDir(home.path()).filePath(QStringLiteral("quorvel_app_db.sqlite"));
    const QString preferences = QDir(home.path()).filePath(QStringLiteral("preferences.json"));

    auto program =
        std::make_unique<ProgramProcess>(display, QStringLiteral(QUORVEL_PROGRAM), home.path(), units.path());
    ASSERT_FALSE(placeWindow(display).isEmpty());
    QImage screen;
    ASSERT_TRUE(shows(display, shot, shellShown));
    ASSERT_TRUE(settles(display, shot, screen));
    keep(QStringLiteral("shell"));
    const QImage shell = screen;

    // Ctrl+J: the panel opens on the right with its welcome.
    pressKey(display, QStringLiteral("ctrl+j"));
    ASSERT_TRUE(shows(display, shot, [&](const QImage &now) { return welcomeShownOver(now, shell); }));
    ASSERT_TRUE(settles(display, shot, screen));
    keep(QStringLiteral("welcome"));

    // One click on the first example asks; the model reads, then answers with a card.
    ASSERT_TRUE(shows(display, shot, [](const QImage &now) { return hasText(now, firstExampleText); }));
    ASSERT_TRUE(settles(display, shot, screen));
    clickAt(display, firstExample);
    ASSERT_TRUE(spinUntil([&] { return ai.requests().size() == 2; }, std::chrono::seconds(60)));
    ASSERT_TRUE(settles(display, shot, screen));
    keep(QStringLiteral("answer"));
    EXPECT_TRUE(readingSeen);
    EXPECT_EQ(sqliteShell(database, QStringLiteral("SELECT group_concat(role) FROM d_b_chat_message_items")),
              QStringLiteral("user,assistant"));
    // The question's bubble on the selected fill, laid over the panel's ground.
    const Palette palette = buildAppTheme(true, false).palette;
    const QRgb ground = screen.pixel(panelGround);
    const QRgb bubbleFill = over(palette.rgba(PaletteRole::selectedFill), ground);
    ASSERT_FALSE(near(bubbleFill, ground));
    EXPECT_TRUE(near(screen.pixel(bubbleInside), bubbleFill)) << std::hex << screen.pixel(bubbleInside);

    // The reads fold open under the answer.
    const QImage folded = screen;
    clickAt(display, readsFold);
    ASSERT_TRUE(shows(display, shot, [&](const QImage &now) { return now != folded; }));
    ASSERT_TRUE(settles(display, shot, screen));
    keep(QStringLiteral("reads"));
    // The read's line came in above the card: the answer's text stands one line higher.
    EXPECT_EQ(screen.copy(answerLine.translated(0, -readLine)), folded.copy(answerLine));
    EXPECT_NE(screen.copy(answerLine), folded.copy(answerLine));
    clickAt(display, readsFold - QPoint(0, readLine));
    ASSERT_TRUE(
        shows(display, shot, [&](const QImage &now) { return now.copy(answerLine) == folded.copy(answerLine); }));

    // Apply stars the phrase; a second press on the same place runs nothing again.
    clickAt(display, applyButton);
    ASSERT_TRUE(spinUntil(
        [&] {
            return sqliteShell(database, QStringLiteral("SELECT favorite FROM d_b_keyword_items WHERE uid = 'k1'")) ==
                QLatin1String("1");
        },
        std::chrono::seconds(30)));
    ASSERT_TRUE(settles(display, shot, screen));
    keep(QStringLiteral("applied"));
    EXPECT_EQ(sqliteShell(database, QStringLiteral("SELECT state FROM d_b_chat_proposal_items")),
              QStringLiteral("applied"));
    const QString outcome = sqliteShell(database, QStringLiteral("SELECT updated_at FROM d_b_chat_proposal_items"));
    clickAt(display, applyButton);
    // The reads folded open and shut after it: once they are, the press was handled. The
    // card then stands applied as before, no spinner: no apply runs, none left a write to come.
    const QImage applied = screen;
    clickAt(display, readsFold + QPoint(0, appliedRise));
    ASSERT_TRUE(shows(display, shot, [&](const QImage &now) { return now != applied; }));
    clickAt(display, readsFold + QPoint(0, appliedRise - readLine));
    ASSERT_TRUE(shows(display, shot, [&](const QImage &now) { return now == applied; }));
    EXPECT_EQ(sqliteShell(database, QStringLiteral("SELECT updated_at FROM d_b_chat_proposal_items")), outcome);
    EXPECT_EQ(sqliteShell(database, QStringLiteral("SELECT favorite FROM d_b_keyword_items WHERE uid = 'k2'")),
              QStringLiteral("0"));
    EXPECT_EQ(ai.requests().size(), 2);

    // A restart over the same home: the panel open on the same chat.
    const QString chatId = sqliteShell(database, QStringLiteral("SELECT id FROM d_b_chat_items"));
    EXPECT_EQ(jqOf(preferences, QStringLiteral("[.chatOpen.value, .chat.value]")),
              QStringLiteral("[true,\"%1\"]").arg(chatId));
    program->stop();
    program = std::make_unique<ProgramProcess>(display, QStringLiteral(QUORVEL_PROGRAM), home.path(), units.path());
    ASSERT_FALSE(placeWindow(display).isEmpty());
    // The card is shorter once applied: the question stands lower.
    ASSERT_TRUE(shows(display, shot, [&](const QImage &now) {
        return near(now.pixel(bubbleInside + QPoint(0, appliedDrop)), bubbleFill);
    }));
    ASSERT_TRUE(settles(display, shot, screen));
    keep(QStringLiteral("restarted"));
    EXPECT_TRUE(program->isRunning());
}

TEST(ChatProgram, CardsAreRejectedConfirmedAndCheckedAsTheyAsk)
{
    for (const bool dark : {true, false}) {
        const QString theme = QLatin1String(dark ? "dark" : "light");
        SCOPED_TRACE(theme.toStdString());
        XDisplay display(1280, 800);
        ASSERT_TRUE(display.isRunning());
        AiStandIn ai(&cardsModel);
        QTemporaryDir home;
        QTemporaryDir units;
        seedHome(home.path(), ai.address(), dark ? EThemeMode::dark : EThemeMode::light);
        const QString shots = shotDirectory(home.path());
        const QString shot = QDir(shots).filePath(QStringLiteral("chat_program_cards_%1.png").arg(theme));
        const auto keep = [&](const QString &name) {
            keepShot(shot, QDir(shots).filePath(QStringLiteral("chat_cards_%1_%2.png").arg(theme, name)));
        };
        const QString database = QDir(home.path()).filePath(QStringLiteral("quorvel_app_db.sqlite"));
        ProgramProcess program(display, QStringLiteral(QUORVEL_PROGRAM), home.path(), units.path());
        ASSERT_FALSE(placeWindow(display).isEmpty());
        QImage screen;
        ASSERT_TRUE(shows(display, shot, shellShown));
        ASSERT_TRUE(settles(display, shot, screen));
        const QImage shut = screen;
        pressKey(display, QStringLiteral("ctrl+j"));
        ASSERT_TRUE(shows(display, shot, [&](const QImage &now) { return welcomeShownOver(now, shut); }));
        ASSERT_TRUE(shows(display, shot, [](const QImage &now) { return hasText(now, firstExampleText); }));
        ASSERT_TRUE(settles(display, shot, screen));
        clickAt(display, firstExample);
        ASSERT_TRUE(spinUntil([&] { return ai.requests().size() == 1; }, std::chrono::seconds(60)));
        ASSERT_TRUE(spinUntil([&] {
            return sqliteShell(database, QStringLiteral("SELECT count(*) FROM d_b_chat_proposal_items")) == "3";
        }));
        ASSERT_TRUE(settles(display, shot, screen));
        keep(QStringLiteral("answer"));
        const Palette palette = buildAppTheme(dark, false).palette;

        // The listing's name is over the limit: its count in the low score's colour, and the
        // store rules' check line under it.
        EXPECT_TRUE(hasInk(screen, nameCount, palette.rgba(PaletteRole::scoreLow) | 0xFF000000u));
        EXPECT_TRUE(hasInk(screen, checkLine, palette.rgba(PaletteRole::scoreLow) | 0xFF000000u));

        // Reject: the card fades, its Apply stays.
        const int brightBefore = brightest(screen, starValue);
        const int darkestBefore = darkest(screen, starValue);
        clickAt(display, starReject);
        ASSERT_TRUE(spinUntil([&] {
            return sqliteShell(database,
                               QStringLiteral("SELECT state FROM d_b_chat_proposal_items WHERE position = 0")) ==
                "rejected";
        }));
        ASSERT_TRUE(settles(display, shot, screen));
        keep(QStringLiteral("rejected"));
        // Dark text fades towards the light ground, light text towards the dark one.
        if (dark)
            EXPECT_LT(brightest(screen, starValueRejected), brightBefore - 20);
        else
            EXPECT_GT(darkest(screen, starValueRejected), darkestBefore + 20);
        EXPECT_GT(std::abs(brightest(screen, starApply) - darkest(screen, starApply)), 40); // its label is drawn

        // Removing asks first; Cancel changes nothing.
        clickAt(display, removeApply);
        ASSERT_TRUE(settles(display, shot, screen));
        keep(QStringLiteral("confirm"));
        const QImage asking = screen;
        clickAt(display, confirmCancel);
        ASSERT_TRUE(shows(display, shot,
                          [&](const QImage &now) { return now.pixel(dialogTitle) != asking.pixel(dialogTitle); }));
        ASSERT_TRUE(settles(display, shot, screen));
        EXPECT_EQ(sqliteShell(database, QStringLiteral("SELECT count(*) FROM d_b_keyword_items")), QStringLiteral("2"));
        EXPECT_EQ(sqliteShell(database, QStringLiteral("SELECT state FROM d_b_chat_proposal_items WHERE position = 1")),
                  QStringLiteral("proposed"));
    }
}

// The panel shut while the model thinks: the toggle shows the answer running, then, with
// the answer stored, its unread dot.
TEST(ChatProgram, AnAnswerGoesOnWithThePanelShutAndLeavesADot)
{
    XDisplay display(1280, 800);
    ASSERT_TRUE(display.isRunning());
    QTemporaryDir home;
    QTemporaryDir units;
    const QString shots = shotDirectory(home.path());
    const QString shot = QDir(shots).filePath(QStringLiteral("chat_program_shut.png"));
    const auto keep = [&](const QString &name) {
        keepShot(shot, QDir(shots).filePath(QStringLiteral("chat_shut_%1.png").arg(name)));
    };
    QImage idle;
    bool ringSeen = false;
    // The model's one answer waits until the test has seen the toggle while it runs.
    AiStandIn ai([&](const AiStandIn::Request &) {
        pressKey(display, QStringLiteral("ctrl+j"));
        ringSeen = shows(display, shot, [&](const QImage &now) { return now.copy(toggle) != idle.copy(toggle); });
        keep(QStringLiteral("ring"));
        return modelSays(Json{{"reads", Json::array()}, {"reply", "Done."}, {"proposals", Json::array()}});
    });
    seedHome(home.path(), ai.address());
    const QString database = QDir(home.path()).filePath(QStringLiteral("quorvel_app_db.sqlite"));
    ProgramProcess program(display, QStringLiteral(QUORVEL_PROGRAM), home.path(), units.path());
    ASSERT_FALSE(placeWindow(display).isEmpty());
    ASSERT_TRUE(shows(display, shot, shellShown));
    ASSERT_TRUE(settles(display, shot, idle));
    keep(QStringLiteral("idle"));
    pressKey(display, QStringLiteral("ctrl+j"));
    QImage screen;
    ASSERT_TRUE(shows(display, shot, [&](const QImage &now) { return welcomeShownOver(now, idle); }));
    ASSERT_TRUE(shows(display, shot, [](const QImage &now) { return hasText(now, firstExampleText); }));
    ASSERT_TRUE(settles(display, shot, screen));
    clickAt(display, firstExample);
    ASSERT_TRUE(spinUntil(
        [&] {
            return sqliteShell(database, QStringLiteral("SELECT group_concat(role) FROM d_b_chat_message_items")) ==
                "user,assistant";
        },
        std::chrono::seconds(60)));
    EXPECT_TRUE(ringSeen);
    // The dot stands still where the ring turned.
    ASSERT_TRUE(settles(display, shot, screen));
    keep(QStringLiteral("dot"));
    EXPECT_NE(screen.copy(toggle), idle.copy(toggle));
    EXPECT_GT(brightest(screen, toggleDot), brightest(idle, toggleDot) + 60);
    // Opening the panel reads the answer: the dot goes.
    pressKey(display, QStringLiteral("ctrl+j"));
    ASSERT_TRUE(settles(display, shot, screen));
    pressKey(display, QStringLiteral("ctrl+j"));
    ASSERT_TRUE(shows(display, shot, [&](const QImage &now) { return now.copy(toggle) == idle.copy(toggle); }));
}

// With the AI off the panel says so, and its button opens the settings at AI.
TEST(ChatProgram, WithTheAiOffTheNoticeOpensTheSettingsAtAi)
{
    XDisplay display(1280, 800);
    ASSERT_TRUE(display.isRunning());
    AiStandIn ai;
    QTemporaryDir home;
    QTemporaryDir units;
    seedHome(home.path(), ai.address(), EThemeMode::dark, EAiMode::manual);
    const QString shots = shotDirectory(home.path());
    const QString shot = QDir(shots).filePath(QStringLiteral("chat_program_off.png"));
    const auto keep = [&](const QString &name) {
        keepShot(shot, QDir(shots).filePath(QStringLiteral("chat_off_%1.png").arg(name)));
    };
    ProgramProcess program(display, QStringLiteral(QUORVEL_PROGRAM), home.path(), units.path());
    ASSERT_FALSE(placeWindow(display).isEmpty());
    ASSERT_TRUE(shows(display, shot, shellShown));
    QImage screen;
    ASSERT_TRUE(settles(display, shot, screen));
    pressKey(display, QStringLiteral("ctrl+j"));
    ASSERT_TRUE(shows(display, shot, [](const QImage &now) { return hasText(now, offNoticeTitle); }));
    ASSERT_TRUE(settles(display, shot, screen));
    keep(QStringLiteral("notice"));
    // No example is offered to ask with: the welcome has no buttons.
    EXPECT_EQ(screen.copy(QRect(920, 540, 340, 120)).pixel(170, 10), screen.pixel(panelGround));
    const QImage notice = screen;
    clickAt(display, openSettings);
    ASSERT_TRUE(shows(display, shot, [&](const QImage &now) { return now.pixel(700, 300) != notice.pixel(700, 300); }));
    ASSERT_TRUE(settles(display, shot, screen));
    keep(QStringLiteral("settings"));
    // The settings stand at AI: its row of the section list is the marked one.
    EXPECT_NE(screen.pixel(aiSectionRow), screen.pixel(aiSectionRow - QPoint(0, sectionRowStep)));
    EXPECT_EQ(screen.pixel(aiSectionRow - QPoint(0, sectionRowStep)),
              screen.pixel(aiSectionRow - QPoint(0, 2 * sectionRowStep)));
    EXPECT_EQ(ai.requests().size(), 0);
}

// A failed answer is said in the feed in the low score's colour; the composer's edge is
// strong while it has the focus.
TEST(ChatProgram, AFailureIsSaidInTheFeedAndTheFocusedComposerShowsIt)
{
    XDisplay display(1280, 800);
    ASSERT_TRUE(display.isRunning());
    AiStandIn ai([](const AiStandIn::Request &) {
        return AiStandIn::json(Json{{"error", {{"message", "no such model"}}}}, 400);
    });
    QTemporaryDir home;
    QTemporaryDir units;
    seedHome(home.path(), ai.address());
    const QString shots = shotDirectory(home.path());
    const QString shot = QDir(shots).filePath(QStringLiteral("chat_program_failure.png"));
    const auto keep = [&](const QString &name) {
        keepShot(shot, QDir(shots).filePath(QStringLiteral("chat_failure_%1.png").arg(name)));
    };
    const QString database = QDir(home.path()).filePath(QStringLiteral("quorvel_app_db.sqlite"));
    ProgramProcess program(display, QStringLiteral(QUORVEL_PROGRAM), home.path(), units.path());
    ASSERT_FALSE(placeWindow(display).isEmpty());
    ASSERT_TRUE(shows(display, shot, shellShown));
    QImage screen;
    ASSERT_TRUE(settles(display, shot, screen));
    const QImage shut = screen;
    pressKey(display, QStringLiteral("ctrl+j"));
    ASSERT_TRUE(shows(display, shot, [&](const QImage &now) { return welcomeShownOver(now, shut); }));
    ASSERT_TRUE(settles(display, shot, screen));
    const QImage unfocused = screen;
    clickAt(display, composerField);
    ASSERT_TRUE(shows(display, shot,
                      [&](const QImage &now) { return now.copy(composerTopEdge) != unfocused.copy(composerTopEdge); }));
    typeText(display, QStringLiteral("Why?"));
    pressKey(display, QStringLiteral("Return"));
    ASSERT_TRUE(spinUntil(
        [&] {
            return sqliteShell(database, QStringLiteral("SELECT group_concat(role) FROM d_b_chat_message_items")) ==
                "user,failure";
        },
        std::chrono::seconds(60)));
    ASSERT_TRUE(settles(display, shot, screen));
    keep(QStringLiteral("said"));
    const Palette palette = buildAppTheme(true, false).palette;
    EXPECT_TRUE(hasInk(screen, feedBottom, palette.rgba(PaletteRole::scoreLow) | 0xFF000000u));
    EXPECT_FALSE(hasInk(unfocused, feedBottom, palette.rgba(PaletteRole::scoreLow) | 0xFF000000u));
}
