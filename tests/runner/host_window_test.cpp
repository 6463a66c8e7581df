/*
 * Takes the host window through its ways of ending (a quit asked by the app, a close, a tray quit,
 * a session end), then checks its first showing: size, plugins and icon. The test acts through
 * app() or bridge(), the event loop carries the question to the app and its answer back, and the
 * window's state shows the outcome. A quit also takes the bridge away, so what is read afterwards
 * comes from the window, the fake app or the shared tray count.
 */
#include "tests/runner/runner_fixture.h"

#include <QPixmap>
#include <QWindow>

using namespace quorvel;
using namespace quorvel::test;
using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

using QuitFlowTest = RunnerFixture;

TEST_F(QuitFlowTest, QuitRepliesFirstThenEndsOnce)
{
    start();
    app().callAndWait("showStatusItem");
    // The reply has to arrive although the same call destroys the window: callAndWait returns once
    // it is answered.
    const CallOutcome outcome = app().callAndWait("quit");
    EXPECT_TRUE(outcome.result.has_value());
    EXPECT_TRUE(window->isDestroyed());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(trayRemoves(), 1);
    EXPECT_EQ(window->bridge(), nullptr);
}

TEST_F(QuitFlowTest, CloseHidesToTrayWhileTheIconExists)
{
    start();
    ASSERT_TRUE(spinUntil([&] { return window->isVisible(); }));
    app().callAndWait("showStatusItem");
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->isDestroyed());
    EXPECT_TRUE(waitForEvent("windowHidden"));
}

TEST_F(QuitFlowTest, CloseWithoutTheIconEndsTheProgram)
{
    start();
    ASSERT_TRUE(spinUntil([&] { return window->isVisible(); }));
    // No showStatusItem came before this close, so there is no icon to bring the window back from,
    // and closing ends the program.
    window->close();
    EXPECT_TRUE(spinUntil([&] { return window->isDestroyed(); }));
}

TEST_F(QuitFlowTest, TrayQuitAsksTheListeningApp)
{
    struct Case
    {
        FakeApp::QuitAnswer answer;
        bool quits;
    };
    const std::vector<Case> cases = {
        {FakeApp::QuitAnswer::no, false},
        {FakeApp::QuitAnswer::fail, false},
        {FakeApp::QuitAnswer::unhandled, true},
        {FakeApp::QuitAnswer::yes, true},
    };
    // One test body runs four programs, so start() and TearDown() are called by hand in each
    // round. googletest's own TearDown() then finds the window already gone, which is harmless.
    for (const auto &item : cases) {
        SCOPED_TRACE(int(item.answer));
        start();
        app().callAndWait("showStatusItem");
        app().callAndWait("listenQuit");
        app().callAndWait("listenQuit"); // twice is once
        app().quitAnswer = item.answer;
        bridge().requestQuit(false);
        ASSERT_TRUE(waitForEvent("quitRequested"));
        EXPECT_EQ(app().events().back().argument, EncodableValue(false));
        // The result is ignored on purpose. With "no" or "fail" the wait runs its full 300 ms,
        // giving a wrong quit time to show; with the other two it ends as soon as the window is
        // destroyed.
        spinUntil([&] { return window->isDestroyed(); }, std::chrono::milliseconds(300));
        EXPECT_EQ(window->isDestroyed(), item.quits);
        EXPECT_EQ(trayRemoves(), item.quits ? 1 : 0);
        // Frees this round's window before the next start(): make_unique builds the new window
        // before the assignment would delete the old one.
        TearDown();
    }
}

TEST_F(QuitFlowTest, TrayQuitWithoutAListenerEndsAtOnce)
{
    start();
    bridge().requestQuit(false);
    EXPECT_TRUE(window->isDestroyed());
    // The condition is never true, so the loop simply runs for 30 ms and a stray quitRequested
    // would get the chance to arrive before the list is checked.
    spinUntil([] { return false; }, std::chrono::milliseconds(30));
    EXPECT_TRUE(app().events().empty());
}

TEST_F(QuitFlowTest, SessionEndWaitsForTheAppsAnswer)
{
    start();
    app().callAndWait("listenQuit");
    app().quitAnswer = FakeApp::QuitAnswer::yes;
    bridge().handleSessionEnd();
    // The answer arrived inside the wait: the window is gone when it returns.
    EXPECT_TRUE(window->isDestroyed());
    // The argument tells the app which kind of quit is asked: true here, false after
    // requestQuit(false).
    EXPECT_EQ(app().events().back().argument, EncodableValue(true));
}

TEST_F(QuitFlowTest, SessionEndGivesUpWhenTheAppNeverAnswers)
{
    start();
    app().callAndWait("listenQuit");
    app().quitAnswer = FakeApp::QuitAnswer::never;
    bridge().handleSessionEnd();
    EXPECT_FALSE(window->isDestroyed());
    // The held result proves that the app was asked, so the window stands because no answer came,
    // not because the question was lost.
    EXPECT_TRUE(app().heldQuitResult.has_value());
    // A late "yes" still quits.
    app().heldQuitResult->success(EncodableValue(true));
    app().heldQuitResult.reset();
    EXPECT_TRUE(spinUntil([&] { return window->isDestroyed(); }));
}

using HostWindowTest = RunnerFixture;

TEST_F(HostWindowTest, RendersOffscreenWithItsTitleAndSize)
{
    start();
    ASSERT_TRUE(spinUntil([&] { return window->isVisible(); }));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quorvel"));
    EXPECT_EQ(window->objectName(), QStringLiteral("QUORVEL_WINDOW"));
    const QPixmap shot = window->grab();
    // grab() measures in device pixels. At a ratio of 2 the shot is 2000x1400, and dividing gives
    // the 1000x700 that was asked for.
    EXPECT_EQ(shot.size() / shot.devicePixelRatio(), QSize(1000, 700));
    EXPECT_EQ(window->minimumSize(), QSize(768, 600));
    // Smaller than the minimum is refused.
    window->resize(300, 200);
    EXPECT_EQ(window->size(), QSize(768, 600));
}

TEST_F(HostWindowTest, RegistersThePluginsInOrder)
{
    start();
    EXPECT_EQ(window->engine()->plugins(), (std::vector<std::string>{"file_chooser", "sqlite_library", "url_opener"}));
}

// The icon's six sizes are decoded after the first frame, not before it.
TEST_F(HostWindowTest, TakesItsIconOnceItIsOnScreen)
{
    // Not start(), which returns only once the window is visible; by then the icon could already
    // be set.
    createWindow();
    EXPECT_TRUE(window->windowIcon().isNull()) << "the icon was read before the window was shown";
    ASSERT_TRUE(spinUntil([&] { return !window->windowIcon().isNull(); }));
    EXPECT_TRUE(window->isVisible());
    ASSERT_NE(window->windowHandle(), nullptr);
    EXPECT_TRUE(window->windowHandle()->isExposed());
    const QList<QSize> sizes = window->windowIcon().availableSizes();
    EXPECT_EQ(sizes, (QList<QSize>{{16, 16}, {22, 22}, {32, 32}, {48, 48}, {64, 64}, {128, 128}}));
}
