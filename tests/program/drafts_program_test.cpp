// The real Quorvel program on a private X display (xcb, no window manager) over a fresh
// home routed to the fake store, with the App Store app "Budget Buddy" in "us" and "gb"
// (one listing language), its listing read and a stored draft of three AI variants and
// one of the user's own. Without an AI connection the drafts tab shows only the notice
// that asks for one; with the AI stand-in as the smart model it shows the draft: its
// cards and the phrase plan table. Choosing a variant stores the choice (the sqlite3
// program and jq read the payload), copying puts its text where `xclip -o` reads it, and
// trying it shows it in the listing tab. In dark and light the page's ground is probed in
// the theme's colour. ImageMagick's import takes the screens (into QUORVEL_SHOT_DIR when
// set); the screen is waited on shot by shot, never by time.
#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/db/local_database.h"
#include "app/core/settings/settings_json.h"
#include "app/keywords/drafts/draft_store.h"
#include "app/keywords/drafts/variant_text.h"
#include "app/sources/markets/listing_locales.h"
#include "app/ui/core/theme.h"
#include "tests/app/ai/clients/ai_standin.h"
#include "tests/app/core/db/db_test_support.h"
#include "tests/app/ui/adding/store_home.h"
#include "tests/program/program_settings.h"
#include "tests/program/screen_driver.h"
#include "tests/program/x_display.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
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

bool hasInk(const QImage &shot, QRect area, QRgb colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (near(shot.pixel(x, y), colour))
                return true;
    return false;
}

DraftVariant variant(const char *id, EDraftGoal goal, const char *name, const char *subtitle, const char *keywords)
{
    DraftVariant v;
    v.id = QString::fromLatin1(id);
    v.goal = goal;
    v.name = QString::fromUtf8(name);
    v.subtitle = QString::fromUtf8(subtitle);
    v.keywords = QString::fromUtf8(keywords);
    return v;
}

PhrasePlanRow phrase(const char *text, int volume, int difficulty, std::optional<int> rank)
{
    PhrasePlanRow row;
    row.phrase = QString::fromLatin1(text);
    row.volume = volume;
    row.difficulty = difficulty;
    row.rank = rank;
    return row;
}

ListingDraft seededDraft()
{
    ListingDraft d;
    d.appId = QStringLiteral("a1");
    d.marketCode = QStringLiteral("us");
    d.createdAt = QDateTime(QDate(2026, 12, 20), QTime(9, 30), Qt::UTC);
    d.baseName = QStringLiteral("Budget Buddy");
    d.baseSubtitle = QStringLiteral("Plan every coin");
    d.baseKeywords = QStringLiteral("money,planner");
    d.evidence = {phrase("budget planner", 62, 35, 14), phrase("money tracker", 48, 52, std::nullopt),
                  phrase("expense app", 30, 28, 40), phrase("bill reminder", 22, 20, std::nullopt)};
    d.lists = DraftBrandWords{{QStringLiteral("buddy")}, {}, {}};
    DraftVariant reach = variant("v1", EDraftGoal::reach, "Budget Buddy: Money Tracker", "Budget planner & bills",
                                 "expense,app,reminder,bill");
    DraftVariant top =
        variant("v2", EDraftGoal::top, "Budget Planner – Buddy", "Money tracker, bills", "expense,app,coin");
    top.review = EDraftReview::done;
    top.fixes = {DraftChange{EListingField::subtitle, QStringLiteral("Money tracker, bills"),
                             QStringLiteral("Money tracker & bill reminder"), QStringLiteral("adds a phrase"), false}};
    DraftVariant brand =
        variant("v3", EDraftGoal::brand, "Budget Buddy", "Money tracker & budget planner", "expense,bill,reminder");
    DraftVariant own = variant("o1", EDraftGoal::own, "Budget Buddy 🌱 <b>&</b>", "Plan every coin", "money,planner");
    d.variants = {reach, top, brand, own};
    d.aiPick = QStringLiteral("v1");
    return d;
}

// The app in "us" and "gb", its listing read, its draft stored; the theme and, when
// given, the AI stand-in as the smart model in the home's settings.
void seedHome(const QString &home, EThemeMode mode, const std::optional<QString> &aiAddress)
{
    // The rows' listing keys are the languages of the markets, as the program knows them.
    installMarketLanguageLookup();
    const QByteArray previous = qgetenv("QUORVEL_HOME");
    qputenv("QUORVEL_HOME", home.toUtf8());
    {
        LocalDatabase db(LocalDatabase::defaultFilePath());
        AppsRepository apps(db);
        TrackedApp app;
        app.id = QStringLiteral("a1");
        app.storeId = QStringLiteral("1006");
        app.name = QStringLiteral("Budget Buddy");
        app.developer = QStringLiteral("Money Mind");
        app.markets = {QStringLiteral("us"), QStringLiteral("gb")};
        app.since = QDateTime::fromSecsSinceEpoch(100);
        await(apps.addApp(app));
        ListingsStore listings(db);
        StoreListing listing;
        listing.appId = app.id;
        listing.marketCode = QStringLiteral("us");
        listing.name = QStringLiteral("Budget Buddy");
        listing.subtitle = QStringLiteral("Plan every coin");
        listing.keywords = QStringLiteral("money,planner");
        listing.description = QStringLiteral("Plan every coin.");
        listing.readAt = QDateTime(QDate(2026, 12, 19), QTime(8, 0), Qt::UTC);
        await(listings.saveListing(listing));
        DraftStore drafts(db);
        await(drafts.saveDraft(seededDraft()));
    }
    qputenv("QUORVEL_HOME", previous);
    const std::string path = QDir(home).filePath(QStringLiteral("settings.json")).toStdString();
    AppSettings settings = settingsFromJson(nlohmann::ordered_json::parse(std::ifstream(path)));
    settings.themeMode = mode;
    if (aiAddress) {
        AiConnection connection;
        connection.id = QStringLiteral("smart");
        connection.service = EAiService::otherService;
        connection.name = QStringLiteral("Smart");
        connection.address = *aiAddress;
        connection.context = 200000;
        settings.aiMode = EAiMode::ai;
        settings.aiConnections = {connection};
        settings.aiSmart = AiRoleChoice{QStringLiteral("smart"), QStringLiteral("m1"), EAiEffort::auto_};
    }
    ASSERT_TRUE(writeHomeSettings(home, settings));
}

QString clipboardText(const XDisplay &display)
{
    return runOnDisplay(display, QStringLiteral("xclip"),
                        {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
}

QString jqOfPayload(const QString &database, const QString &filter)
{
    const QString payload =
        sqliteShell(database, QStringLiteral("SELECT payload FROM d_b_proposal_items WHERE app_id = 'a1'"));
    QProcess jq;
    jq.start(QStringLiteral("jq"), {QStringLiteral("-c"), filter});
    jq.write(payload.toUtf8());
    jq.closeWriteChannel();
    jq.waitForFinished(10000);
    return QString::fromUtf8(jq.readAllStandardOutput()).trimmed();
}

// Places on the 1280 x 800 window (no frame).
const QPoint draftsTab(788, 26);
const QPoint listingTab(664, 26);
const QRect pageGround(1000, 700, 40, 40);
const QRect writeButton(700, 122, 110, 24);
const QPoint chooseFirst(377, 474);
// The first card's buttons once it is chosen.
const QPoint tryChosen(487, 474);
const QPoint copyChosen(581, 474);
const QPoint editChosen(659, 474);
const QRect listingBanner(292, 180, 8, 40);
// The first card while it is edited.
const QPoint nameField(700, 527);
const QRect nameCounter(1180, 498, 56, 16);
const QPoint saveEdit(333, 474);
const QRect firstBadges(440, 428, 190, 20);

struct Screen
{
    Screen(const XDisplay &display, const QString &shots, const QString &theme)
        : display(display)
        , shots(shots)
        , theme(theme)
        , shot(QDir(shots).filePath(QStringLiteral("drafts_program.png")))
    {}
    QImage settled()
    {
        QImage now;
        EXPECT_TRUE(settles(display, shot, now));
        return now;
    }
    void keep(const QString &name)
    {
        const QString to = QDir(shots).filePath(QStringLiteral("drafts_%1_%2.png").arg(theme, name));
        QFile::remove(to);
        QFile::copy(shot, to);
    }

    const XDisplay &display;
    QString shots;
    QString theme;
    QString shot;
};

QString shotFolder(const QString &home)
{
    return qEnvironmentVariableIsSet("QUORVEL_SHOT_DIR") ? qEnvironmentVariable("QUORVEL_SHOT_DIR") : home;
}

} // namespace

TEST(DraftsProgram, WithoutAnAiTheTabShowsOnlyTheNotice)
{
    for (const EThemeMode mode : {EThemeMode::dark, EThemeMode::light}) {
        const bool dark = mode == EThemeMode::dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        XDisplay display(1280, 800);
        ASSERT_TRUE(display.isRunning());
        StoreHome home(10, false);
        ASSERT_TRUE(home.isReady());
        seedHome(home.path(), mode, std::nullopt);
        QTemporaryDir units;
        Screen screen(display, shotFolder(home.path()), QLatin1String(dark ? "dark" : "light"));
        const Palette palette = buildAppTheme(dark, false).palette;
        const QRgb ground = palette.rgba(PaletteRole::background) | 0xFF000000u;
        markOnboardingDone(home.path());
        ProgramProcess program(display, QStringLiteral(QUORVEL_PROGRAM), home.path(), units.path());
        ASSERT_FALSE(placeWindow(display).isEmpty());
        ASSERT_TRUE(opensFirstApp(display, screen.shot)) << "no page for the app";
        screen.settled();
        clickAt(display, draftsTab);
        const QImage page = screen.settled();
        screen.keep(QStringLiteral("noai"));
        EXPECT_TRUE(near(page.pixel(pageGround.center()), ground)) << std::hex << page.pixel(pageGround.center());
        // No head and no draft: the stored draft waits for a connection.
        EXPECT_FALSE(hasInk(page, writeButton, palette.rgba(PaletteRole::text) | 0xFF000000u));
    }
}

TEST(DraftsProgram, TheDraftsCardsChooseCopyAndTryAVariant)
{
    for (const EThemeMode mode : {EThemeMode::dark, EThemeMode::light}) {
        const bool dark = mode == EThemeMode::dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        XDisplay display(1280, 800);
        ASSERT_TRUE(display.isRunning());
        StoreHome home(10, false);
        ASSERT_TRUE(home.isReady());
        AiStandIn ai;
        seedHome(home.path(), mode, ai.address());
        QTemporaryDir units;
        Screen screen(display, shotFolder(home.path()), QLatin1String(dark ? "dark" : "light"));
        const Palette palette = buildAppTheme(dark, false).palette;
        const QRgb ground = palette.rgba(PaletteRole::background) | 0xFF000000u;
        const QRgb low = palette.rgba(PaletteRole::scoreLow) | 0xFF000000u;
        const QString database = QDir(home.path()).filePath(QStringLiteral("quorvel_app_db.sqlite"));
        markOnboardingDone(home.path());
        ProgramProcess program(display, QStringLiteral(QUORVEL_PROGRAM), home.path(), units.path());
        ASSERT_FALSE(placeWindow(display).isEmpty());
        ASSERT_TRUE(opensFirstApp(display, screen.shot)) << "no page for the app";
        screen.settled();
        clickAt(display, draftsTab);
        QImage page = screen.settled();
        screen.keep(QStringLiteral("draft"));
        EXPECT_TRUE(near(page.pixel(pageGround.center()), ground));
        EXPECT_TRUE(hasInk(page, firstBadges, palette.rgba(PaletteRole::scoreHigh) | 0xFF000000u))
            << "the recommended badge";

        clickAt(display, chooseFirst);
        ASSERT_TRUE(spinUntil([&] { return jqOfPayload(database, QStringLiteral(".chosen")) == "\"v1\""; }))
            << jqOfPayload(database, QStringLiteral(".chosen")).toStdString();
        page = screen.settled();
        screen.keep(QStringLiteral("chosen"));

        clickAt(display, copyChosen);
        const DraftVariant first = seededDraft().variants[0];
        const QString text = variantTextLines(first, EStore::appStore, variantTextLabels(EStore::appStore));
        ASSERT_TRUE(spinUntil([&] { return clipboardText(display) == text.trimmed(); }))
            << clipboardText(display).toStdString();

        clickAt(display, tryChosen);
        page = screen.settled();
        screen.keep(QStringLiteral("tried"));
        EXPECT_FALSE(near(page.pixel(listingBanner.center()), ground, 3)) << "no banner of the variant tried";
        EXPECT_EQ(jqOfPayload(database, QStringLiteral("[.variants[0].name, .variants[0].edited]")),
                  QStringLiteral("[\"Budget Buddy: Money Tracker\",false]"))
            << "trying leaves the draft";

        // Back on the drafts tab: Change opens the editors of the first card.
        clickAt(display, draftsTab);
        screen.settled();
        clickAt(display, editChosen);
        page = screen.settled();
        EXPECT_FALSE(hasInk(page, nameCounter, low)) << "27 of 30";
        // The 31st character turns the counter at once; the draft stays as stored.
        clickAt(display, nameField);
        pressKey(display, QStringLiteral("End"));
        typeText(display, QStringLiteral(" Pro"));
        ASSERT_TRUE(shows(display, screen.shot, [&](const QImage &now) { return hasInk(now, nameCounter, low); }))
            << "the counter did not follow the keystroke";
        screen.keep(QStringLiteral("editor"));
        EXPECT_EQ(jqOfPayload(database, QStringLiteral(".variants[0].name")),
                  QStringLiteral("\"Budget Buddy: Money Tracker\""));
        // Save stores the name trimmed.
        pressKey(display, QStringLiteral("BackSpace"));
        typeText(display, QStringLiteral("  "));
        clickAt(display, saveEdit);
        ASSERT_TRUE(spinUntil([&] {
            return jqOfPayload(database, QStringLiteral("[.variants[0].name, .variants[0].edited]")) ==
                QStringLiteral("[\"Budget Buddy: Money Tracker Pr\",true]");
        })) << jqOfPayload(database, QStringLiteral("[.variants[0].name, .variants[0].edited]")).toStdString();
        EXPECT_EQ(sqliteShell(database, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        screen.settled();
        screen.keep(QStringLiteral("saved"));
    }
}
