/*
 * Runs the app's quit, from the question to the user through to the stopped services.
 * confirmAndQuit asks when tasks are active, then awaits shutdownApp, which starts shutdownSteps
 * or, when they already run for that container, waits for the same end. Each service stop runs as
 * a detached step under a time limit, so one that hangs is logged and left behind while the next
 * begins. Order matters: work stops first, then the screens go, then the services they refer to,
 * and the workers last. The running shutdown, the quit flag and the installed question are static,
 * shared by the whole process.
 */
#include "app/core/lifecycle/quit_flow.h"

#include "app/core/lifecycle/desktop_shell.h"
#include "app/core/lifecycle/desktop_texts.h"
#include "app/core/lifecycle/notice_permission.h"
#include "app/core/lifecycle/quit_question.h"
#include "app/core/lifecycle/run_end_ports.h"
#include "app/core/services/service_container.h"
#include "app/core/util/clock.h"
#include "platform/diagnostics/log.h"
#include "platform/worker/worker.h"

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

using engine::ExitResponse;

namespace {

// The end of one piece of shutdown work, which the waiting side hears of even when
// the work itself is left behind.
class StepEnd : public QObject
{
    Q_OBJECT

public:
    // Needed beside the signal: a step that ends before anyone connects to finished would
    // otherwise never be noticed.
    bool ended = false;
    std::exception_ptr failure;

signals:
    void finished();
};

using Step = std::function<QCoro::Task<void>()>;

// Runs on its own, so a step that never ends can be left behind. It keeps the
// container alive for as long as it runs: a step resumed after the quit went on
// still finds its service.
QCoro::Task<void> runStep(std::shared_ptr<StepEnd> end, Step step, std::shared_ptr<ServiceContainer> keep)
{
    try {
        co_await step();
    } catch (...) {
        end->failure = std::current_exception();
    }
    end->ended = true;
    emit end->finished();
}

// Returns at the step's end or at the limit without saying which; the caller reads ended to tell.
// Without a limit it waits for as long as the step takes.
QCoro::Task<void> awaitEnd(std::shared_ptr<StepEnd> end, std::optional<std::chrono::milliseconds> limit)
{
    if (end->ended)
        co_return;
    QTimer timer;
    if (limit) {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, end.get(), &StepEnd::finished);
        timer.start(*limit);
    }
    co_await qCoro(end.get(), &StepEnd::finished);
}

QCoro::Task<void> boundedStep(const char *name, Step step, std::chrono::milliseconds limit,
                              std::shared_ptr<ServiceContainer> keep)
{
    // A fresh StepEnd for each call: the timeout raises finished early, which would also wake any
    // other waiter on it.
    auto end = std::make_shared<StepEnd>();
    // Not awaited: the task runs up to its first wait and then goes on alone. A step that ends at
    // once has set ended by the time awaitEnd looks.
    runStep(end, std::move(step), std::move(keep));
    std::shared_ptr<StepEnd> waiting = end;
    co_await awaitEnd(std::move(waiting), limit);
    // With the default limit of 5000 ms, a stop that takes 6 s is logged after 5 s; whatever it
    // throws later stays in StepEnd and reaches no one.
    if (!end->ended) {
        logEvent("Shutdown",
                 std::string(name) + " did not end within " + std::to_string(limit.count()) +
                     " ms; the quit goes on without it");
        co_return;
    }
    if (end->failure)
        std::rethrow_exception(end->failure);
}

void showShutdownError(const ShutdownOptions &options, const QString &text)
{
    if (options.showError)
        options.showError(text);
    else
        logEvent("Notice", text.toStdString());
}

QCoro::Task<void> sendWhenAllowed(QPointer<DesktopShell> shell, SystemNotice notice)
{
    const std::optional<ENoticePermission> permission = co_await notificationPermission();
    if (permission != ENoticePermission::allowed || !shell)
        co_return;
    co_await shell->sendSystemNotification(std::move(notice));
}

// Every waiting rank notice is sent at once; one that fails is shown and does not
// keep the others back.
QCoro::Task<void> flushPendingNotices(PendingRankNotices &pending, ShutdownOptions options)
{
    QPointer<DesktopShell> shell = desktopShell();
    if (!shell)
        co_return;
    const QDateTime now = appClock().now();
    const QList<SystemNotice> notices = co_await pending.takePendingNotices(now);
    std::vector<QCoro::Task<void>> sends;
    // Tasks start when created, so this loop sets all sends going and the next only collects their
    // results. With three notices where the second fails, the first and third are still sent and
    // one error is shown.
    for (const SystemNotice &notice : notices) {
        SystemNotice copy = notice;
        QPointer<DesktopShell> target = shell;
        sends.push_back(sendWhenAllowed(std::move(target), std::move(copy)));
    }
    for (auto &send : sends) {
        try {
            co_await std::move(send);
        } catch (const std::exception &error) {
            showShutdownError(options, QString::fromUtf8(error.what()));
        }
    }
}

// A service the shutdown stops only when it was made: a lazy one never used has
// nothing to stop and is not made now. The step holds it, so a stop left behind
// still has its service after the container let go of it.
template <typename T>
std::shared_ptr<T> madeService(ServiceContainer &container)
{
    return container.isCreated<T>() ? container.make<T>() : nullptr;
}

// The window's screens hold references into the services, and work of theirs resumes
// after waits: they go before the services do. Withdrawing the published container has
// the window's root delete its root view with every screen in it, as a rebuild does. On
// a turn of its own, so no handler of those screens is running when they go.
QCoro::Task<void> withdrawScreens(const ServiceContainer *container)
{
    if (currentServices().value().get() != container)
        co_return;
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // Checked again after the turn, since another container may have been published in between,
    // and that one must keep its screens.
    if (currentServices().value().get() == container)
        currentServices().set(nullptr);
}

// Worker threads (snapshot reads, formulas, store modules) run the app's code on its
// data: the process ends only once they have, the unkilled ones too.
QCoro::Task<void> endWorkers()
{
    worker::Worker::killAll();
    // The loop has no limit of its own; the one in boundedStep is what lets the quit go on while a
    // worker still runs.
    while (worker::Worker::runningCount() > 0)
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
}

// An exception from a step leaves this coroutine, so the later steps do not run and runStep keeps
// the failure for the callers of shutdownApp. A timeout only logs, and the next step starts.
QCoro::Task<void> shutdownSteps(std::shared_ptr<ServiceContainer> container, ShutdownOptions options)
{
    // The limit applies to each step afresh, not to the whole: six steps that all run out at 5 s
    // take about 30 s.
    const auto limit = options.stepLimit;
    if (auto server = madeService<ActionServerHandle>(*container)) {
        Step stop = [server]() { return server->stop(); };
        std::shared_ptr<ServiceContainer> keep = container;
        co_await boundedStep("The action server", std::move(stop), limit, std::move(keep));
    }
    {
        std::shared_ptr<ServiceContainer> scans = container;
        co_await stopScansAndTasks(std::move(scans), limit);
    }
    // Comes after the scans and tasks were told to stop and while the container is still
    // published, so a failed send can be shown as an error notice.
    if (auto pending = madeService<PendingRankNotices>(*container)) {
        Step flush = [pending, options]() { return flushPendingNotices(*pending, options); };
        std::shared_ptr<ServiceContainer> keep = container;
        co_await boundedStep("The waiting rank notices", std::move(flush), limit, std::move(keep));
    }
    co_await withdrawScreens(container.get());
    Step dispose = [container]() { return container->disposeAll(); };
    std::shared_ptr<ServiceContainer> keep = container;
    co_await boundedStep("The services' disposal", std::move(dispose), limit, keep);
    Step workers = []() { return endWorkers(); };
    co_await boundedStep("The workers", std::move(workers), limit, std::move(keep));
}

} // namespace

QCoro::Task<void> stopScansAndTasks(std::shared_ptr<ServiceContainer> container, std::chrono::milliseconds limit)
{
    if (!container || container->isDisposed())
        co_return;
    if (auto engine = madeService<ScanEngineHandle>(*container)) {
        Step stop = [engine]() { return engine->stopScanning(); };
        std::shared_ptr<ServiceContainer> keep = container;
        co_await boundedStep("The scan engine", std::move(stop), limit, std::move(keep));
    }
    if (auto tasks = madeService<TaskListSource>(*container)) {
        Step stop = [tasks]() { return tasks->stopAllAndWait(); };
        std::shared_ptr<ServiceContainer> keep = container;
        co_await boundedStep("The task queue", std::move(stop), limit, std::move(keep));
    }
}

namespace {

// The shutdown under way, if any. The container pointer is only compared, not followed, and keeps
// nothing alive.
struct RunningShutdown
{
    ServiceContainer *container = nullptr;
    std::shared_ptr<StepEnd> end;
};

RunningShutdown &runningShutdown()
{
    static RunningShutdown running;
    return running;
}

bool &quitInProgress()
{
    static bool inProgress = false;
    return inProgress;
}

} // namespace

QCoro::Task<void> shutdownApp(std::shared_ptr<ServiceContainer> container, ShutdownOptions options)
{
    if (!container)
        co_return;
    RunningShutdown &running = runningShutdown();
    std::shared_ptr<StepEnd> end;
    // Joining happens only while the earlier shutdown has not ended. One that failed before the
    // container was disposed is started afresh by the next call.
    if (running.container == container.get() && running.end && !running.end->ended) {
        end = running.end;
    } else {
        if (container->isDisposed())
            co_return;
        end = std::make_shared<StepEnd>();
        // Recorded before runStep, which starts at once, so isShutdownStarted already gives true
        // while the first step runs.
        running = RunningShutdown{container.get(), end};
        Step steps = [container, options]() { return shutdownSteps(container, options); };
        runStep(end, std::move(steps), container);
    }
    std::shared_ptr<StepEnd> waiting = end;
    co_await awaitEnd(std::move(waiting), std::nullopt);
    // Several callers may wake from one shutdown, and another may have begun by then; only the
    // record of this one is cleared.
    if (running.end == end)
        running = RunningShutdown{};
    if (end->failure)
        std::rethrow_exception(end->failure);
}

bool isShutdownStarted(const ServiceContainer &container)
{
    const RunningShutdown &running = runningShutdown();
    return container.isDisposed() || (running.container == &container && running.end && !running.end->ended);
}

bool isQuitInProgress()
{
    return quitInProgress();
}

QCoro::Task<void> quitSequence(std::function<QCoro::Task<void>()> stopServices, DesktopShell *shell)
{
    QPointer<DesktopShell> watchedShell = shell;
    if (stopServices)
        co_await stopServices();
    if (watchedShell)
        co_await watchedShell->quitDesktopApp();
}

QString quitConfirmationText(const QList<TaskListEntry> &activeTasks)
{
    constexpr int shown = 5;
    QStringList lines{desktopTexts::quitMessage()};
    for (int i = 0; i < activeTasks.size() && i < shown; ++i) {
        const TaskListEntry &task = activeTasks.at(i);
        lines << QStringLiteral("\u2022 ") + task.targetLabel + QStringLiteral(" \u00B7 ") + task.kindLabel +
                QStringLiteral(" \u2014 ") + task.progressText;
    }
    // Seven active tasks give the message, five task lines and a last line made for the 2 left
    // over; exactly five give no such line.
    if (activeTasks.size() > shown)
        lines << desktopTexts::more(int(activeTasks.size()) - shown);
    return lines.join(QLatin1Char('\n'));
}

namespace {

QuitQuestion &installedQuitQuestion()
{
    static QuitQuestion ask;
    return ask;
}

} // namespace

void setQuitQuestion(QuitQuestion ask)
{
    installedQuitQuestion() = std::move(ask);
}

const QuitQuestion &quitQuestion()
{
    return installedQuitQuestion();
}

QCoro::Task<bool> confirmAndQuit(bool force)
{
    // Checked and set with no wait between, so two quits asked for in quick succession cannot both
    // pass.
    if (quitInProgress())
        co_return false;
    quitInProgress() = true;
    // Clears the flag on each way out, a refusal and a thrown failure included, since a flag left
    // set would refuse later quits.
    struct Release
    {
        ~Release() { quitInProgress() = false; }
    } release;
    const std::shared_ptr<ServiceContainer> container = currentServices().value();
    if (desktopShell() && container && !force) {
        QList<TaskListEntry> active;
        if (auto tasks = madeService<TaskListSource>(*container)) {
            for (const TaskListEntry &task : tasks->currentTasks()) {
                if (task.isQueuedOrRunning())
                    active << task;
            }
        }
        if (!active.isEmpty() && quitQuestion()) {
            ConfirmRequest question{desktopTexts::cancel(), desktopTexts::quitConfirm(), quitConfirmationText(active),
                                    desktopTexts::quitTitle()};
            const bool confirmed = co_await quitQuestion()(std::move(question));
            if (!confirmed)
                co_return false;
        }
    }
    ShutdownOptions options;
    std::shared_ptr<ServiceContainer> stopping = container;
    co_await shutdownApp(std::move(stopping), std::move(options));
    co_return true;
}

QCoro::Task<ExitResponse> answerExitAtOnce()
{
    co_return ExitResponse::exit;
}

QCoro::Task<ExitResponse> answerExitRequest(DesktopShell *shell)
{
    if (!shell)
        co_return ExitResponse::exit;
    co_return co_await shell->decideExit();
}

// An exception with an empty what() still needs a text, because callers of attemptQuit read an
// empty one as success.
QString quitFailureText(const std::exception &error)
{
    const QString text = QString::fromUtf8(error.what());
    return text.isEmpty() ? QStringLiteral("The app could not quit") : text;
}

QCoro::Task<QString> attemptQuit(std::function<QCoro::Task<void>()> quit)
{
    QString failure;
    try {
        // An empty std::function becomes a failure text like any other. Exceptions not derived
        // from std::exception pass through to the caller.
        if (!quit)
            throw std::runtime_error("The app has no way to quit");
        co_await quit();
    } catch (const std::exception &error) {
        failure = quitFailureText(error);
    }
    co_return failure;
}

} // namespace quorvel

#include "quit_flow.moc"
