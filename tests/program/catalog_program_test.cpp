// The module catalog in the real program on a private X display: a new user's empty
// sources page, "From GitHub…", the dava-store module of a fake GitHub picked, Install,
// the played AI's findings, the confirmation; the store table then routes both stores
// to the module and the add-app dialog finds apps of the fake store through it. The
// screen is waited on shot by shot (into QUORVEL_SHOT_DIR when set), never by time.
#include "app/core/settings/app_settings.h"
#include "app/core/settings/module_setting.h"

#include "tests/app/ai/clients/ai_standin.h"
#include "tests/app/sources/catalog/fake_github.h"
#include "tests/app/sources/fake_store.h"
#include "tests/program/program_settings.h"
#include "tests/program/screen_driver.h"
#include "tests/program/x_display.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Clicks until the screen shows any change; for steps taken once the window has settled
// and takes input.
bool clickChanging(const XDisplay &display, const QString &path, int x, int y)
{
    const QImage before = screenshot(display, path);
    return clickUntil(display, path, QPoint(x, y), [&](const QImage &now) { return now != before; });
}

QString run(const XDisplay &display, const QString &tool, const QStringList &arguments)
{
    return runOnDisplay(display, tool, arguments);
}

QString jq(const QString &home, const QString &filter)
{
    QProcess process;
    process.start(QStringLiteral("jq"), {QStringLiteral("-c"), filter, QDir(home).filePath("settings.json")});
    process.waitForFinished(20000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

AiStandIn::Reply reviewAnswer(const AiStandIn::Request &)
{
    const std::string content =
        R"({"risk":"normal","summary":"Reads the store it names.","findings":[)"
        R"({"kind":"network","file":"main.ht","text":"Asks the store address of its settings."}]})";
    return AiStandIn::json(
        nlohmann::ordered_json{{"choices", nlohmann::ordered_json::array({{{"message", {{"content", content}}}}})}});
}

} // namespace

TEST(CatalogProgram, ANewUserInstallsAStoreModuleFromGitHubAndFindsAppsThroughIt)
{
    XDisplay display(1400, 900);
    ASSERT_TRUE(display.isRunning());
    FakeGithub github;
    FakeStore store;
    AiStandIn ai(&reviewAnswer);
    ASSERT_TRUE(github.isRunning());
    ASSERT_TRUE(store.isRunning());
    QTemporaryDir home;
    QTemporaryDir units;
    AppSettings settings;
    AiConnection connection;
    connection.id = "review";
    connection.service = EAiService::otherService;
    connection.name = "Review";
    connection.address = ai.address();
    connection.context = 200000;
    settings.aiMode = EAiMode::ai;
    settings.aiConnections = {connection};
    settings.aiSmart = AiRoleChoice{"review", "m1", EAiEffort::auto_};
    ModuleSetting storeUrl;
    storeUrl.key = "storeUrl";
    settings.moduleSettings = ModuleSettingsMap{{moduleSettingKey(storeUrl), store.address()}};
    ASSERT_TRUE(writeHomeSettings(home.path(), settings));
    QFile preferences(QDir(home.path()).filePath("preferences.json"));
    ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
    preferences.write(QByteArray::fromStdString(nlohmann::ordered_json{
        {"githubApiUrl", {{"type", "text"}, {"value", github.address().toString().toStdString()}}}}
                                                    .dump()));
    preferences.close();
    markOnboardingDone(home.path());
    const QString shots = shotDirectory(home.path());
    const QString prefix = QStringLiteral("catalog_program");
    const auto shotNamed = [&](const QString &name) { return QDir(shots).filePath(prefix + name + ".png"); };
    const QString shot = shotNamed("");

    ProgramProcess program(display, QStringLiteral(QUORVEL_PROGRAM), home.path(), units.path());
    ASSERT_TRUE(spinUntil(
        [&] {
            const auto window = display.windowNamed(QStringLiteral("Quorvel"));
            return window && window->viewable;
        },
        std::chrono::seconds(30)));
    const QString id = run(display, "xdotool", {"search", "--name", "^Quorvel$"}).split('\n').value(0);
    ASSERT_FALSE(id.isEmpty());
    // The window where the program puts it on a screen of 1400 × 900: the points below
    // are where its pieces are drawn there.
    run(display, "xdotool", {"windowfocus", "--sync", id});
    QImage screen;
    ASSERT_TRUE(settles(display, shot, screen));

    // Settings, "Data sources": no store connected yet. The first click can come before
    // the new window takes input, so each waits for the section's title.
    const QRect sectionTitle(442, 133, 150, 20);
    ASSERT_TRUE(clickUntil(display, shot, QPoint(143, 819), inkAt(sectionTitle)));
    ASSERT_TRUE(settles(display, shot, screen));
    ASSERT_TRUE(clickUntil(display, shot, QPoint(275, 326), changedAt(screen, sectionTitle)));
    ASSERT_TRUE(settles(display, shot, screen));
    screen.save(shotNamed("_empty"));
    EXPECT_EQ(jq(home.path(), ".modules | length"), "0");

    // "From GitHub…": the search of the catalog's topic.
    ASSERT_TRUE(clickChanging(display, shot, 523, 387));
    ASSERT_TRUE(spinUntil([&] { return !github.requestsTo("/search/repositories").isEmpty(); }));
    ASSERT_TRUE(settles(display, shot, screen));
    // The first row, dava-store: its card with the README.
    ASSERT_TRUE(clickChanging(display, shot, 350, 320));
    ASSERT_TRUE(spinUntil([&] { return !github.requestsTo("/repos/octo/dava-store/readme").isEmpty(); }));
    ASSERT_TRUE(settles(display, shot, screen));
    screen.save(shotNamed("_card"));
    ASSERT_TRUE(clickChanging(display, shot, 1085, 308));
    // Install…: downloaded, read by the AI, the findings shown; nothing installed yet.
    ASSERT_TRUE(spinUntil([&] { return ai.requests().size() == 1; }));
    ASSERT_TRUE(settles(display, shot, screen));
    screen.save(shotNamed("_findings"));
    EXPECT_EQ(jq(home.path(), ".modules | length"), "0");
    // The findings box lies on the card's side, in a fill of its own against the panel.
    EXPECT_NE(screen.pixel(640, 400), screen.pixel(640, 300));
    // Install: the module in its folder, both of its stores routed to it.
    ASSERT_TRUE(clickChanging(display, shot, 1094, 572));
    ASSERT_TRUE(spinUntil([&] { return jq(home.path(), ".modules | length") == "1"; }));
    EXPECT_EQ(jq(home.path(), "[.modules[0].id, .modules[0].origin.repo]"), "[\"dava-store\",\"octo/dava-store\"]");
    ASSERT_TRUE(spinUntil([&] {
        return jq(home.path(), "[.sourceRoles.appStore.findApps.source, .sourceRoles.googlePlay.results.source]") ==
            "[\"dava-store\",\"dava-store\"]";
    }));
    EXPECT_TRUE(QFile::exists(QDir(home.path()).filePath("Modules/dava-store/main.ht")));
    EXPECT_FALSE(QFile::exists(QDir(home.path()).filePath("Modules/dava-store.part")));
    ASSERT_TRUE(settles(display, shot, screen));
    // Close: the store table with the routes.
    ASSERT_TRUE(clickChanging(display, shot, 1095, 775));
    ASSERT_TRUE(settles(display, shot, screen));
    screen.save(shotNamed("_routes"));

    // The add-app dialog finds the fake store's apps through the new module.
    run(display, "xdotool", {"key", "Escape"});
    ASSERT_TRUE(settles(display, shot, screen));
    ASSERT_TRUE(clickChanging(display, shot, 832, 529));
    ASSERT_TRUE(settles(display, shot, screen));
    clickAt(display, QPoint(551, 321)); // into the search field, wherever the focus went
    run(display, "xdotool", {"type", "chess"});
    run(display, "xdotool", {"key", "Return"});
    ASSERT_TRUE(spinUntil([&] {
        for (const FakeStore::Request &request : store.requests())
            if (request.path.contains("term=chess"))
                return true;
        return false;
    }));
    ASSERT_TRUE(settles(display, shot, screen));
    screen.save(shotNamed("_found"));
    EXPECT_TRUE(program.isRunning());
}
