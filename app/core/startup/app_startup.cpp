#include "app/core/startup/app_startup.h"
#include "app/core/startup/first_frame_gate.h"

#include "app/core/lifecycle/desktop_shell.h"
#include "app/core/lifecycle/quit_flow.h"
#include "app/core/lifecycle/running_instance.h"
#include "app/core/services/service_container.h"
#include "platform/desktop/instance_lock.h"
#include "platform/desktop/start_failure_notice.h"
#include "platform/diagnostics/log.h"

#include <QPointer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace quorvel {

using engine::EngineHost;
using engine::ExitResponse;

namespace {

struct Slots
{
    DesktopShell *shell = nullptr; // lives until the process ends
    QStringList fallbackFonts;
    QString monospaceFont;
    BuildServices buildServices;
    StartupOutcome outcome = StartupOutcome::notStarted;
    QString failure;
};

Slots &startupSlots()
{
    static Slots *value = new Slots();
    return *value;
}

QCoro::Task<void> stopAndQuit(std::shared_ptr<ServiceContainer> container, DesktopShell *shell)
{
    std::function<QCoro::Task<void>()> stopServices = [container]() { return shutdownApp(container); };
    co_await quitSequence(std::move(stopServices), shell);
}

// The runner may end the engine, and the host with it, while the start-up waits: when the
// session ends before the app listens for quits, the window goes without asking it. Past
// that point nothing may reach the host or its messenger again.
bool hostIsGone(const QPointer<QObject> &host)
{
    if (host)
        return false;
    logEvent("Startup", "The window went while the app was starting; the start-up stops here");
    return true;
}

} // namespace

StartupOptions productStartupOptions()
{
    StartupOptions options;
    options.acquireInstanceLock = &desktop::acquireInstanceLock;
    options.showRunningInstance = &showRunningInstance;
    options.serveShowWindow = &serveShowWindowRequests;
    options.reportStartFailure = [](const QString &message) { desktop::showStartFailureNotice(message); };
    options.exitProcess = &exitProcessNow;
    return options;
}

void exitProcessNow(int code)
{
    std::fflush(nullptr);
    std::_Exit(code);
}

QCoro::Task<void> runApp(EngineHost *host, StartupOptions options)
{
    Slots &state = startupSlots();
    const QPointer<QObject> hostLife = host->lifetime();

    // 1. The toolkit binding: until the app listens for quits, an exit request is granted.
    host->setExitRequestHandler([](std::function<void(ExitResponse)> answer) {
        [](std::function<void(ExitResponse)> reply) -> QCoro::Task<void> {
            reply(co_await answerExitAtOnce());
        }(std::move(answer));
    });

    // The pages of the start may keep the window's first paint back while they settle.
    setFirstFrameGate(
        [host, hostLife] {
            if (hostLife)
                host->holdFirstFrame();
        },
        [host, hostLife] {
            if (hostLife)
                host->releaseFirstFrame();
        });

    // 2. The desktop shell, before anything asks the runner.
    delete state.shell;
    state.shell = new DesktopShell(host->messenger());
    state.shell->followHost(host->lifetime());
    setDesktopShell(state.shell);
    DesktopShell *shell = state.shell;

    // 3. The launch mode.
    const ELaunchMode mode = co_await shell->fetchLaunchMode();
    if (hostIsGone(hostLife))
        co_return;

    // 4. One instance per user's data. A second one hands over to the first and ends
    //    before it touches anything.
    if (!options.acquireInstanceLock()) {
        if (mode == ELaunchMode::window && options.showRunningInstance)
            co_await options.showRunningInstance();
        logEvent("Startup", "Another instance runs; this one ends");
        options.exitProcess(0);
        co_return;
    }
    if (options.serveShowWindow)
        options.serveShowWindow(shell);

    // 5. Text settings of the theme and the painters: the bundled faces first.
    if (options.prepareScreens)
        options.prepareScreens();
    state.fallbackFonts = {QStringLiteral("NotoFlags")};
    state.monospaceFont = QStringLiteral("Consolas");
    setFlushBeforeWrite(true);

    // 6. The services.
    ServiceSeeds seeds = options.seeds;
    state.buildServices = [seeds]() { return registerServices(seeds); };
    BuildServices build = state.buildServices;
    const std::shared_ptr<ServiceContainer> container = co_await build();
    if (hostIsGone(hostLife))
        co_return;
    currentServices().set(container);

    // 7. Quits go through the app's confirmation from now on.
    setQuitQuestion(options.quitQuestion);
    shell->listenForQuit(&confirmAndQuit, host);

    // 8. A scheduled start goes on only when the daily scan has work.
    if (mode == ELaunchMode::scheduled) {
        bool needed = false;
        if (auto *check = container->find<DailyScanCheck>())
            needed = co_await check->isDailyScanNeeded();
        else
            logEvent("Startup", "No scan engine in this build, so no daily scan is due");
        if (hostIsGone(hostLife))
            co_return;
        if (!needed) {
            co_await stopAndQuit(container, shell);
            co_return;
        }
    }

    // 9. The root screen; the runner shows the window only in the window mode. It comes
    //    before the tray icon and the action server: its first frame needs neither.
    QWidget *root = nullptr;
    if (auto *factory = container->find<RootViewFactory>())
        root = factory->makeRootView();
    if (!root) {
        logEvent("Startup", "No root screen in this build; the window stays empty");
        root = new QWidget;
        root->setObjectName(QStringLiteral("emptyRoot"));
    }
    host->setRootWidget(root);

    // 10. The tray icon.
    co_await shell->showStatusItem();
    if (hostIsGone(hostLife))
        co_return;

    // 11. The action server, unless a quit came while the tray icon was shown: the
    //     shutdown has stopped it already, and a start now would outlive the app.
    if (isShutdownStarted(*container))
        logEvent("Startup", "The app is quitting; the action server stays closed");
    else if (auto *server = container->find<ActionServerHandle>())
        co_await server->start();
    else
        logEvent("Startup", "No action server in this build; the command line cannot reach the app");
}

void startApp(EngineHost *host, StartupOptions options)
{
    startupSlots().outcome = StartupOutcome::running;
    startupSlots().failure.clear();
    [](EngineHost *engineHost, StartupOptions startupOptions) -> QCoro::Task<void> {
        const auto report = startupOptions.reportStartFailure;
        const auto exitProcess = startupOptions.exitProcess;
        try {
            co_await runApp(engineHost, std::move(startupOptions));
            startupSlots().outcome = StartupOutcome::finished;
        } catch (const std::exception &error) {
            startupSlots().outcome = StartupOutcome::stopped;
            startupSlots().failure = QString::fromUtf8(error.what());
            logEvent("Startup", std::string("The start-up stopped: ") + error.what());
            if (report)
                report(startupSlots().failure);
            if (exitProcess)
                exitProcess(1);
        }
    }(host, std::move(options));
}

StartupOutcome startupOutcome()
{
    return startupSlots().outcome;
}

QString startupFailure()
{
    return startupSlots().failure;
}

const QStringList &fallbackFontFamilies()
{
    return startupSlots().fallbackFonts;
}

const QString &monospaceFontFamily()
{
    return startupSlots().monospaceFont;
}

const BuildServices &buildServices()
{
    return startupSlots().buildServices;
}

void resetStartupSlots()
{
    Slots &state = startupSlots();
    currentServices().set(nullptr);
    setDesktopShell(nullptr);
    setQuitQuestion({});
    delete state.shell;
    state = Slots();
    setFlushBeforeWrite(false);
}

} // namespace quorvel
