#include "app/core/db/apps_repository.h"
#include "tests/app/core/startup/startup_fixture.h"

#include "app/core/lifecycle/desktop_shell.h"
#include "app/core/lifecycle/idle_quit_watcher.h"
#include "app/core/lifecycle/running_instance.h"
#include "app/core/prefs/preference_store.h"
#include "app/core/services/service_container.h"
#include "app/core/lifecycle/quit_question.h"
#include "platform/desktop/desktop_error.h"
#include "tests/support/await_task.h"

#include <QLabel>
#include <QPromise>
#include <QTimer>

#include <memory>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

using namespace quorvel;
using namespace quorvel::engine;
using namespace quorvel::test;

using Names = std::vector<std::string>;

TEST_F(StartupTest, AWindowStartRunsEveryStepInOrder)
{
    runner.answerValue("launchMode", EncodableValue("window"));
    // The scheduler takes the daily job: a refused one would turn the scan after quitting
    // off, and so write the settings file too.
    runner.answerValue("syncScanJob", EncodableValue(EncodableMap{{EncodableValue("state"), EncodableValue("on")}}));
    auto server = std::make_shared<FakeActionServer>();
    StartupOptions options = testOptions();
    options.seeds.actionServer = server;
    static std::vector<int> servedAtAttempt;
    servedAtAttempt.clear();
    options.serveShowWindow = [this](DesktopShell *) { servedAtAttempt.push_back(lockAttempts); };
    // The screens' step: once, after the lock and before the services.
    static std::vector<bool> preparedWithServices;
    preparedWithServices.clear();
    options.prepareScreens = [] { preparedWithServices.push_back(currentServices().value() != nullptr); };
    static std::vector<QString> asked;
    asked.clear();
    options.quitQuestion = [](ConfirmRequest request) -> QCoro::Task<bool> {
        asked.push_back(request.content);
        co_return false;
    };
    start(options);

    ASSERT_EQ(startupOutcome(), StartupOutcome::finished) << startupFailure().toStdString();
    EXPECT_EQ(runner.methodNames(), (Names{"launchMode", "syncScanJob", "listenQuit", "showStatusItem"}));
    EXPECT_EQ(server->startCalls, 1);
    EXPECT_EQ(lockAttempts, 1);
    // The holder of the lock answers show-window requests, from right after the lock on.
    EXPECT_EQ(servedAtAttempt, (std::vector<int>{1}));
    EXPECT_TRUE(exitCodes.empty());
    EXPECT_NE(desktopShell(), nullptr);
    EXPECT_EQ(desktopShell()->cachedLaunchMode(), ELaunchMode::window);

    const auto services = currentServices().value();
    ASSERT_NE(services, nullptr);
    EXPECT_NE(services->find<PreferenceStore>(), nullptr);
    EXPECT_EQ(services->find<DesktopShell>(), desktopShell());
    EXPECT_EQ(services->find<ActionServerHandle>(), server.get());
    EXPECT_NE(services->find<IdleQuitWatcher>(), nullptr);
    EXPECT_FALSE(idleTimer->active) << "a window run never quits by idleness";

    EXPECT_EQ(fallbackFontFamilies(), QStringList{QStringLiteral("NotoFlags")});
    EXPECT_EQ(monospaceFontFamily(), QStringLiteral("Consolas"));
    EXPECT_EQ(preparedWithServices, std::vector<bool>{false});
    ASSERT_TRUE(bool(quitQuestion())) << "quits go through the question the screens gave";
    EXPECT_FALSE(awaitTask(quitQuestion()({{}, {}, QStringLiteral("2 tasks run"), {}})));
    EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("2 tasks run")});
    EXPECT_TRUE(flushBeforeWrite());
    ASSERT_TRUE(bool(buildServices()));
    EXPECT_NE(engine.view()->findChild<QWidget *>(QStringLiteral("emptyRoot")), nullptr);
    // The first instance owns the user's data: the lock and the database it opened. The
    // database thread makes the file at its first statement, which may still be on its way.
    spinUntil([this] { return homeEntries().size() >= 2; });
    EXPECT_EQ(homeEntries(), (QStringList{QStringLiteral("app.lock"), QStringLiteral("quorvel_app_db.sqlite")}));
    EXPECT_NE(services->find<AppsRepository>(), nullptr);
}

TEST_F(StartupTest, TheRootScreenComesFromItsFactoryWhenThereIsOne)
{
    runner.answerValue("launchMode", EncodableValue("background"));
    auto root = std::make_shared<FakeRootView>();
    StartupOptions options = testOptions();
    options.seeds.rootView = root;
    start(options);
    ASSERT_EQ(startupOutcome(), StartupOutcome::finished) << startupFailure().toStdString();
    EXPECT_EQ(root->made, 1);
    EXPECT_NE(engine.view()->findChild<QLabel *>(QStringLiteral("fakeRoot")), nullptr);
    EXPECT_EQ(engine.view()->findChild<QWidget *>(QStringLiteral("emptyRoot")), nullptr);
}

// The window's first frame waits for neither the tray icon nor the action server.
TEST_F(StartupTest, TheRootScreenIsSetBeforeTheTrayIconAndTheActionServer)
{
    runner.answerValue("launchMode", EncodableValue("window"));
    runner.hold("showStatusItem");
    auto root = std::make_shared<FakeRootView>();
    auto server = std::make_shared<FakeActionServer>();
    StartupOptions options = testOptions();
    options.seeds.rootView = root;
    options.seeds.actionServer = server;
    s_options = options;
    engine.runWithEntry([](EngineHost *host) { startApp(host, s_options); });
    ASSERT_TRUE(spinUntil([&] { return runner.count("showStatusItem") == 1; }));
    EXPECT_EQ(root->made, 1);
    EXPECT_NE(engine.view()->findChild<QLabel *>(QStringLiteral("fakeRoot")), nullptr);
    EXPECT_EQ(server->startCalls, 0) << "the action server started before the tray icon was shown";

    runner.releaseHeld("showStatusItem");
    ASSERT_TRUE(spinUntil([] { return startupOutcome() == StartupOutcome::finished; }));
    EXPECT_EQ(server->startCalls, 1);
    EXPECT_EQ(root->made, 1);
}

TEST_F(StartupTest, NoLaunchModeStopsTheStartBeforeTheLock)
{
    runner.answerValue("launchMode", EncodableValue());
    start(testOptions());
    EXPECT_EQ(startupOutcome(), StartupOutcome::stopped);
    EXPECT_EQ(startupFailure(), QStringLiteral("The shell gave no launch mode"));
    EXPECT_EQ(runner.methodNames(), (Names{"launchMode"}));
    EXPECT_EQ(lockAttempts, 0);
    EXPECT_EQ(currentServices().value(), nullptr);
    EXPECT_TRUE(homeEntries().isEmpty());
}

// A start that fails says why in a notice and ends with a failure code, instead
// of staying with an empty window and the lock held.
TEST_F(StartupTest, ALockFailureOtherThanAnotherHolderIsReportedAndEndsTheProcess)
{
    runner.answerValue("launchMode", EncodableValue("window"));
    StartupOptions options = testOptions();
    options.acquireInstanceLock = []() -> bool {
        throw desktop::DesktopError(QStringLiteral("Cannot open app.lock: Permission denied (13)"), 13);
    };
    static QStringList reported;
    reported.clear();
    options.reportStartFailure = [](const QString &message) { reported << message; };
    int served = 0;
    options.serveShowWindow = [&served](DesktopShell *) { ++served; };
    start(options);
    EXPECT_EQ(startupOutcome(), StartupOutcome::stopped);
    EXPECT_EQ(startupFailure(), QStringLiteral("Cannot open app.lock: Permission denied (13)"));
    EXPECT_EQ(reported, QStringList{QStringLiteral("Cannot open app.lock: Permission denied (13)")});
    EXPECT_EQ(exitCodes, (std::vector<int>{1}));
    EXPECT_EQ(served, 0) << "only the holder of the lock answers show-window requests";
    EXPECT_EQ(runner.methodNames(), (Names{"launchMode"}));
}

TEST_F(StartupTest, AScheduledStartGoesOnOnlyWhenTheDailyScanIsNeeded)
{
    struct Case
    {
        const char *what;
        std::shared_ptr<FakeDailyScanCheck> check;
        StartupOutcome outcome;
        Names calls;
    };
    const std::vector<Case> cases{
        {"no scan engine", nullptr, StartupOutcome::finished, {"launchMode", "syncScanJob", "listenQuit", "quit"}},
        {"not needed",
         std::make_shared<FakeDailyScanCheck>(false),
         StartupOutcome::finished,
         {"launchMode", "syncScanJob", "listenQuit", "quit"}},
        {"needed",
         std::make_shared<FakeDailyScanCheck>(true),
         StartupOutcome::finished,
         {"launchMode", "syncScanJob", "listenQuit", "showStatusItem"}},
        {"unreadable",
         std::make_shared<FakeDailyScanCheck>(std::nullopt),
         StartupOutcome::stopped,
         {"launchMode", "syncScanJob", "listenQuit"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Engine caseEngine{EngineProject{}};
        FakeRunner caseRunner(caseEngine);
        caseRunner.answerValue("launchMode", EncodableValue("scheduled"));
        // A scan job the runner does not answer is refused, which turns the scan after
        // quitting off and syncs the job again: a call more, had the quit not come first.
        caseRunner.answerValue("syncScanJob",
                               EncodableValue(EncodableMap{{EncodableValue("state"), EncodableValue("on")}}));
        StartupOptions options = testOptions();
        options.seeds.dailyScan = c.check;
        options.seeds.tasks = std::make_shared<FakeTaskList>();
        s_options = options;
        // The services the run published, kept past a quit that withdraws them; the
        // listening ends with the case's context.
        std::shared_ptr<ServiceContainer> published;
        QObject keeping;
        watchSharedValue(currentServices(), &keeping, [&published](const std::shared_ptr<ServiceContainer> &services) {
            if (services)
                published = services;
        });
        caseEngine.runWithEntry([](EngineHost *host) { startApp(host, s_options); });
        spinUntil([] { return startupOutcome() != StartupOutcome::running; });
        spinUntil([&] { return caseRunner.methodNames() == c.calls; }, std::chrono::milliseconds(500));

        EXPECT_EQ(startupOutcome(), c.outcome) << startupFailure().toStdString();
        EXPECT_EQ(caseRunner.methodNames(), c.calls);
        if (c.check) {
            EXPECT_EQ(c.check->calls, 1);
        }
        ASSERT_NE(published, nullptr);
        const bool quit = c.calls.back() == "quit";
        EXPECT_EQ(published->isDisposed(), quit) << "a run that quits disposes its services first";
        EXPECT_EQ(currentServices().value() == nullptr, quit) << "a run that quits withdraws its services first";
        EXPECT_EQ(desktopShell()->appQuitting(), quit);
        if (c.outcome == StartupOutcome::stopped) {
            EXPECT_EQ(startupFailure(), QStringLiteral("The daily scan record does not read"));
        }
        EXPECT_EQ(caseEngine.view()->findChild<QWidget *>(QStringLiteral("emptyRoot")) != nullptr,
                  c.calls.back() == "showStatusItem");
        resetStartupSlots();
    }
}

TEST_F(StartupTest, ExitRequestsAreGrantedAtOnceUntilTheAppListensForQuits)
{
    runner.hold("launchMode");
    StartupOptions options = testOptions();
    auto tasks = std::make_shared<FakeTaskList>();
    options.seeds.tasks = tasks;
    s_options = options;
    engine.runWithEntry([](EngineHost *host) { startApp(host, s_options); });
    ASSERT_TRUE(spinUntil([&] { return runner.count("launchMode") == 1; }));

    // Waiting for the launch mode: the toolkit's exit and the runner's quit are granted.
    std::optional<ExitResponse> response;
    engine.requestAppExit([&](ExitResponse r) { response = r; });
    ASSERT_TRUE(spinUntil([&] { return response.has_value(); }));
    EXPECT_EQ(response, ExitResponse::exit);
    EXPECT_EQ(runner.send("quitRequested", EncodableValue(false)).value, EncodableValue(true));

    runner.releaseHeld("launchMode", EncodableValue("window"));
    ASSERT_TRUE(spinUntil([] { return startupOutcome() == StartupOutcome::finished; }));

    // Listening now: with nothing running the quit is granted after the shutdown.
    const auto services = currentServices().value();
    response.reset();
    engine.requestAppExit([&](ExitResponse r) { response = r; });
    ASSERT_TRUE(spinUntil([&] { return response.has_value(); }));
    EXPECT_EQ(response, ExitResponse::exit);
    EXPECT_TRUE(services->isDisposed());
    EXPECT_EQ(tasks->stopCalls, 1);
}

TEST_F(StartupTest, AnIdleBackgroundRunEndsItselfThroughTheRunner)
{
    runner.answerValue("launchMode", EncodableValue("background"));
    auto tasks = std::make_shared<FakeTaskList>();
    StartupOptions options = testOptions();
    options.seeds.tasks = tasks;
    start(options);
    ASSERT_EQ(startupOutcome(), StartupOutcome::finished) << startupFailure().toStdString();
    const auto services = currentServices().value();

    tasks->setStates({ETaskState::running});
    EXPECT_FALSE(idleTimer->active);
    tasks->setStates({ETaskState::done});
    ASSERT_TRUE(idleTimer->active);
    EXPECT_EQ(idleTimer->lastDelay, std::chrono::milliseconds(120000));
    ASSERT_TRUE(fireTimer(*idleTimer));
    ASSERT_TRUE(spinUntil([&] { return runner.count("quit") == 1; }));
    EXPECT_TRUE(services->isDisposed());
    EXPECT_TRUE(desktopShell()->appQuitting());
    EXPECT_EQ(tasks->stopCalls, 1);
}

TEST_F(StartupTest, ABackgroundRunWhoseWindowWasShownStaysUp)
{
    runner.answerValue("launchMode", EncodableValue("background"));
    start(testOptions());
    ASSERT_EQ(startupOutcome(), StartupOutcome::finished) << startupFailure().toStdString();
    ASSERT_TRUE(idleTimer->active);
    runner.send("windowShown");
    runner.send("windowHidden");
    ASSERT_TRUE(fireTimer(*idleTimer));
    QCoreApplication::processEvents();
    EXPECT_EQ(runner.count("quit"), 0);
    EXPECT_FALSE(currentServices().value()->isDisposed());
    // The first close left its one notice, and its flag in the preferences file.
    EXPECT_EQ(runner.count("notify"), 1);
    EXPECT_EQ(PreferenceStore::load(home.filePath(QString::fromLatin1(PreferenceStore::fileName)))
                  .boolValue(QStringLiteral("windows.toldStaysInTray")),
              true);
}

TEST_F(StartupTest, ASecondStartWithNoOneListeningStillEnds)
{
    runner.answerValue("launchMode", EncodableValue("window"));
    StartupOptions options = testOptions();
    options.acquireInstanceLock = [] { return false; }; // held by an instance without a window yet
    options.showRunningInstance = &showRunningInstance;
    start(options);
    ASSERT_TRUE(spinUntil([&] { return !exitCodes.empty(); }));
    EXPECT_EQ(exitCodes, std::vector<int>{0});
    EXPECT_EQ(runner.methodNames(), (Names{"launchMode"}));
    EXPECT_TRUE(homeEntries().isEmpty());
}

namespace {

// A task queue whose stop ends only when the test lets it: a shutdown held in its second step.
class HeldTaskList : public FakeTaskList
{
public:
    QCoro::Task<void> stopAllAndWait() override
    {
        ++stopCalls;
        // Its timeout comes only once the test starts the timer.
        co_await qCoro(&release, &QTimer::timeout);
    }
    QTimer release;
};

} // namespace

// A quit while the tray icon is being shown stops the action server first; the start-up,
// resumed while the shutdown still runs, must not start it again after its stop.
TEST_F(StartupTest, AQuitWhileTheTrayIconIsShownKeepsTheActionServerClosed)
{
    runner.answerValue("launchMode", EncodableValue("background"));
    runner.hold("showStatusItem");
    auto server = std::make_shared<FakeActionServer>();
    auto tasks = std::make_shared<HeldTaskList>();
    StartupOptions options = testOptions();
    options.seeds.actionServer = server;
    options.seeds.tasks = tasks;
    s_options = options;
    engine.runWithEntry([](EngineHost *host) { startApp(host, s_options); });
    ASSERT_TRUE(spinUntil([&] { return runner.count("showStatusItem") == 1; }));

    std::optional<ExitResponse> response;
    engine.requestAppExit([&](ExitResponse r) { response = r; });
    ASSERT_TRUE(spinUntil([&] { return tasks->stopCalls == 1; }));
    EXPECT_EQ(server->stopCalls, 1);
    runner.releaseHeld("showStatusItem");
    ASSERT_TRUE(spinUntil([] { return startupOutcome() == StartupOutcome::finished; }));
    EXPECT_EQ(server->startCalls, 0) << "the server was started after the shutdown stopped it";

    tasks->release.setSingleShot(true);
    tasks->release.start(0);
    ASSERT_TRUE(spinUntil([&] { return response.has_value(); }));
    EXPECT_EQ(response, ExitResponse::exit);
    EXPECT_EQ(server->startCalls, 0);
}

namespace {

// A daily-scan check that answers only when the test lets it.
class HeldDailyScanCheck : public DailyScanCheck
{
public:
    HeldDailyScanCheck() { m_answer.start(); }
    QCoro::Task<bool> isDailyScanNeeded() override
    {
        asked = true;
        QFuture<bool> answer = m_answer.future();
        co_return co_await answer;
    }
    void answer(bool needed)
    {
        m_answer.addResult(needed);
        m_answer.finish();
    }
    bool asked = false;

private:
    QPromise<bool> m_answer;
};

} // namespace

// The runner ends the engine, and the host with it, while the start-up waits (a session
// that ends before the app listens goes without asking it): the start-up that resumes
// then stops and reaches neither the host nor its messenger.
TEST_F(StartupTest, AStartUpThatOutlivesItsHostStopsWithoutTouchingIt)
{
    auto hostEngine = std::make_unique<Engine>(EngineProject{});
    auto hostRunner = std::make_unique<FakeRunner>(*hostEngine);
    hostRunner->answerValue("launchMode", EncodableValue("scheduled"));
    auto check = std::make_shared<HeldDailyScanCheck>();
    auto root = std::make_shared<FakeRootView>();
    StartupOptions options = testOptions();
    options.seeds.dailyScan = check;
    options.seeds.rootView = root;
    options.seeds.tasks = std::make_shared<FakeTaskList>();
    s_options = options;
    hostEngine->runWithEntry([](EngineHost *host) { startApp(host, s_options); });
    ASSERT_TRUE(spinUntil([&] { return check->asked; }));

    hostRunner.reset();
    hostEngine.reset();
    check->answer(true);
    ASSERT_TRUE(spinUntil([] { return startupOutcome() != StartupOutcome::running; }));
    EXPECT_EQ(startupOutcome(), StartupOutcome::finished) << startupFailure().toStdString();
    EXPECT_EQ(root->made, 0) << "a root screen was made for a host that is gone";
    EXPECT_TRUE(exitCodes.empty());
}
