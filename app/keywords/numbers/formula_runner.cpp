/*
 * Runs formula jobs on a worker thread, one at a time, and gives up on a job that takes too long.
 * A call first waits for its turn in a chain of futures, then starts the worker if there is none,
 * waits for the worker's port, sends the rows and races the answer against a deadline. Answers
 * come back through the app's port and are matched to their job by id. Stopping the worker
 * finishes every promise still open, so nobody waits for a thread that is gone; the waiting code
 * then tells from the state left behind what happened.
 */
#include "app/keywords/numbers/formula_runner.h"

#include "app/core/settings/settings_json.h"
#include "app/keywords/numbers/formula_worker.h"
#include "app/sources/calls/wait_clock.h"
#include "app/sources/runtime/future_race.h"
#include "platform/worker/worker.h"

#include <QPromise>
#include <QScopeGuard>

#include <map>

namespace quorvel {

using nlohmann::ordered_json;
using worker::Message;

namespace {

// The first link of the chain, already finished so that the first job does not wait.
QFuture<void> finishedFuture()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

FormulaOutcome outcomeFrom(const ordered_json &entry)
{
    FormulaOutcome outcome;
    if (!entry.is_object())
        return outcome;
    if (const auto value = entry.find("value"); value != entry.end() && value->is_number())
        outcome.value = value->get<double>();
    if (const auto error = entry.find("error"); error != entry.end() && error->is_string())
        outcome.error = QString::fromStdString(error->get<std::string>());
    // Compared with the JSON value true, so a missing flag, a 1 or a string counts as false.
    outcome.notNumber = entry.value("notNumber", ordered_json()) == true;
    outcome.builtIn = entry.value("builtIn", ordered_json()) == true;
    return outcome;
}

} // namespace

// One started worker: its thread, the app's port, the worker's port once it
// has announced it, and the jobs waiting for their answers.
struct FormulaRunner::Worker
{
    std::unique_ptr<worker::ReceivePort> port;
    std::shared_ptr<worker::Worker> thread;
    worker::SendPort workerPort;
    QPromise<void> started;
    // Shared by the map and the waiting job, so the results outlive the entry in the map.
    struct Pending
    {
        QPromise<void> answered;
        std::vector<FormulaOutcomes> results;
    };
    std::map<qint64, std::shared_ptr<Pending>> pending;
    bool stopped = false;

    // May be called more than once. It finishes the promises without adding results: a job then
    // finds fewer results than rows, and a start still awaited finds no valid port.
    void stop()
    {
        if (stopped)
            return;
        stopped = true;
        if (thread)
            thread->kill();
        port->close();
        if (!started.future().isFinished())
            started.finish();
        for (auto &[id, job] : pending)
            if (!job->answered.future().isFinished())
                job->answered.finish();
    }

    void receive(const Message &message)
    {
        if (message.kind == Message::Kind::Port) {
            // Only the first port is taken, because the start can be finished just once. It is
            // stored before the finish, so whoever waits for the start finds it valid.
            if (!workerPort.isValid()) {
                workerPort = message.port();
                started.finish();
            }
            return;
        }
        if (message.isEmpty()) { // the thread ended
            stop();
            return;
        }
        if (!message.isMap())
            return;
        const ordered_json &id = message.data.value("id", ordered_json());
        if (!id.is_number_integer())
            return;
        // The entry is erased when its job ends, so an answer that comes after the deadline finds
        // nothing here and is dropped.
        const auto found = pending.find(id.get<qint64>());
        if (found == pending.end() || found->second->answered.future().isFinished())
            return; // not waited for (any more)
        // All results are in place before the promise is finished, since the waiting job compares
        // their count with its rows.
        for (const auto &entry : message.data.value("results", ordered_json::array()))
            found->second->results.emplace_back(outcomeFrom(entry.value("volume", ordered_json())),
                                                outcomeFrom(entry.value("difficulty", ordered_json())));
        found->second->answered.finish();
    }
};

FormulaRunner::FormulaRunner() : m_chain(finishedFuture()) {}

FormulaRunner::~FormulaRunner()
{
    stopFormulaWorker();
}

void FormulaRunner::startWorker()
{
    auto started = std::make_shared<Worker>();
    started->started.start();
    started->port = std::make_unique<worker::ReceivePort>(QStringLiteral("formulas"));
    // The worker state owns the port and the port owns this listener, so a strong pointer here
    // would keep all of them alive for good.
    std::weak_ptr<Worker> weak = started;
    started->port->listen([weak](const Message &message) {
        if (auto alive = weak.lock())
            alive->receive(message);
    });
    started->thread = worker::Worker::spawn(&formulaWorkerMain, Message::ofPort(started->port->sendPort()),
                                            QStringLiteral("formulas"), started->port->sendPort());
    ++m_starts;
    m_worker = started;
    // Without a thread no port would ever arrive; stopping finishes the start, and the waiting job
    // throws instead of hanging.
    if (!started->thread)
        started->stop();
}

void FormulaRunner::stopFormulaWorker()
{
    if (m_worker)
        m_worker->stop();
    m_worker.reset();
}

QCoro::Task<std::vector<FormulaOutcomes>> FormulaRunner::runFormulaJob(Formula formula, QStringList identifiers,
                                                                       std::vector<ordered_json> rows)
{
    if (rows.empty())
        co_return {};
    // Jobs run one after the other; a failed one does not hold up the next.
    auto mine = std::make_shared<QPromise<void>>();
    mine->start();
    // Puts this call at the end of the chain and takes the former end to wait for, in one step
    // before any suspension. With jobs A, B and C, B waits for A and C waits for B.
    const QFuture<void> previous = std::exchange(m_chain, mine->future());
    // Runs on a return and on an exception alike, which is what passes the turn on after a
    // failure.
    const auto endTurn = qScopeGuard([mine] { mine->finish(); });
    co_await raceFuture(previous, std::nullopt, nullptr);
    co_return co_await runOneJob(std::move(formula), std::move(identifiers), std::move(rows));
}

QCoro::Task<std::vector<FormulaOutcomes>> FormulaRunner::runOneJob(Formula formula, QStringList identifiers,
                                                                   std::vector<ordered_json> rows)
{
    if (!m_worker)
        startWorker();
    // A copy of its own keeps this worker alive across the waits below, even if the runner drops
    // or replaces it meanwhile.
    const std::shared_ptr<Worker> worker = m_worker;
    co_await raceFuture(worker->started.future(), std::nullopt, nullptr);
    if (!worker->workerPort.isValid() || worker->stopped)
        throw FormulaWorkerError("The isolate of the formulas did not start");

    // Ids are not reused, so a late answer cannot be taken for that of a newer job.
    const qint64 id = ++m_lastJobId;
    auto job = std::make_shared<Worker::Pending>();
    job->answered.start();
    // Registered before the message is sent, so the answer finds its entry.
    worker->pending[id] = job;
    const auto forget = qScopeGuard([worker, id] { worker->pending.erase(id); });
    ordered_json variables = ordered_json::array();
    for (const QString &identifier : identifiers)
        variables.push_back(identifier.toStdString());
    // Taken now because the rows are moved into the message.
    const size_t rowCount = rows.size();
    worker->workerPort.send(Message::of({{"id", id},
                                         {"formula", formulaToJson(formula)},
                                         {"variables", std::move(variables)},
                                         {"rows", std::move(rows)}}));

    // Two seconds plus two milliseconds per row: 500 rows get 2,000,000 + 1,000,000 microseconds,
    // or 3 seconds. The clock starts after the wait for the turn and for the worker's start.
    const qint64 limitMicros = 2'000'000 + 2'000 * qint64(rowCount);
    const RaceEnd end = co_await raceFuture(job->answered.future(), waitClock().nowMicros() + limitMicros, nullptr);
    // The count also catches an answer of the wrong length. The runner lets go of the worker only
    // if it is still the current one, so a newer worker is left running; once it has let go, the
    // next job starts a fresh one. Every row is then reported as timed out for both kinds.
    if (end == RaceEnd::timedOut || job->results.size() != rowCount) {
        // Over its time (or its worker gone): the worker goes with whatever loops in it.
        if (m_worker == worker)
            stopFormulaWorker();
        else
            worker->stop();
        FormulaOutcome late;
        late.timedOut = true;
        co_return std::vector<FormulaOutcomes>(rowCount, {late, late});
    }
    co_return std::move(job->results);
}

} // namespace quorvel
