#include "platform/engine/backing_store_prefault.h"
#include "platform/engine/engine.h"
#include "platform/engine/method_channel.h"

#include "tests/support/test_support.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QWindow>
#include <QWidget>

#include <gtest/gtest.h>

#include <thread>
#include <utility>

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

namespace {

// A root screen that counts its paints.
class CountingRoot : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::darkCyan);
    }
};

// The engine's view in a window of its own with a counting root, as the runner hosts it.
struct HostedEngine
{
    HostedEngine()
    {
        engine.runWithEntry([](EngineHost *h) { startedHost = h; });
        EXPECT_TRUE(spinUntil([] { return startedHost != nullptr; }));
        host = std::exchange(startedHost, nullptr);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(engine.view());
        window.resize(240, 160);
        (void)window.winId();
        root = new CountingRoot;
        host->setRootWidget(root);
    }

    // Shows the window and waits until the platform has exposed it.
    bool showExposed()
    {
        window.show();
        return spinUntil([&] { return window.windowHandle()->isExposed(); });
    }

    static void settle()
    {
        for (int round = 0; round < 6; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    static inline EngineHost *startedHost = nullptr;
    Engine engine{EngineProject{}};
    QWidget window;
    EngineHost *host = nullptr;
    CountingRoot *root = nullptr;
};

} // namespace

// The app holds the first paint while its page settles: the window, exposed, stays
// unpainted until the release, then paints once.
TEST(Engine, TheFirstPaintWaitsForTheAppsRelease)
{
    HostedEngine hosted;
    hosted.host->holdFirstFrame();
    ASSERT_TRUE(hosted.showExposed());
    HostedEngine::settle();
    EXPECT_EQ(hosted.root->paints, 0);

    hosted.host->releaseFirstFrame();
    ASSERT_TRUE(spinUntil([&] { return hosted.root->paints > 0; }));
    HostedEngine::settle();
    EXPECT_EQ(hosted.root->paints, 1);
}

// An app that never lets go still gets its window painted, after the bound.
TEST(Engine, AHeldFirstPaintComesAtTheBound)
{
    HostedEngine hosted;
    hosted.host->holdFirstFrame();
    ASSERT_TRUE(hosted.showExposed());
    HostedEngine::settle();
    EXPECT_EQ(hosted.root->paints, 0);
    EXPECT_TRUE(spinUntil([&] { return hosted.root->paints > 0; }, std::chrono::seconds(10)));
}

// Once the window has been painted, a hold keeps nothing back.
TEST(Engine, AHoldAfterTheFirstPaintKeepsNothingBack)
{
    HostedEngine hosted;
    ASSERT_TRUE(hosted.showExposed());
    ASSERT_TRUE(spinUntil([&] { return hosted.root->paints > 0; }));
    HostedEngine::settle();
    const int painted = hosted.root->paints;

    // The paints come in the turns that follow, not at the bound.
    hosted.host->holdFirstFrame();
    hosted.root->update();
    HostedEngine::settle();
    EXPECT_GT(hosted.root->paints, painted);
    // A window hidden and shown again paints at its new exposure too.
    hosted.window.hide();
    const int beforeShow = hosted.root->paints;
    ASSERT_TRUE(hosted.showExposed());
    HostedEngine::settle();
    EXPECT_GT(hosted.root->paints, beforeShow);
}

// The store the first paint will draw into is made at the window's size, so that the
// paint keeps it, and faulting its pages in leaves what is painted in it as it is.
TEST(BackingStorePrefault, MakesTheStoreAtTheWindowsSizeAndLeavesItsPixels)
{
    QWidget window;
    window.resize(240, 160);
    (void)window.winId();
    std::thread unpainted = prefaultBackingStore(window.windowHandle());
    ASSERT_TRUE(unpainted.joinable());
    unpainted.join();
    ASSERT_NE(window.backingStore(), nullptr);
    EXPECT_EQ(window.backingStore()->size(), window.size());

    auto *image = dynamic_cast<QImage *>(window.backingStore()->paintDevice());
    ASSERT_NE(image, nullptr);
    {
        QPainter painter(image);
        painter.fillRect(image->rect(), Qt::darkCyan);
        painter.fillRect(QRect(10, 10, 50, 30), Qt::yellow);
    }
    const QImage painted = image->copy();
    std::thread again = prefaultBackingStore(window.windowHandle());
    ASSERT_TRUE(again.joinable());
    again.join();
    EXPECT_EQ(*image, painted);
    EXPECT_EQ(window.backingStore()->paintDevice(), image) << "a store of the right size is kept";

    EXPECT_FALSE(prefaultBackingStore(nullptr).joinable());
}
