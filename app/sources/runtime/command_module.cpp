/*
 * Runs a module as a child process for a single request: the JSON request goes to its standard
 * input, and its standard output is read as the JSON answer. Three events compete to end the wait:
 * the process ending, the caller's stop and the time limit. The first one settles a shared race,
 * and a process that lost it is killed before the error is thrown. Text from the error output is
 * masked for secrets before it reaches the log or a message.
 */
#include "app/sources/runtime/command_module.h"

#include "app/sources/calls/module_request.h"
#include "app/sources/calls/module_texts.h"
#include "app/sources/calls/secret_mask.h"
#include "app/sources/calls/wait_clock.h"
#include "platform/json/bounded_json.h"
#include "app/sources/runtime/launch_texts.h"
#include "platform/desktop/launch/child_job.h"

#include <QPromise>
#include <QTimer>

#include <qcoro/qcorofuture.h>

namespace quorvel {

namespace {

using json = nlohmann::ordered_json;

// "ended" says only that the process finished; its exit code and output are judged afterwards.
enum class RunEnd { ended, timedOut, stopped };

// Settles once, with the first of the three ends.
struct EndRace
{
    QPromise<RunEnd> promise;
    bool settled = false;
    void settle(RunEnd end)
    {
        // Later ends are expected: killing a job after a timeout can still bring its ended signal,
        // and a promise must not be finished twice.
        if (settled)
            return;
        settled = true;
        promise.addResult(end);
        promise.finish();
    }
};

// Waits (in real time, at most five seconds) for a killed job to be reaped.
QCoro::Task<void> drained(launch::ChildJob &job)
{
    // A job that has already finished may not signal again, and waiting for it would use up the
    // full five seconds.
    if (job.finished())
        co_return;
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // Both the signal and the timer call this, so the second call must find the promise finished
    // and do nothing.
    auto finish = [promise] {
        if (!promise->future().isFinished())
            promise->finish();
    };
    QObject::connect(&job, &launch::ChildJob::ended, &job, finish);
    QTimer::singleShot(5000, &job, finish);
    co_await promise->future();
}

QString secondsText(std::chrono::microseconds limit)
{
    // The cast drops fractions: a limit of 2.5 seconds reads "2".
    return QString::number(std::chrono::duration_cast<std::chrono::seconds>(limit).count());
}

} // namespace

QCoro::Task<json> callCommandModule(CommandModuleRun run, json request, StopSignalPtr stop)
{
    // Checked first, so a call that is already cancelled starts no process.
    if (stop && stop->isFired())
        throw SourceStopped();
    // value(0) gives an empty string for an empty command, where indexing would go out of range.
    const QString command = run.command.value(0);
    const auto resolved = launch::resolveLaunch(command, run.folder, run.searchFolders);
    if (const auto *failure = std::get_if<launch::LaunchFailure>(&resolved))
        throw moduleStartFailure(run.moduleName, moduleLaunchMessage(*failure, command));
    const auto &launch = std::get<launch::ProgramLaunch>(resolved);
    // The launcher's own arguments go before the module's. With leading "x" and the command "tool
    // a b", the program gets "x a b".
    const QStringList arguments = launch.leadingArguments + run.command.mid(1);
    QProcessEnvironment environment = run.environment;
    // These replace variables of the same name from the run. They are added before the length
    // check because the environment is measured with the arguments.
    for (const auto &[name, value] : launch.extraEnvironment)
        environment.insert(name, value);
    if (!launch::commandLineFits(launch.program, arguments, environment))
        throw moduleStartFailure(
            run.moduleName,
            moduleLaunchMessage({launch::LaunchFailureKind::tooLong, launch.program, {}, launch::systemArgumentLimit()},
                                command));

    auto job = std::make_unique<launch::ChildJob>();
    job->setLimits({maxModuleAnswerBytes, 1024 * 1024});
    // Refers to run, which lives in the coroutine's frame; job is destroyed before it, so the
    // connection below cannot outlast what it uses.
    auto log = [&run](const QString &line) {
        if (run.log)
            run.log(maskSecrets(line, run.secrets));
    };
    QObject::connect(job.get(), &launch::ChildJob::errorLine, job.get(), [log](const QByteArray &bytes) {
        const QString line = QString::fromUtf8(bytes);
        if (!line.trimmed().isEmpty())
            log(line);
    });
    if (!job->start(launch.program, arguments, run.folder, environment))
        throw moduleStartFailure(run.moduleName, maskSecrets(job->errorText(), run.secrets));

    // Shared by all the callbacks, so one that fires late still finds a live object.
    auto race = std::make_shared<EndRace>();
    race->promise.start();
    QObject::connect(job.get(), &launch::ChildJob::ended, job.get(), [race] { race->settle(RunEnd::ended); });
    QMetaObject::Connection onStop;
    if (stop)
        onStop = QObject::connect(stop.get(), &StopSignal::fired, job.get(), [race] { race->settle(RunEnd::stopped); });
    WaitClock &clock = waitClock();
    const qint64 limitTimer =
        clock.schedule(clock.nowMicros() + run.answerLimit.count(), [race] { race->settle(RunEnd::timedOut); });

    // Sent once all three ends are being watched. Closing the input tells the module that the
    // request is complete.
    job->writeInputAndClose(QByteArray::fromStdString(request.dump()));
    const RunEnd end = co_await race->promise.future();
    clock.cancel(limitTimer);
    // The stop signal may live longer than this call. Without one, onStop is empty and nothing is
    // disconnected.
    QObject::disconnect(onStop);
    if (end != RunEnd::ended) {
        // Kill and wait come before the throw, because throwing destroys the job.
        job->kill();
        co_await drained(*job);
        if (end == RunEnd::stopped)
            throw SourceStopped();
        throw SourceError(StoreFailure::failed,
                          moduleText("errors.modules.timeout",
                                     {{"name", run.moduleName}, {"seconds", secondsText(run.answerLimit)}}));
    }
    if (const qint64 dropped = job->droppedErrorBytes())
        log(QStringLiteral("(the first %1 bytes of the error output were dropped)").arg(dropped));
    // Asked before parsing, since a cut-off answer would otherwise be reported as not being JSON.
    if (job->outputOverflowed())
        throw SourceError(StoreFailure::unreadable, moduleText("errors.modules.tooLarge", {{"name", run.moduleName}}));

    const int exitCode = job->exitCode();
    const QString errorText = maskSecrets(QString::fromUtf8(job->standardError()), run.secrets);
    json answer;
    try {
        answer = parseBoundedJson(job->standardOutput(), maxModuleAnswerBytes);
    } catch (const BoundedJsonError &) {
        // With a failing exit code the error output explains more than the unreadable answer, so
        // the exit is what gets reported.
        if (exitCode != 0)
            throw commandModuleFailure(run.moduleName, exitCode, errorText);
        throw SourceError(StoreFailure::unreadable,
                          moduleText("errors.modules.notJsonAnswer", {{"name", run.moduleName}}));
    }
    // A failing exit is tolerated when the answer itself carries the error: exit code 1 with an
    // object holding "error" is returned for the caller to read, while exit code 1 with a list
    // throws.
    if (exitCode != 0 && !(answer.is_object() && answer.contains("error")))
        throw commandModuleFailure(run.moduleName, exitCode, errorText);
    co_return answer;
}

} // namespace quorvel
