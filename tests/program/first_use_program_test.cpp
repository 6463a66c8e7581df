// A new user's first use of the real program, by the mouse and the keys at the controls'
// places: a fresh home (only pointed at the fake GitHub), the intro's five scenes, then
// the guide either without an AI ("Go on without AI") or with the AI stand-in connected
// through the guide's own "All the settings of the AI"; the daily step and "Later"; the
// settings' Data sources, "From GitHub…", the Dava store module installed (trusted
// without an AI, checked by the AI with one), its store address filled in from the
// install's own button; an app added by the link to its page, two phrases typed, "Scan
// now", and the ranks of both in the keyword list. Each step's time is printed (the
// screen is waited on shot by shot, never by time).
#include "tests/app/ai/clients/ai_standin.h"
#include "tests/app/sources/catalog/fake_github.h"
#include "tests/app/sources/fake_store.h"
#include "tests/program/first_use_driver.h"
#include "tests/program/screen_driver.h"
#include "tests/program/x_display.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <iostream>

using namespace quorvel::test;

namespace {

using Json = nlohmann::ordered_json;

const char *const appLink = "https://apps.apple.com/us/app/chess-master/id284882215";

// What a first use runs against: a display, the fake GitHub and store, and a fresh home
// that differs from a new user's only in reading the catalog from the fake GitHub.
struct FirstUseWorld
{
    XDisplay display{1280, 800};
    FakeGithub github;
    FakeStore store;
    QTemporaryDir home;
    QString shots;

    FirstUseWorld()
    {
        // The user's own app, found by the link to its page: second for "chess", first
        // for "blitz".
        store.setAnswers(QJsonObject{
            {"apps", QJsonObject{{"284882215", QJsonObject{{"name", "Chess Master"}, {"developer", "Board Works"}}}}},
            {"phrases",
             QJsonObject{{"chess", QJsonArray{"1001", "284882215", "1002"}},
                         {"blitz", QJsonArray{"284882215", "1002"}}}}});
        QFile preferences(QDir(home.path()).filePath("preferences.json"));
        if (preferences.open(QIODevice::WriteOnly))
            preferences.write(QByteArray::fromStdString(
                Json{{"githubApiUrl", {{"type", "text"}, {"value", github.address().toString().toStdString()}}}}
                    .dump()));
        shots = shotDirectory(home.path());
    }
    bool ready() const
    {
        return display.isRunning() && github.isRunning() && store.isRunning() &&
            QFile::exists(QDir(home.path()).filePath("preferences.json"));
    }
};

// The steps after the guide that both paths share: the catalog's module installed in
// its own way, its setting, the app by its link, its keywords typed, a scan, the ranks.
void fromTheCatalogToTheRanks(FirstUseDriver &user, FirstUseWorld &world, const std::function<bool()> &install)
{
    ASSERT_TRUE(user.step("catalog", [&] { return user.openCatalog(); })) << "no catalog list" << user.ending();
    ASSERT_TRUE(user.step("install", install)) << "the module was not installed" << user.ending();
    EXPECT_EQ(user.settingsValue(".modules[0].id"), "\"dava-store\"");
    ASSERT_TRUE(user.step("its setting", [&] { return user.setModuleSetting(world.store.address()); }))
        << "the install did not lead to the module's setting" << user.ending();
    ASSERT_TRUE(user.step("app by link", [&] { return user.addAppByLink(QString::fromLatin1(appLink)); }))
        << "the link did not add the app" << user.ending();
    EXPECT_EQ(user.databaseValue("select store, store_id, name from d_b_app_items"), "appStore|284882215|Chess Master");
    ASSERT_TRUE(user.step("keywords", [&] { return user.addKeywords("chess, blitz"); }))
        << "the typed phrases were not stored" << user.ending();
    ASSERT_TRUE(user.step("scan", [&] { return user.scanNow(2); })) << "the scan stored no results" << user.ending();
    ASSERT_TRUE(user.step("ranks", [&] { return user.ranksShown(2); })) << "the list shows no ranks" << user.ending();
    EXPECT_TRUE(user.alive()) << user.ending();
}

// The AI stand-in as an OpenAI-compatible service with one model: the connection's
// check lists it, and the module's check finds nothing beyond its description.
AiStandIn::Reply aiService(const AiStandIn::Request &request)
{
    if (request.method == "GET")
        return AiStandIn::json(Json{{"object", "list"}, {"data", {{{"id", "stand-in-1"}, {"object", "model"}}}}});
    Json content = {{"ok", true}};
    if (request.body.contains("module_review"))
        content = {{"risk", "normal"}, {"summary", "Reads the store's search pages."}, {"findings", Json::array()}};
    return AiStandIn::json(Json{{"choices", Json::array({{{"message", {{"content", content.dump()}}}}})}});
}

} // namespace

TEST(FirstUseProgram, WithoutAnAiANewUserGoesFromTheIntroToTheRanksOfTheirApp)
{
    FirstUseWorld world;
    ASSERT_TRUE(world.ready());
    FirstUseDriver user(world.display, world.home.path(), world.shots);
    ASSERT_TRUE(user.placed()) << "no window";
    ASSERT_TRUE(user.step("intro", [&] { return user.passIntro(); }))
        << "the intro did not lead to the guide" << user.ending();
    ASSERT_TRUE(user.step("without AI", [&] { return user.goOnWithoutAi(); }))
        << "\"Go on without AI\" did not lead to the daily step" << user.ending();
    ASSERT_TRUE(user.step("daily and later", [&] { return user.passDailyAndLater(); }))
        << "the guide did not end in the shell" << user.ending();
    fromTheCatalogToTheRanks(user, world, [&] { return user.installFirstModule(); });
    std::cout << "First use without an AI, each step's time:\n" << user.timesReport().toStdString();
}

TEST(FirstUseProgram, WithAnAiConnectedInTheSettingsANewUserGoesFromTheIntroToTheRanks)
{
    FirstUseWorld world;
    ASSERT_TRUE(world.ready());
    AiStandIn ai(&aiService);
    FirstUseDriver user(world.display, world.home.path(), world.shots);
    ASSERT_TRUE(user.placed()) << "no window";
    ASSERT_TRUE(user.step("intro", [&] { return user.passIntro(); }))
        << "the intro did not lead to the guide" << user.ending();
    ASSERT_TRUE(user.step("AI in the settings", [&] { return user.connectAiInTheSettings(ai.address()); }))
        << "the connection made in the settings did not make the AI step checked" << user.ending();
    // The saved connection turned the AI on and gave Smart its one model.
    EXPECT_EQ(user.settingsValue(".aiMode"), "\"ai\"");
    EXPECT_EQ(user.settingsValue(".aiSmart.model"), "\"stand-in-1\"");
    EXPECT_EQ(user.settingsValue(".aiConnections[0].address"), QStringLiteral("\"%1\"").arg(ai.address()));
    ASSERT_TRUE(user.step("AI step next", [&] { return user.nextFromTheAiStep(); }))
        << "the AI step's Next did not lead to the daily step" << user.ending();
    ASSERT_TRUE(user.step("daily and later", [&] { return user.passDailyAndLater(); }))
        << "the guide did not end in the shell" << user.ending();
    EXPECT_EQ(user.settingsValue(".aiMode"), "\"ai\"") << "the guide kept the AI on";
    fromTheCatalogToTheRanks(user, world, [&] { return user.installCheckedModule(); });
    // The module was checked by the AI before it was installed.
    int reviews = 0;
    for (const AiStandIn::Request &request : ai.requests())
        reviews += request.body.contains("module_review") ? 1 : 0;
    EXPECT_EQ(reviews, 1);
    std::cout << "First use with an AI, each step's time:\n" << user.timesReport().toStdString();
}
