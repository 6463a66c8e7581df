#include "platform/engine/engine.h"
#include "platform/engine/method_channel.h"

#include "tests/support/test_support.h"

#include <QCoreApplication>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

using namespace quorvel::engine;
using quorvel::test::spinUntil;

TEST(Engine, LoadsTheAppLibraryAndTalksToIt)
{
    EngineProject project;
    project.appLibrary = QStringLiteral(ENGINE_TEST_APP);
    project.entrypointArguments = {"--background", "", "ünïcode"};
    Engine engine(project);
    bool framed = false;
    engine.requestNextFrame([&] { framed = true; });
    ASSERT_TRUE(engine.run()) << engine.errorString().toStdString();

    MethodChannel channel(engine.messenger(), "test/app");
    std::optional<EncodableValue> echoed;
    std::optional<EncodableValue> arguments;
    channel.invokeMethod("echo", EncodableValue("hello"), {[&](const EncodableValue &v) { echoed = v; }, {}, {}});
    channel.invokeMethod("arguments", EncodableValue(), {[&](const EncodableValue &v) { arguments = v; }, {}, {}});
    ASSERT_TRUE(spinUntil([&] { return echoed && arguments && framed; }));
    EXPECT_EQ(*echoed, EncodableValue("hello"));
    EXPECT_EQ(
        *arguments,
        EncodableValue(EncodableList{EncodableValue("--background"), EncodableValue(""), EncodableValue("ünïcode")}));
    // The app's root screen sits in the engine's view.
    EXPECT_NE(engine.view()->findChild<QLabel *>(QStringLiteral("testAppRoot")), nullptr);
}

TEST(Engine, MissingLibraryIsReportedNotCrashed)
{
    EngineProject project;
    project.appLibrary = QStringLiteral("/nonexistent/libquorvel-app.so");
    Engine engine(project);
    EXPECT_FALSE(engine.run());
    EXPECT_TRUE(engine.errorString().startsWith(QStringLiteral("The app library does not load")));
}

TEST(Engine, ExitRequestsGoToTheAppsHandler)
{
    Engine engine{EngineProject{}};
    static EngineHost *host = nullptr;
    engine.runWithEntry([](EngineHost *h) { host = h; });
    ASSERT_TRUE(spinUntil([] { return host != nullptr; }));

    std::optional<ExitResponse> answer;
    engine.requestAppExit([&](ExitResponse response) { answer = response; });
    EXPECT_EQ(answer, ExitResponse::exit); // no handler: exit

    host->setExitRequestHandler([](std::function<void(ExitResponse)> reply) { reply(ExitResponse::cancel); });
    answer.reset();
    engine.requestAppExit([&](ExitResponse response) { answer = response; });
    EXPECT_EQ(answer, ExitResponse::cancel);
    host = nullptr;
}

TEST(Engine, PluginsKeepTheirOrder)
{
    Engine engine{EngineProject{}};
    engine.registerPlugin("file_chooser");
    engine.registerPlugin("sqlite_library");
    engine.registerPlugin("url_opener");
    EXPECT_EQ(engine.plugins(), (std::vector<std::string>{"file_chooser", "sqlite_library", "url_opener"}));
}

// The window shows on the app's first frame, so that frame is the app's root screen: an app
// whose start still runs (its services, its database) after the entry returned has none yet.
TEST(Engine, TheFirstFrameWaitsForTheAppsRootScreen)
{
    Engine engine{EngineProject{}};
    static EngineHost *host = nullptr;
    bool framed = false;
    engine.requestNextFrame([&] { framed = true; });
    engine.runWithEntry([](EngineHost *h) { host = h; });
    ASSERT_TRUE(spinUntil([] { return host != nullptr; }));

    // Many turns of the loop later, still no root: no frame.
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(framed);

    auto *root = new QLabel(QStringLiteral("root"));
    host->setRootWidget(root);
    ASSERT_TRUE(spinUntil([&] { return framed; }));
    EXPECT_EQ(root->parentWidget(), engine.view());

    // Once the root is there, a later request gets the next frame.
    bool framedAgain = false;
    engine.requestNextFrame([&] { framedAgain = true; });
    EXPECT_TRUE(spinUntil([&] { return framedAgain; }));
    host = nullptr;
}
