/*
 * Runs a module's calls one at a time on a worker thread and turns its messages into answers or
 * SourceErrors. call() takes a turn, gets a ready Runner, sends it a numbered "call" and races the
 * pending promise against the stop signal and the time limit. handleRunnerMessage() stores the
 * answer or failure and finishes that promise. Stopping goes through stopRunner(), which wakes
 * whoever waits and clears m_runner, so a later call starts a new worker unless the instance is
 * disposed.
 */
#include "app/sources/dava_modules/dava_module_instance.h"

#include "app/core/util/failures.h"
#include "app/sources/calls/module_request.h"
#include "app/sources/calls/module_texts.h"
#include "app/sources/calls/wait_clock.h"
#include "app/sources/dava_modules/answer_size.h"
#include "app/sources/dava_modules/module_script_worker.h"
#include "app/sources/dava_modules/module_scripts.h"
#include "app/sources/runtime/future_race.h"
#include "app/sources/script_http/script_fetch_request.h"
#include "platform/worker/worker.h"

#include <QScopeGuard>

#include <qcoro/qcorotask.h>

namespace quorvel {

using nlohmann::ordered_json;
using worker::Message;

namespace {

constexpr std::chrono::seconds readyLimit{30};

// Seeds m_chain, so the first call finds its turn already come instead of waiting on a promise
// nobody will finish.
QFuture<void> finishedFuture()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

} // namespace

// One started worker and what waits on it. Once stopped it is never used again.
struct DavaModuleInstance::Runner
{
    std::unique_ptr<worker::ReceivePort> port;
    std::shared_ptr<worker::Worker> worker;
    worker::SendPort workerPort;
    // Finished when the worker reports ready and also when the runner is stopped, so whoever
    // awaits it must look at `stopped` afterwards.
    QPromise<void> ready;
    // Counts within this runner only; a fresh worker starts again at 1.
    qint64 callId = 0;
    // The call now running: its end, and its answer or failure.
    std::shared_ptr<QPromise<void>> pending;
    ordered_json answer;
    std::exception_ptr failure;
    bool stopped = false;
    std::exception_ptr stopReason;
};

DavaModuleInstance::DavaModuleInstance(ModuleManifest manifest, QString folder, LogSink log)
    : m_manifest(std::move(manifest))
    , m_folder(std::move(folder))
    , m_log(std::move(log))
    , m_fetcher(std::make_shared<ScriptFetcher>())
    , m_chain(finishedFuture())
{}

DavaModuleInstance::~DavaModuleInstance()
{
    if (m_runner)
        stopRunner(m_runner, nullptr);
}

std::exception_ptr DavaModuleInstance::stoppedError() const
{
    return std::make_exception_ptr(SourceError(
        StoreFailure::failed, moduleText("errors.modules.ended", {{QStringLiteral("name"), m_manifest.name}})));
}

// Calls form a queue through m_chain: with A, B and C waiting, C holds B's future and B holds A's.
// The exchange comes before the wait, so a call arriving meanwhile queues behind this one. The
// caller must finish the returned promise, or every later call waits for good.
QCoro::Task<std::shared_ptr<QPromise<void>>> DavaModuleInstance::takeTurn()
{
    auto mine = std::make_shared<QPromise<void>>();
    mine->start();
    QFuture<void> previous = std::exchange(m_chain, mine->future());
    co_await raceFuture(previous, std::nullopt, nullptr);
    co_return mine;
}

void DavaModuleInstance::startRunner()
{
    const auto unusable = [this](const QString &problem) {
        return SourceError(StoreFailure::unusable,
                           moduleText("errors.modules.cannotStart",
                                      {{QStringLiteral("name"), m_manifest.name}, {QStringLiteral("error"), problem}}));
    };
    // Scripts are read before a Runner exists, so a module with bad scripts leaves nothing to stop
    // and the next call simply tries again.
    std::map<QString, QString> scripts;
    try {
        scripts = collectModuleScripts(m_folder, m_manifest.run.scriptPath);
    } catch (const ModuleScriptsError &error) {
        throw unusable(error.message());
    }

    auto runner = std::make_shared<Runner>();
    runner->port = std::make_unique<worker::ReceivePort>(QStringLiteral("dava ") + m_manifest.id);
    runner->ready.start();
    m_runner = runner;
    // The runner owns the port and the port keeps this listener; a shared pointer here would keep
    // the runner alive through itself.
    std::weak_ptr<Runner> weak = runner;
    runner->port->listen([this, weak](Message &&message) {
        if (auto alive = weak.lock())
            handleRunnerMessage(alive, std::move(message));
    });
    QString main = m_manifest.run.scriptPath;
    // The worker looks the main script up by its path with forward slashes: "src\main.ht" must
    // become "src/main.ht".
    main.replace(u'\\', u'/');
    runner->worker = worker::Worker::spawn(&runnerMain, moduleWorkerStart(runner->port->sendPort(), scripts, main),
                                           QStringLiteral("module ") + m_manifest.id, runner->port->sendPort());
    // m_runner is already set at this point, so it has to be stopped; otherwise the next call
    // would wait on a runner that has no thread.
    if (!runner->worker) {
        const SourceError error = unusable(QStringLiteral("no worker thread"));
        stopRunner(runner, std::make_exception_ptr(error));
        throw error;
    }
}

// Must run inside a turn, since two callers at once could both act on the same starting worker.
// Returns a runner that has reported ready, or throws: SourceStopped on the stop signal, otherwise
// the reason the start failed.
QCoro::Task<std::shared_ptr<DavaModuleInstance::Runner>> DavaModuleInstance::ensureStarted(StopSignalPtr stop)
{
    if (m_disposed)
        std::rethrow_exception(stoppedError());
    if (!m_runner)
        startRunner();
    // A local copy, because stopRunner() may clear m_runner during the wait and the stop reason is
    // still read from the runner below.
    const std::shared_ptr<Runner> runner = m_runner;
    const RaceEnd end = co_await raceFuture(
        runner->ready.future(), waitClock().nowMicros() + std::chrono::microseconds(readyLimit).count(), stop);
    if (end == RaceEnd::stopped) {
        stopRunner(runner, nullptr);
        throw SourceStopped();
    }
    if (end == RaceEnd::timedOut) {
        const SourceError error(StoreFailure::failed,
                                moduleText("errors.modules.timeout",
                                           {{QStringLiteral("name"), m_manifest.name},
                                            {QStringLiteral("seconds"), int(readyLimit.count())}}));
        stopRunner(runner, std::make_exception_ptr(error));
        throw error;
    }
    // A finished `ready` may also mean the worker was broken, ended or disposed; stopReason tells
    // which.
    if (runner->stopped)
        std::rethrow_exception(runner->stopReason ? runner->stopReason : stoppedError());
    co_return runner;
}

QCoro::Task<ordered_json> DavaModuleInstance::call(EModuleCall operation, ordered_json request, StopSignalPtr stop)
{
    const auto turn = co_await takeTurn();
    // Passes the turn on however the call ends, by answer, exception or stop.
    const auto endTurn = qScopeGuard([turn] { turn->finish(); });

    const std::shared_ptr<Runner> runner = co_await ensureStarted(stop);
    if (runner->stopped || !runner->workerPort.isValid())
        std::rethrow_exception(stoppedError());

    auto pending = std::make_shared<QPromise<void>>();
    pending->start();
    // Answer and failure are cleared together with the new promise, or a failure left by an
    // earlier call would be thrown for this one.
    runner->pending = pending;
    runner->answer = nullptr;
    runner->failure = nullptr;
    const qint64 id = ++runner->callId;
    runner->workerPort.send(Message::of({{"type", "call"},
                                         {"id", id},
                                         {"operation", enumName(operation).toStdString()},
                                         {"request", std::move(request)}}));

    // The limit starts only now, so waiting for a turn and starting the worker do not use it up,
    // while the script's own fetches do. answerLimit is added to a microsecond clock as it stands,
    // so its count must be in microseconds.
    const RaceEnd end =
        co_await raceFuture(pending->future(), waitClock().nowMicros() + m_manifest.answerLimit.count(), stop);
    // With no pending promise, a "done" or "failed" that comes late is dropped.
    if (runner->pending == pending)
        runner->pending.reset();
    if (end == RaceEnd::stopped) {
        stopRunner(runner, nullptr);
        throw SourceStopped();
    }
    // A script may still be busy, so the worker is killed rather than reused; the next call starts
    // another.
    if (end == RaceEnd::timedOut) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(m_manifest.answerLimit).count();
        const SourceError error(
            StoreFailure::failed,
            moduleText("errors.modules.timeout",
                       {{QStringLiteral("name"), m_manifest.name}, {QStringLiteral("seconds"), int(seconds)}}));
        stopRunner(runner, std::make_exception_ptr(error));
        throw error;
    }
    // Set by a "failed" message, by an answer over the size limit, or by stopRunner() when the
    // worker ended during the call.
    if (runner->failure)
        std::rethrow_exception(runner->failure);
    co_return std::move(runner->answer);
}

// Starts the worker ahead of the first call. It takes a turn like a call does, so it cannot start
// a second worker beside one.
QCoro::Task<void> DavaModuleInstance::prepare()
{
    const auto turn = co_await takeTurn();
    const auto endTurn = qScopeGuard([turn] { turn->finish(); });
    co_await ensureStarted(nullptr);
}

QCoro::Task<void> DavaModuleInstance::dispose()
{
    // Calls still waiting (for their turn, their pacing) must not start a
    // worker that nobody would stop again.
    m_disposed = true;
    if (m_runner)
        stopRunner(m_runner, nullptr);
    // Nothing is awaited here; this statement is what makes the function a coroutine that can
    // return a Task.
    co_return;
}

void DavaModuleInstance::handleRunnerMessage(const std::shared_ptr<Runner> &runner, Message &&message)
{
    // An empty message is taken as the end of the worker; a call in progress then fails with the
    // stopped error.
    if (message.isEmpty()) {
        stopRunner(runner, nullptr);
        return;
    }
    if (!message.isMap())
        return;
    const std::string type = message.type();
    ordered_json &data = message.data;
    if (type == "ready") {
        // Only the first "ready" counts. The port is stored before the promise is finished,
        // because the woken call sends through it.
        if (!runner->ready.future().isFinished()) {
            runner->workerPort = message.port("port");
            runner->ready.finish();
        }
    } else if (type == "broken") {
        const QString error = QString::fromStdString(data.value("error", std::string()));
        stopRunner(runner,
                   std::make_exception_ptr(SourceError(
                       StoreFailure::unusable,
                       moduleText("errors.modules.cannotStart",
                                  {{QStringLiteral("name"), m_manifest.name}, {QStringLiteral("error"), error}}))));
    } else if (type == "log") {
        if (m_log) {
            const auto text = data.value("text", ordered_json());
            m_log(text.is_string() ? QString::fromStdString(text.get<std::string>())
                                   : QString::fromStdString(text.dump()));
        }
    } else if (type == "fetch") {
        const ordered_json request = data.value("request", ordered_json());
        // The fetch is not awaited here, so further messages, other fetches among them, are
        // handled while it runs. A request that is not an object is passed on as an empty one.
        QCoro::connect(forwardFetch(m_fetcher, m_manifest, m_log, runner, data.value("fetchId", ordered_json()),
                                    request.is_object() ? request : ordered_json::object()),
                       &m_context, [] {});
    } else if (type == "done" || type == "failed") {
        // An answer to a call that timed out or was stopped has no one to go to.
        if (!runner->pending || runner->pending->future().isFinished() ||
            data.value("id", ordered_json()) != runner->callId)
            return;
        if (type == "done") {
            const auto answer = data.find("answer");
            if (answer == data.end()) {
                runner->answer = nullptr;
            } else if (jsonTextExceeds(*answer, moduleAnswerLimit)) {
                runner->failure = std::make_exception_ptr(
                    SourceError(StoreFailure::failed,
                                moduleText("errors.modules.tooLarge", {{QStringLiteral("name"), m_manifest.name}})));
            } else {
                runner->answer = std::move(*answer); // the message is ours: no copy of the answer
            }
        } else {
            // Compared with true rather than converted: a missing or non-boolean value then counts
            // as false instead of throwing.
            const bool offline = data.value("offline", ordered_json()) == true;
            runner->failure = std::make_exception_ptr(SourceError(
                offline ? StoreFailure::offline : StoreFailure::failed,
                moduleText("errors.modules.failed",
                           {{QStringLiteral("name"), m_manifest.name},
                            {QStringLiteral("error"), QString::fromStdString(data.value("error", std::string()))}})));
            // A worker whose memory the call used up is not used again.
            if (data.value("spent", ordered_json()) == true) {
                // stopRunner() finishes the pending promise itself, with this failure as the
                // reason, so returning here avoids finishing it twice.
                stopRunner(runner, runner->failure);
                return;
            }
        }
        runner->pending->finish();
    }
}

// Answers both outcomes with the script's own fetchId, so the future the script awaits is settled
// after a failure as well. Only a ScriptFetchError can mark the failure as offline.
QCoro::Task<void> DavaModuleInstance::forwardFetch(std::shared_ptr<ScriptFetcher> fetcher, ModuleManifest manifest,
                                                   LogSink log, std::shared_ptr<Runner> runner, ordered_json fetchId,
                                                   ordered_json request)
{
    ordered_json reply;
    try {
        ordered_json response = co_await fetcher->fetch(std::move(manifest), std::move(request), std::move(log));
        reply = {{"type", "fetched"}, {"fetchId", fetchId}, {"response", std::move(response)}};
    } catch (const ScriptFetchError &error) {
        reply = {{"type", "fetchFailed"},
                 {"fetchId", fetchId},
                 {"error", error.message().toStdString()},
                 {"offline", error.offline()}};
    } catch (const std::exception &error) {
        reply = {{"type", "fetchFailed"}, {"fetchId", fetchId}, {"error", error.what()}, {"offline", false}};
    }
    // A runner stopped meanwhile drops the answer; a new worker never sees it.
    if (!runner->stopped && runner->workerPort.isValid())
        runner->workerPort.send(Message::of(std::move(reply)));
}

// The runner is taken by value because callers pass m_runner itself, which is reset below; a
// reference would turn null halfway through. A null reason becomes the general stopped error.
// Stopping twice does nothing, so the first reason stays.
void DavaModuleInstance::stopRunner(std::shared_ptr<Runner> runner, std::exception_ptr reason)
{
    if (runner->stopped)
        return;
    runner->stopped = true;
    runner->stopReason = reason ? reason : stoppedError();
    if (runner->worker)
        runner->worker->kill();
    runner->port->close();
    // Compared first, so that stopping an old runner never drops a newer one.
    if (m_runner == runner)
        m_runner.reset();
    if (!runner->ready.future().isFinished())
        runner->ready.finish();
    if (runner->pending && !runner->pending->future().isFinished()) {
        // The failure must be in place before the promise finishes, since the woken call reads it
        // next.
        runner->failure = runner->stopReason;
        runner->pending->finish();
    }
}

} // namespace quorvel
