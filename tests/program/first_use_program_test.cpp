// A new user's first use of the real program without an AI, by the mouse and the keys at
// the controls' places: a fresh home (only pointed at the fake GitHub), the intro's five
// scenes, the guide's "Go on without AI", the daily step and "Later"; the settings' Data
// sources, "From GitHub…", the Dava store module trusted and installed, its store
// address filled in from the install's own button; an app added by the link to its page,
// two phrases typed, "Scan now", and the ranks of both in the keyword list. Each step's
// time is printed (the screen is waited on shot by shot, never by time).
#include "tests/app/sources/catalog/fake_github.h"
#include "tests/app/sources/fake_store.h"
#include "tests/program/first_use_driver.h"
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

TEST(FirstUseProgram, WithoutAnAiANewUserGoesFromTheIntroToTheRanksOfTheirApp)
{
    XDisplay display(1280, 800);
    ASSERT_TRUE(display.isRunning());
    FakeGithub github;
    FakeStore store;
    ASSERT_TRUE(github.isRunning());
    ASSERT_TRUE(store.isRunning());
    // The user's own app, found by the link to its page: second for "chess", first for
    // "blitz".
    store.setAnswers(QJsonObject{
        {"apps", QJsonObject{{"284882215", QJsonObject{{"name", "Chess Master"}, {"developer", "Board Works"}}}}},
        {"phrases",
         QJsonObject{{"chess", QJsonArray{"1001", "284882215", "1002"}}, {"blitz", QJsonArray{"284882215", "1002"}}}}});
    QTemporaryDir home;
    // The one thing a fresh home differs in: the catalog reads the fake GitHub.
    QFile preferences(QDir(home.path()).filePath("preferences.json"));
    ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
    preferences.write(QByteArray::fromStdString(nlohmann::ordered_json{
        {"githubApiUrl", {{"type", "text"}, {"value", github.address().toString().toStdString()}}}}
                                                    .dump()));
    preferences.close();
    const QString shots =
        qEnvironmentVariableIsSet("QUORVEL_SHOT_DIR") ? qEnvironmentVariable("QUORVEL_SHOT_DIR") : home.path();

    FirstUseDriver user(display, home.path(), shots);
    ASSERT_TRUE(user.placed()) << "no window";
    ASSERT_TRUE(user.step("intro", [&] { return user.passIntro(); }))
        << "the intro did not lead to the guide" << user.ending();
    ASSERT_TRUE(user.step("without AI", [&] { return user.goOnWithoutAi(); }))
        << "\"Go on without AI\" did not lead to the daily step" << user.ending();
    ASSERT_TRUE(user.step("daily and later", [&] { return user.passDailyAndLater(); }))
        << "the guide did not end in the shell" << user.ending();
    ASSERT_TRUE(user.step("catalog", [&] { return user.openCatalog(); })) << "no catalog list" << user.ending();
    ASSERT_TRUE(user.step("install trusted", [&] { return user.installFirstModule(); }))
        << "the module was not installed" << user.ending();
    EXPECT_EQ(user.settingsValue(".modules[0].id"), "\"dava-store\"");
    ASSERT_TRUE(user.step("its setting", [&] { return user.setModuleSetting(store.address()); }))
        << "the install did not lead to the module's setting" << user.ending();
    ASSERT_TRUE(user.step("app by link",
                          [&] { return user.addAppByLink("https://apps.apple.com/us/app/chess-master/id284882215"); }))
        << "the link did not add the app" << user.ending();
    EXPECT_EQ(user.databaseValue("select store, store_id, name from d_b_app_items"), "appStore|284882215|Chess Master");
    ASSERT_TRUE(user.step("keywords", [&] { return user.addKeywords("chess, blitz"); }))
        << "the typed phrases were not stored" << user.ending();
    ASSERT_TRUE(user.step("scan", [&] { return user.scanNow(2); })) << "the scan stored no results" << user.ending();
    ASSERT_TRUE(user.step("ranks", [&] { return user.ranksShown(2); })) << "the list shows no ranks" << user.ending();
    EXPECT_TRUE(user.alive()) << user.ending();
    std::cout << "First use without an AI, each step's time:\n" << user.timesReport().toStdString();
}
