// The real Quorvel program on a private X display (xcb, no window manager) over a fresh
// home routed to the fake store, with the App Store app "Budget Buddy" in "us" and "gb"
// (two listing languages) and its listing read:
// - without an AI connection the drafts tab shows only the notice that asks for one;
// - with a stored draft and the AI stand-in as the smart model: the cards and the phrase
//   plan table; a choice stored and cleared (the sqlite3 program and jq read the payload),
//   copies read back by `xclip -o` (hostile text byte for byte), a variant tried in the
//   listing tab, the name edited past its limit (counter and finding as typed), cancelled,
//   a save the store refuses met with the error notice and the edit kept, then saved
//   trimmed, a low chance in the low score's colour, and a draft that no longer reads met
//   with the error notice instead of a dialog;
// - a second language whose stored row sqlite3 broke, switched to by its chip: no card of
//   the first, the head saying why in English and in Russian, both rows' sha256 kept;
// - a new user with nothing drafted: the listing now and three goals; the launch dialog's
//   about hint and editor, instructions typed, the task row while the recorded answers are
//   written, the review's fix applied and undone, one more variant of a chosen goal, the
//   user's own variant added and deleted, the plan table's 42 px rows sorted by a header
//   click, and drafts for all languages (the task list read by jq from the console tool);
// - an idea with a directions report: the direction picker, no listing card, "With the
//   working name", both dialogs in the light theme, its variants written for the
//   recommended direction, a run written anew stopped from the task row, and "None"
//   picked for a draft of no direction.
// ImageMagick's import takes the screens (into QUORVEL_SHOT_DIR when set); the screen is
// waited on shot by shot, never by time.
#include "app/core/db/apps_repository.h"
#include "app/core/db/idea_reports_store.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/db/local_database.h"
#include "app/core/settings/settings_json.h"
#include "app/keywords/directions/directions_report.h"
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
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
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

struct HomeSeed
{
    EThemeMode mode = EThemeMode::dark;
    std::optional<QString> aiAddress;
    bool withDraft = true;
    EAppKind kind = EAppKind::mine;
    QString description = QStringLiteral("Plan every coin.");
    // For an idea: the titles of the directions of its "us" report, the second recommended.
    QStringList directions;
    // A draft of "gb" too, the other listing language.
    bool withOtherLanguage = false;
    std::optional<QString> language; // the app's, when not the system's
};

void seedHome(const QString &home, const HomeSeed &seed);

// The app in "us" and "gb", its listing read, its draft stored; the theme and, when
// given, the AI stand-in as the smart model in the home's settings.
void seedHome(const QString &home, EThemeMode mode, const std::optional<QString> &aiAddress)
{
    HomeSeed seed;
    seed.mode = mode;
    seed.aiAddress = aiAddress;
    seedHome(home, seed);
}

void seedHome(const QString &home, const HomeSeed &seed)
{
    const EThemeMode mode = seed.mode;
    const std::optional<QString> &aiAddress = seed.aiAddress;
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
        app.kind = seed.kind;
        // An idea is in no store yet: no store id, no listing read.
        if (seed.kind == EAppKind::idea) {
            app.storeId.reset();
            app.name = QStringLiteral("Coin Jar");
        }
        await(apps.addApp(app));
        ListingsStore listings(db);
        StoreListing listing;
        listing.appId = app.id;
        listing.marketCode = QStringLiteral("us");
        listing.name = QStringLiteral("Budget Buddy");
        listing.subtitle = QStringLiteral("Plan every coin");
        listing.keywords = QStringLiteral("money,planner");
        listing.description = seed.description;
        listing.readAt = QDateTime(QDate(2026, 12, 19), QTime(8, 0), Qt::UTC);
        if (seed.kind != EAppKind::idea)
            await(listings.saveListing(listing));
        if (!seed.directions.isEmpty()) {
            DirectionsReport report;
            report.appId = app.id;
            report.marketCode = QStringLiteral("us");
            report.writtenAt = QDateTime(QDate(2026, 12, 18), QTime(10, 0), Qt::UTC);
            for (const QString &title : seed.directions) {
                IdeaDirection direction;
                direction.title = title;
                direction.audience = QStringLiteral("Families");
                report.directions.push_back(direction);
            }
            report.recommended = 1;
            report.summary = QStringLiteral("Two ways");
            IdeaReportsStore reports(db);
            await(reports.saveReport(DBIdeaReportItem{report.appId, report.marketCode,
                                                      QString::fromStdString(directionsReportPayload(report).dump()),
                                                      report.writtenAt}));
        }
        if (seed.withDraft) {
            DraftStore drafts(db);
            await(drafts.saveDraft(seededDraft()));
        }
        if (seed.withOtherLanguage) {
            ListingDraft other = seededDraft();
            other.marketCode = QStringLiteral("gb");
            DraftStore drafts(db);
            await(drafts.saveDraft(other));
        }
    }
    qputenv("QUORVEL_HOME", previous);
    const std::string path = QDir(home).filePath(QStringLiteral("settings.json")).toStdString();
    AppSettings settings = settingsFromJson(nlohmann::ordered_json::parse(std::ifstream(path)));
    settings.themeMode = mode;
    if (seed.language)
        settings.language = seed.language;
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
const QRect headLine(289, 146, 600, 14);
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
const QPoint cancelEdit(406, 474);
const QRect nameFinding(305, 541, 250, 16);
const QRect firstCardFields(300, 495, 940, 160);
const QRect firstBadges(440, 428, 190, 20);
const QPoint cardLeftEdge(289, 300); // of the listing now's card
const QPoint cardTopEdge(760, 177);
const QRect chosenBadge(550, 430, 110, 18);
const QPoint pageMiddle(760, 500);
const QPoint allLanguages(1070, 134);
const QRect languagesTitle(400, 105, 210, 20); // of the dialog of all languages
// At the bottom of the page: the own variant's Copy and the plan table's chances.
const QPoint copyOwn(608, 225);
const QRect lowChance(930, 636, 34, 16);
const QRect highChance(925, 594, 40, 16);
const QRect notice(390, 740, 500, 24);
const QRect pageAboveNotice(270, 170, 1000, 550); // below the head, where the pointer rests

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
        keepShot(shot, QDir(shots).filePath(QStringLiteral("drafts_%1_%2.png").arg(theme, name)));
    }

    const XDisplay &display;
    QString shots;
    QString theme;
    QString shot;
};

using Json = nlohmann::ordered_json;

Json fixtureJson(const char *name)
{
    QFile file(fixturePath(QStringLiteral("drafts_program/") + QLatin1String(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return Json::parse(file.readAll().toStdString());
}

QString schemaOf(const AiStandIn::Request &request)
{
    return QString::fromStdString(request.json().at("response_format").at("json_schema").at("name").get<std::string>());
}

// The model of the recorded answers: one answer per request's schema, the one-more-variant
// request (it lists the variants written before) answered apart. `asked` runs before the
// answer, with the schema, and may wait for the screen.
class RecordedModel
{
public:
    explicit RecordedModel(std::function<void(const QString &)> asked = {})
        : m_answers(fixtureJson("ai_answers.json"))
        , m_asked(std::move(asked))
        , m_ai([this](const AiStandIn::Request &request) { return answer(request); })
    {}
    QString address() const { return m_ai.address(); }
    QStringList asked() const
    {
        QStringList names;
        for (const AiStandIn::Request &request : m_ai.requests())
            names << schemaOf(request);
        return names;
    }
    std::vector<Json> requestsOf(const QString &schema) const
    {
        std::vector<Json> bodies;
        for (const AiStandIn::Request &request : m_ai.requests())
            if (schemaOf(request) == schema)
                bodies.push_back(request.json());
        return bodies;
    }

private:
    AiStandIn::Reply answer(const AiStandIn::Request &request)
    {
        QString schema = schemaOf(request);
        if (m_asked)
            m_asked(schema);
        const std::string user = request.json().at("messages").back().at("content").get<std::string>();
        if (schema == QLatin1String("listing_variants") && user.find("write one unlike them") != std::string::npos)
            schema += QStringLiteral("_more");
        Json content = m_answers.value(schema.toStdString(), Json());
        if (content.is_null())
            return AiStandIn::json(Json{{"error", {{"message", "no recorded answer"}}}}, 500);
        // The writing's fields that only some requests ask for, given where asked: the
        // first goal asked as the pick, no critique.
        const Json asked = request.json().at("response_format").at("json_schema").at("schema");
        for (const Json &field : asked.value("required", Json::array())) {
            if (field == "pick" && !content.contains("pick"))
                content["pick"] = asked.at("properties").at("pick").at("enum").at(0);
            if (field == "critique" && !content.contains("critique"))
                content["critique"] = "";
        }
        return AiStandIn::json(Json{{"choices", Json::array({{{"message", {{"content", content.dump()}}}}})}});
    }

    Json m_answers;
    std::function<void(const QString &)> m_asked;
    AiStandIn m_ai;
};

QJsonObject storeAnswers()
{
    QFile file(fixturePath(QStringLiteral("drafts_program/store_answers.json")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object();
}

// What the console tool prints for the task list of the program over the home.
QString jqOfTasks(const QString &home, const QString &filter)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORVEL_HOME"), home);
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral(QUORVEL_TOOL), {QStringLiteral("tasks"), QStringLiteral("--json")});
    tool.waitForFinished(15000);
    QProcess jq;
    jq.start(QStringLiteral("jq"), {QStringLiteral("-c"), filter});
    jq.write(tool.readAllStandardOutput());
    jq.closeWriteChannel();
    jq.waitForFinished(10000);
    return QString::fromUtf8(jq.readAllStandardOutput()).trimmed();
}

// Text in the area: a pixel well apart from its first, so that a ground shaded by a
// dialog's shadow does not count.
std::function<bool(const QImage &)> textAt(QRect area)
{
    return [area](const QImage &shot) {
        const QRgb ground = shot.pixel(area.topLeft());
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (!near(shot.pixel(x, y), ground, 40))
                    return true;
        return false;
    };
}

void wheel(const XDisplay &display, QPoint at, int clicks)
{
    xdotool(display, {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    xdotool(display,
            {QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(std::abs(clicks)),
             QStringLiteral("--delay"), QStringLiteral("10"), QLatin1String(clicks > 0 ? "5" : "4")});
}

// The tops of the lines of ink in the area, read down its rows.
QList<int> inkLineTops(const QImage &shot, QRect area)
{
    const QRgb ground = shot.pixel(area.topLeft());
    QList<int> tops;
    bool inLine = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool ink = false;
        for (int x = area.left(); x <= area.right() && !ink; ++x)
            ink = !near(shot.pixel(x, y), ground, 40);
        if (ink && !inLine)
            tops << y;
        inLine = ink;
    }
    return tops;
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
        Screen screen(display, shotDirectory(home.path()), QLatin1String(dark ? "dark" : "light"));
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
        Screen screen(display, shotDirectory(home.path()), QLatin1String(dark ? "dark" : "light"));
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
        // The cards stand apart from the ground: in light by a line of the border colour
        // round their white, in dark by their fill.
        for (const QPoint edge : {cardLeftEdge, cardTopEdge}) {
            if (dark) {
                EXPECT_FALSE(near(page.pixel(edge), ground, 8)) << std::hex << page.pixel(edge);
            } else {
                EXPECT_TRUE(near(page.pixel(edge), palette.rgba(PaletteRole::border) | 0xFF000000u, 4))
                    << std::hex << page.pixel(edge);
            }
        }
        if (!dark) {
            EXPECT_FALSE(near(page.pixel(cardLeftEdge + QPoint(2, 0)), palette.rgba(PaletteRole::border), 4))
                << "a line, not a fill";
        }
        EXPECT_TRUE(hasInk(page, firstBadges, palette.rgba(PaletteRole::scoreHigh) | 0xFF000000u))
            << "the recommended badge";
        EXPECT_FALSE(textAt(chosenBadge)(page));

        clickAt(display, chooseFirst);
        ASSERT_TRUE(spinUntil([&] { return jqOfPayload(database, QStringLiteral(".chosen")) == "\"v1\""; }))
            << jqOfPayload(database, QStringLiteral(".chosen")).toStdString();
        page = screen.settled();
        screen.keep(QStringLiteral("chosen"));
        EXPECT_TRUE(textAt(chosenBadge)(page)) << "no badge of the variant chosen";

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
        const QImage shown = screen.settled();
        const auto typeOverTheLimit = [&] {
            clickAt(display, editChosen);
            const QImage opened = screen.settled();
            EXPECT_FALSE(hasInk(opened, nameCounter, low)) << "27 of 30";
            EXPECT_FALSE(hasInk(opened, nameFinding, low));
            // The 31st character turns the counter and shows the finding as it is typed.
            clickAt(display, nameField);
            pressKey(display, QStringLiteral("End"));
            typeText(display, QStringLiteral(" Pro"));
            return shows(display, screen.shot, [&](const QImage &now) {
                return hasInk(now, nameCounter, low) && hasInk(now, nameFinding, low);
            });
        };
        ASSERT_TRUE(typeOverTheLimit()) << "the counter or the finding did not follow the keystroke";
        screen.settled();
        screen.keep(QStringLiteral("editor"));
        EXPECT_EQ(jqOfPayload(database, QStringLiteral(".variants[0].name")),
                  QStringLiteral("\"Budget Buddy: Money Tracker\""));
        // Cancel: the card's fields as stored, the draft untouched.
        clickAt(display, cancelEdit);
        ASSERT_TRUE(shows(display, screen.shot, [&](const QImage &now) {
            return now.copy(firstCardFields) == shown.copy(firstCardFields);
        })) << "Cancel did not bring back the stored texts";
        EXPECT_EQ(jqOfPayload(database, QStringLiteral("[.variants[0].name, .variants[0].edited]")),
                  QStringLiteral("[\"Budget Buddy: Money Tracker\",false]"));
        ASSERT_TRUE(typeOverTheLimit());
        pressKey(display, QStringLiteral("BackSpace"));
        typeText(display, QStringLiteral("  "));
        // A store that refuses the write: an error notice, the draft as it was, and the
        // editor still open with what was typed (the next Save stores it).
        const QString refuse = QStringLiteral(
            "CREATE TRIGGER refuse_%1 BEFORE %1 ON d_b_proposal_items BEGIN SELECT RAISE(ABORT, 'read-only'); END;");
        sqliteShell(database,
                    refuse.arg(QStringLiteral("INSERT")) + refuse.arg(QStringLiteral("UPDATE")) +
                        refuse.arg(QStringLiteral("DELETE")));
        clickAt(display, saveEdit);
        const QRgb danger = palette.rgba(PaletteRole::danger) | 0xFF000000u;
        ASSERT_TRUE(shows(display, screen.shot, [&](const QImage &now) { return hasInk(now, notice, danger); }))
            << "no error notice for the refused save";
        screen.keep(QStringLiteral("refused"));
        EXPECT_EQ(jqOfPayload(database, QStringLiteral("[.variants[0].name, .variants[0].edited]")),
                  QStringLiteral("[\"Budget Buddy: Money Tracker\",false]"));
        sqliteShell(database,
                    QStringLiteral("DROP TRIGGER refuse_INSERT; DROP TRIGGER refuse_UPDATE; "
                                   "DROP TRIGGER refuse_DELETE;"));
        // Save stores the name trimmed.
        clickAt(display, saveEdit);
        ASSERT_TRUE(spinUntil([&] {
            return jqOfPayload(database, QStringLiteral("[.variants[0].name, .variants[0].edited]")) ==
                QStringLiteral("[\"Budget Buddy: Money Tracker Pr\",true]");
        })) << jqOfPayload(database, QStringLiteral("[.variants[0].name, .variants[0].edited]")).toStdString();
        EXPECT_EQ(sqliteShell(database, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        screen.settled();
        screen.keep(QStringLiteral("saved"));

        // The choice cleared where it was made.
        clickAt(display, chooseFirst);
        ASSERT_TRUE(spinUntil([&] { return jqOfPayload(database, QStringLiteral(".chosen")) == "null"; }))
            << jqOfPayload(database, QStringLiteral(".chosen")).toStdString();

        // At the bottom: the user's own variant of hostile text, copied byte for byte, and
        // the plan table, its low chance in the low score's colour.
        wheel(display, pageMiddle, 60);
        page = screen.settled();
        screen.keep(QStringLiteral("bottom"));
        EXPECT_TRUE(hasInk(page, lowChance, low)) << "20 % is a low chance";
        EXPECT_FALSE(hasInk(page, highChance, low));
        clickAt(display, copyOwn);
        const DraftVariant own = seededDraft().variants[3];
        const QString ownText = variantTextLines(own, EStore::appStore, variantTextLabels(EStore::appStore));
        ASSERT_TRUE(spinUntil([&] { return clipboardText(display) == ownText.trimmed(); }))
            << clipboardText(display).toStdString();

        // A stored draft that no longer reads: the error notice, no dialog, the page as it was.
        wheel(display, pageMiddle, -60);
        const QImage before = screen.settled();
        sqliteShell(database, QStringLiteral("UPDATE d_b_proposal_items SET payload = '{' WHERE app_id = 'a1'"));
        clickAt(display, allLanguages);
        ASSERT_TRUE(shows(display, screen.shot, textAt(notice))) << "no error notice";
        page = screen.settled();
        screen.keep(QStringLiteral("unreadable"));
        EXPECT_FALSE(textAt(languagesTitle)(page)) << "the dialog opened over a draft that does not read";
        EXPECT_EQ(page.copy(pageAboveNotice), before.copy(pageAboveNotice));
    }
}

namespace {

// The sha256 of each stored draft row of the app, with its market, as sqlite3 reads them.
QString draftRowHashes(const QString &database)
{
    const QString rows = sqliteShell(
        database, QStringLiteral("SELECT market_code || ' ' || payload FROM d_b_proposal_items ORDER BY market_code"));
    QStringList hashes;
    for (const QString &row : rows.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        hashes << row.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ') +
                QString::fromLatin1(
                      QCryptographicHash::hash(row.section(QLatin1Char(' '), 1).toUtf8(), QCryptographicHash::Sha256)
                          .toHex());
    return hashes.join(QLatin1Char('\n'));
}

// Inside the listing now's card and the first variant's, in either language.
const QPoint listingNowCard(760, 300);
const QPoint firstVariantCard(760, 600);

} // namespace

// Two languages, the second's stored row broken by sqlite3: switched to by its chip, the
// page shows no card of the first, its head says the draft does not read (in English and
// in Russian), and a press where Choose stood changes neither row.
TEST(DraftsProgram, ALanguageWhoseDraftDoesNotReadShowsNoneOfTheOther)
{
    struct Case
    {
        const char *language;
        QPoint usChip; // the chips of the United States' and the United Kingdom's markets
        QPoint gbChip;
        QPoint choose; // where the first variant's Choose stood
    };
    QImage heads[2];
    int n = 0;
    for (const Case &c : {Case{"en", {337, 73}, {456, 73}, {377, 474}}, Case{"ru", {355, 73}, {510, 73}, {397, 490}}}) {
        const char *language = c.language;
        SCOPED_TRACE(language);
        XDisplay display(1280, 800);
        ASSERT_TRUE(display.isRunning());
        StoreHome home(10, false);
        ASSERT_TRUE(home.isReady());
        AiStandIn ai;
        HomeSeed seed;
        seed.aiAddress = ai.address();
        seed.withOtherLanguage = true;
        seed.language = QString::fromLatin1(language);
        seedHome(home.path(), seed);
        const QString database = QDir(home.path()).filePath(QStringLiteral("quorvel_app_db.sqlite"));
        sqliteShell(database,
                    QStringLiteral("UPDATE d_b_proposal_items SET payload = "
                                   "json_set(payload, '$.variants[1].name', 7) WHERE market_code = 'gb'"));
        const QString before = draftRowHashes(database);
        ASSERT_EQ(before.count(QLatin1Char('\n')), 1) << before.toStdString();
        QTemporaryDir units;
        Screen screen(display, shotDirectory(home.path()), QString::fromLatin1(language));
        const Palette palette = buildAppTheme(true, false).palette;
        const QRgb ground = palette.rgba(PaletteRole::background) | 0xFF000000u;
        markOnboardingDone(home.path());
        ProgramProcess program(display, QStringLiteral(QUORVEL_PROGRAM), home.path(), units.path());
        ASSERT_FALSE(placeWindow(display).isEmpty());
        ASSERT_TRUE(opensFirstApp(display, screen.shot)) << "no page for the app";
        screen.settled();
        clickAt(display, draftsTab);
        QImage page = screen.settled();
        screen.keep(QStringLiteral("us"));
        for (const QPoint card : {listingNowCard, firstVariantCard})
            ASSERT_FALSE(near(page.pixel(card), ground, 8)) << "the first language's cards";

        clickAt(display, c.gbChip);
        page = screen.settled();
        screen.keep(QStringLiteral("gb_unread"));
        for (const QPoint card : {listingNowCard, firstVariantCard})
            EXPECT_TRUE(near(page.pixel(card), ground, 8)) << "a card of the first language under the second";
        heads[n++] = page.copy(headLine);
        EXPECT_TRUE(textAt(headLine)(page)) << "the head says nothing";
        clickAt(display, c.choose);
        // Back to the first language: its read comes after any write the press made.
        clickAt(display, c.usChip);
        ASSERT_TRUE(shows(display, screen.shot, [&](const QImage &now) {
            return !near(now.pixel(firstVariantCard), ground, 8);
        })) << "the first language's cards did not come back";
        EXPECT_EQ(draftRowHashes(database), before) << "a row changed";
    }
    EXPECT_NE(heads[0], heads[1]) << "the head's line reads the same in both languages";
}

namespace {

// Places of a new user's drafts page (no draft yet, no description, no about).
const QRect listingNowLabel(289, 177, 40, 14);
const QRect goalTitles[] = {QRect(303, 410, 110, 16), QRect(303, 521, 150, 16), QRect(303, 632, 190, 16)};
const QPoint writeVariants(930, 134);
const QRect headButtons(861, 120, 140, 28);
const QRect taskStop(1117, 124, 18, 18); // the task row's stop, right in the head
const QRect launchTitle(410, 178, 140, 18);
const QPoint aboutButton(466, 384);
const QRect aboutHint(410, 316, 450, 42);
const QRect aboutTitle(420, 318, 130, 20);
const QPoint aboutSave(828, 466);
const QPoint instructionsField(640, 470);
const QPoint launchWrite(836, 608);
// Once the about is saved the hint goes and the dialog shrinks to what is left.
const QPoint instructionsWithoutHint(640, 430);
const QPoint launchWriteWithoutHint(836, 565);
const QRect writeLabelWithoutHint(820, 559, 32, 12);
const QRect sidebarTask(48, 712, 120, 14);
const QRect firstCardBadge(442, 430, 100, 18); // "recommended", where a goal card has nothing
const QRect firstCardDeletePlace(740, 464, 60, 20);
// Five wheel steps down: the first card's review.
const QPoint applyFix(335, 632);
const QPoint undoFix(334, 647);
// The dialog of one more variant.
const QPoint moreButton(912, 134);
const QRect moreTitle(410, 98, 170, 20);
const QPoint brandGoal(417, 395);
const QPoint moreInstructions(640, 553);
const QPoint moreWrite(836, 687);
// At the bottom of the page with four variants.
const QPoint addOwn(386, 373);
const QPoint ownSave(333, 425);
const QPoint ownDelete(768, 425);
const QRect planChances(920, 462, 44, 280); // "100%" in every row
const QPoint phraseHeader(344, 438);
const QRect besideLegend(680, 756, 200, 14); // the page's ground, unless a notice stands there
const QRect firstPlanPhrase(318, 466, 130, 22);
const QRect lastPlanPhrase(318, 718, 130, 22);
const QPoint writeAll(836, 680);

QString database(const QString &home)
{
    return QDir(home).filePath(QStringLiteral("quorvel_app_db.sqlite"));
}

QString variantsOf(const QString &database)
{
    return jqOfPayload(database, QStringLiteral("[.variants[] | [.goal, .name]]"));
}

} // namespace

TEST(DraftsProgram, ANewUserWritesADraftAndWorksItsVariants)
{
    // The whole run once, in dark; the idea's test below shows the dialogs in light.
    XDisplay display(1280, 800);
    ASSERT_TRUE(display.isRunning());
    StoreHome home(10, false);
    ASSERT_TRUE(home.isReady());
    home.store().setAnswers(storeAnswers());
    Screen screen(display, shotDirectory(home.path()), QStringLiteral("dark"));
    // The written variants wait until the test has seen the task row in the head.
    QImage beforeRun;
    bool runningSeen = false;
    RecordedModel ai([&](const QString &schema) {
        if (schema != QLatin1String("listing_variants") || runningSeen)
            return;
        runningSeen = shows(display, screen.shot, [&](const QImage &now) {
            return changedAt(beforeRun, headButtons)(now) && textAt(taskStop)(now) && inkAt(sidebarTask)(now);
        });
        screen.keep(QStringLiteral("running"));
    });
    HomeSeed seed;
    seed.mode = EThemeMode::dark;
    seed.aiAddress = ai.address();
    seed.withDraft = false;
    seed.description.clear();
    seedHome(home.path(), seed);
    QTemporaryDir units;
    const QString database = QDir(home.path()).filePath(QStringLiteral("quorvel_app_db.sqlite"));
    markOnboardingDone(home.path());
    ProgramProcess program(display, QStringLiteral(QUORVEL_PROGRAM), home.path(), units.path());
    ASSERT_FALSE(placeWindow(display).isEmpty());
    ASSERT_TRUE(opensFirstApp(display, screen.shot)) << "no page for the app";
    screen.settled();

    // Nothing drafted yet: the listing now and the three goals to come.
    ASSERT_TRUE(clickUntil(display, screen.shot, draftsTab, inkAt(goalTitles[2])));
    QImage page = screen.settled();
    screen.keep(QStringLiteral("empty"));
    EXPECT_TRUE(inkAt(listingNowLabel)(page));
    for (const QRect &title : goalTitles)
        EXPECT_TRUE(inkAt(title)(page));

    // Write: the launch dialog asks for a word about the app, whose editor stores it.
    ASSERT_TRUE(clickUntil(display, screen.shot, writeVariants, inkAt(launchTitle)));
    page = screen.settled();
    screen.keep(QStringLiteral("launch"));
    EXPECT_TRUE(textAt(aboutHint)(page));
    ASSERT_TRUE(clickUntil(display, screen.shot, aboutButton, inkAt(aboutTitle)));
    screen.settled();
    typeText(display, QStringLiteral("Plans a monthly budget"));
    clickAt(display, aboutSave);
    ASSERT_TRUE(spinUntil([&] {
        return sqliteShell(database, QStringLiteral("SELECT about FROM d_b_app_items WHERE id = 'a1'")) ==
            QLatin1String("Plans a monthly budget");
    }));
    const QRgb hintColour = buildAppTheme(true, false).palette.rgba(PaletteRole::scoreMid) | 0xFF000000u;
    ASSERT_TRUE(shows(display, screen.shot, [&](const QImage &now) {
        return !hasInk(now, aboutHint, hintColour) && textAt(writeLabelWithoutHint)(now);
    })) << "the hint or its room stayed after the about was given";
    beforeRun = screen.settled();
    screen.keep(QStringLiteral("launch_without_hint"));
    clickAt(display, instructionsWithoutHint);
    typeText(display, QStringLiteral("Keep it calm"));
    clickAt(display, launchWriteWithoutHint);

    // The task row stands in the head while the AI writes; then the cards.
    ASSERT_TRUE(spinUntil([&] {
        return variantsOf(database) ==
            QLatin1String(R"([["reach","Budget Planner: Budget Buddy"],["top","Budget Planner - Budget Buddy"],)"
                          R"(["brand","Budget Buddy"]])");
    })) << variantsOf(database).toStdString();
    EXPECT_TRUE(runningSeen) << "no task row while the variants were written";
    ASSERT_TRUE(shows(display, screen.shot, inkAt(firstCardBadge)));
    page = screen.settled();
    screen.keep(QStringLiteral("written"));
    // Scouted, written (and written again where a variant leaves room), then reviewed.
    ASSERT_FALSE(ai.asked().isEmpty());
    EXPECT_EQ(ai.asked().front(), QStringLiteral("draft_scout"));
    EXPECT_EQ(ai.asked().back(), QStringLiteral("listing_review"));
    const std::string asked = ai.requestsOf(QStringLiteral("listing_variants")).front().dump();
    EXPECT_NE(asked.find("The owner's instructions for these texts."), std::string::npos);
    EXPECT_NE(asked.find("Keep it calm"), std::string::npos) << "the instructions did not reach the AI";
    EXPECT_NE(asked.find("Plans a monthly budget"), std::string::npos) << "the about did not reach the AI";
    // The AI's variants offer no Delete; only the user's own do.
    EXPECT_FALSE(inkAt(firstCardDeletePlace)(page));

    // The review's fix to the first variant, applied and undone.
    wheel(display, pageMiddle, 5);
    screen.settled();
    const QString fixed = QStringLiteral("[.variants[0].subtitle, .variants[0].fixes[0].applied]");
    clickAt(display, applyFix);
    ASSERT_TRUE(spinUntil([&] {
        return jqOfPayload(database, fixed) == QLatin1String(R"(["Money Tracker & Savings Goal",true])");
    })) << jqOfPayload(database, fixed).toStdString();
    screen.settled();
    screen.keep(QStringLiteral("fixed"));
    clickAt(display, undoFix);
    ASSERT_TRUE(spinUntil([&] {
        return jqOfPayload(database, fixed) == QLatin1String(R"(["Money Tracker, Monthly Budget",false])");
    })) << jqOfPayload(database, fixed).toStdString();

    // One more variant of the goal chosen in its dialog: appended last.
    wheel(display, pageMiddle, -5);
    screen.settled();
    ASSERT_TRUE(clickUntil(display, screen.shot, moreButton, inkAt(moreTitle)));
    screen.settled();
    clickAt(display, brandGoal);
    // The dialog offers the last instructions; blanks in their place give none.
    clickAt(display, moreInstructions);
    pressKey(display, QStringLiteral("ctrl+a"));
    typeText(display, QStringLiteral("   "));
    screen.settled();
    screen.keep(QStringLiteral("more"));
    clickAt(display, moreWrite);
    ASSERT_TRUE(spinUntil([&] {
        return jqOfPayload(database,
                           QStringLiteral("[(.variants | length), .variants[-1].goal, .variants[-1].name]")) ==
            QLatin1String(R"([4,"brand","Budget Buddy - Money Tracker"])");
    })) << variantsOf(database).toStdString();
    const std::string more = ai.requestsOf(QStringLiteral("listing_variants")).back().dump();
    EXPECT_NE(more.find("write one unlike them"), std::string::npos);
    EXPECT_EQ(more.find("The owner's instructions"), std::string::npos) << "blank instructions were sent";
    EXPECT_NE(more.find("Budget Planner - Budget Buddy"), std::string::npos) << "the variants before";

    // The user's own variant after the AI's, saved, then deleted.
    wheel(display, pageMiddle, 60);
    screen.settled();
    clickAt(display, addOwn);
    ASSERT_TRUE(spinUntil([&] {
        return jqOfPayload(database, QStringLiteral("[(.variants | length), .variants[-1].goal]")) ==
            QLatin1String("[5,\"own\"]");
    })) << variantsOf(database).toStdString();
    screen.settled();
    clickAt(display, ownSave);
    screen.settled();
    clickAt(display, ownDelete);
    ASSERT_TRUE(spinUntil([&] {
        return jqOfPayload(database, QStringLiteral("[.variants[].goal]")) ==
            QLatin1String(R"(["reach","top","brand","brand"])");
    })) << variantsOf(database).toStdString();

    // The plan table: a row every 42 px; a click on the phrase header sorts by phrase.
    // The notice of the variant written lies over its last rows for a while.
    ASSERT_TRUE(shows(display, screen.shot, [](const QImage &now) { return !inkAt(besideLegend)(now); }));
    page = screen.settled();
    screen.keep(QStringLiteral("plan"));
    const QList<int> tops = inkLineTops(page, planChances);
    ASSERT_EQ(tops.size(), 7) << "seven measured phrases";
    for (int i = 1; i < tops.size(); ++i)
        EXPECT_EQ(tops[i] - tops[i - 1], 42) << "row " << i;
    const QImage byVolume = page;
    clickAt(display, phraseHeader);
    // "bill reminder", the last by volume, comes first by phrase.
    ASSERT_TRUE(shows(display, screen.shot, [&](const QImage &now) {
        return now.copy(firstPlanPhrase) == byVolume.copy(lastPlanPhrase);
    })) << "no sorting by the phrase";
    screen.keep(QStringLiteral("sorted"));

    // Drafts for all languages: one task over both ticked markets, one draft for each.
    wheel(display, pageMiddle, -60);
    screen.settled();
    ASSERT_TRUE(clickUntil(display, screen.shot, allLanguages, inkAt(languagesTitle)));
    screen.settled();
    screen.keep(QStringLiteral("languages"));
    clickAt(display, writeAll);
    ASSERT_TRUE(spinUntil([&] {
        return jqOfTasks(home.path(),
                         QStringLiteral("[.tasks[] | select(.kind == \"draftListing\") | "
                                        "[.markets, .state]]")) ==
            QLatin1String(R"([[["us"],"done"],[["us","gb"],"done"]])");
    })) << jqOfTasks(home.path(), QStringLiteral("[.tasks[] | [.kind, .markets, .state]]")).toStdString();
    EXPECT_EQ(sqliteShell(database,
                          QStringLiteral("SELECT group_concat(market_code) FROM (SELECT market_code FROM "
                                         "d_b_proposal_items WHERE app_id = 'a1' ORDER BY listing)")),
              QStringLiteral("gb,us"));
    EXPECT_EQ(sqliteShell(database, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

namespace {

// Places of an idea's first listing tab.
const QPoint firstAppRow(120, 140);
const QRect firstListingLabel(900, 18, 80, 16);
const QPoint firstListingTab(928, 26);
const QRect ideaGoalTitles[] = {QRect(303, 221, 110, 16), QRect(303, 332, 150, 16), QRect(303, 443, 190, 16)};
const QRect directionLine(289, 163, 470, 30); // the direction picker under the head
const QRect belowIdeaCards(289, 580, 960, 140); // where an app's third goal card stands
const QRect ideaLaunchHint(410, 316, 450, 42);
const QPoint writeAnew(755, 134);
const QPoint directionDropDown(708, 176);
const QRect noDirectionEntry(384, 210, 190, 16); // the menu's first entry
const QRect ideaCards(289, 200, 960, 340); // below the head, under a dialog when one is open

} // namespace

TEST(DraftsProgram, AnIdeasFirstListingAndBothDialogs)
{
    XDisplay display(1280, 800);
    ASSERT_TRUE(display.isRunning());
    StoreHome home(10, false);
    ASSERT_TRUE(home.isReady());
    home.store().setAnswers(storeAnswers());
    std::function<void(const QString &)> onAsked;
    RecordedModel ai([&](const QString &schema) {
        if (onAsked)
            onAsked(schema);
    });
    HomeSeed seed;
    seed.mode = EThemeMode::light;
    seed.aiAddress = ai.address();
    seed.withDraft = false;
    seed.kind = EAppKind::idea;
    seed.directions = {QStringLiteral("A jar for family savings"), QStringLiteral("Coins for kids' chores")};
    seedHome(home.path(), seed);
    QTemporaryDir units;
    Screen screen(display, shotDirectory(home.path()), QStringLiteral("light"));
    const Palette palette = buildAppTheme(false, false).palette;
    const QRgb ground = palette.rgba(PaletteRole::background) | 0xFF000000u;
    markOnboardingDone(home.path());
    ProgramProcess program(display, QStringLiteral(QUORVEL_PROGRAM), home.path(), units.path());
    ASSERT_FALSE(placeWindow(display).isEmpty());
    // An idea's workspace names its drafts tab "First listing".
    ASSERT_TRUE(clickUntil(display, screen.shot, firstAppRow, textAt(firstListingLabel)));
    screen.settled();
    ASSERT_TRUE(clickUntil(display, screen.shot, firstListingTab, inkAt(ideaGoalTitles[2])));
    QImage page = screen.settled();
    screen.keep(QStringLiteral("idea"));
    EXPECT_TRUE(near(page.pixel(pageGround.center()), ground)) << std::hex << page.pixel(pageGround.center());
    // The direction picker's line under the head, no listing card: the goals stand right
    // below it, the last one "With the working name".
    EXPECT_TRUE(textAt(directionLine)(page));
    for (const QRect &title : ideaGoalTitles)
        EXPECT_TRUE(inkAt(title)(page));
    EXPECT_FALSE(textAt(belowIdeaCards)(page));

    // Both dialogs in the light theme; Escape closes each without a task.
    const auto closedByEscape = [&] {
        pressKey(display, QStringLiteral("Escape"));
        return shows(display, screen.shot,
                     [&](const QImage &now) { return now.copy(ideaCards) == page.copy(ideaCards); });
    };
    ASSERT_TRUE(clickUntil(display, screen.shot, writeVariants, changedAt(page, ideaCards)));
    QImage dialog = screen.settled();
    screen.keep(QStringLiteral("idea_launch"));
    EXPECT_TRUE(textAt(ideaLaunchHint)(dialog)) << "an idea without an about gets the hint";
    ASSERT_TRUE(closedByEscape()) << "Escape left the launch dialog open";
    screen.settled();
    ASSERT_TRUE(clickUntil(display, screen.shot, allLanguages, changedAt(page, ideaCards)));
    screen.settled();
    screen.keep(QStringLiteral("idea_languages"));
    ASSERT_TRUE(closedByEscape()) << "Escape left the dialog of all languages open";
    EXPECT_TRUE(ai.asked().isEmpty());
    EXPECT_EQ(sqliteShell(database(home.path()), QStringLiteral("SELECT count(*) FROM d_b_proposal_items")),
              QStringLiteral("0"));

    // Written, the idea's variants follow the recommended direction shown in the picker.
    screen.settled();
    ASSERT_TRUE(clickUntil(display, screen.shot, writeVariants, changedAt(page, ideaCards)));
    screen.settled();
    clickAt(display, launchWrite);
    ASSERT_TRUE(spinUntil([&] {
        return jqOfPayload(database(home.path()), QStringLiteral("[.variants[].goal]")) ==
            QLatin1String(R"(["reach","top","brand"])");
    })) << jqOfPayload(database(home.path()), QStringLiteral(".variants")).toStdString();
    page = screen.settled();
    screen.keep(QStringLiteral("idea_draft"));
    const std::vector<Json> asked = ai.requestsOf(QStringLiteral("listing_variants"));
    ASSERT_FALSE(asked.empty());
    EXPECT_NE(asked.front().dump().find("Coins for kids' chores"), std::string::npos);
    EXPECT_EQ(asked.front().dump().find("A jar for family savings"), std::string::npos) << "not the one picked";

    // Written anew and stopped from the task row while the AI thinks: the task stopped,
    // the draft as it was.
    const QString variantIds = QStringLiteral("[.variants[].id]");
    const QString written = jqOfPayload(database(home.path()), variantIds);
    const QString lastDraftTask = QStringLiteral("[.tasks[] | select(.kind == \"draftListing\") | .state] | last");
    bool stopSeen = false;
    onAsked = [&](const QString &schema) {
        if (schema != QLatin1String("draft_scout") || stopSeen)
            return;
        stopSeen = shows(display, screen.shot, textAt(taskStop));
        screen.keep(QStringLiteral("idea_running"));
        clickAt(display, taskStop.center());
        spinUntil([&] { return jqOfTasks(home.path(), lastDraftTask) == QLatin1String("\"stopped\""); });
    };
    wheel(display, pageMiddle, -60);
    screen.settled();
    ASSERT_TRUE(clickUntil(display, screen.shot, writeAnew, changedAt(page, ideaCards)));
    screen.settled();
    clickAt(display, launchWrite);
    ASSERT_TRUE(spinUntil([&] { return stopSeen; })) << "no task row to stop";
    EXPECT_EQ(jqOfTasks(home.path(), lastDraftTask), QStringLiteral("\"stopped\""));
    EXPECT_EQ(jqOfPayload(database(home.path()), variantIds), written);

    // "None" in the picker: the next draft follows no direction.
    EXPECT_EQ(jqOfPayload(database(home.path()), QStringLiteral(".direction.title")),
              QStringLiteral("\"Coins for kids' chores\""));
    page = screen.settled();
    ASSERT_TRUE(clickUntil(display, screen.shot, directionDropDown, textAt(noDirectionEntry)));
    clickAt(display, noDirectionEntry.center());
    ASSERT_TRUE(shows(display, screen.shot, changedAt(page, directionLine)));
    page = screen.settled();
    ASSERT_TRUE(clickUntil(display, screen.shot, writeAnew, changedAt(page, ideaCards)));
    screen.settled();
    clickAt(display, launchWrite);
    ASSERT_TRUE(spinUntil([&] {
        return jqOfPayload(database(home.path()), QStringLiteral("[.direction, (.variants | length)]")) ==
            QLatin1String("[null,3]");
    })) << jqOfPayload(database(home.path()), QStringLiteral(".direction")).toStdString();
    const std::string undirected = ai.requestsOf(QStringLiteral("listing_variants")).back().dump();
    EXPECT_EQ(undirected.find("Coins for kids' chores"), std::string::npos);
    EXPECT_EQ(undirected.find("A jar for family savings"), std::string::npos);
}
