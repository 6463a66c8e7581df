/*
 * Launches an agent program as a child job and waits for it without blocking. The launch is
 * resolved against the agents' search folders, the command line is checked for size, and the job
 * is started; runAgentProgram then feeds the input and waits for the end, a cancel or the
 * time-out. Problems before or during the run are thrown as AiError, while an exit code other than
 * 0 is returned for the caller to judge. The temporary folder class gives a run a private place
 * for its files.
 */
#include "app/ai/agents/agent_run.h"

#include "app/ai/agents/agent_places.h"
#include "app/ai/clients/ai_error.h"
#include "app/sources/calls/wait_clock.h"
#include "platform/desktop/launch/child_job.h"

#include <qcoro/qcorofuture.h>

#include <QDir>
#include <QFile>
#include <QPromise>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

namespace quorvel {

namespace {

// Upper bound, in real time, on the second wait that follows a cancel or a time-out.
constexpr int drainMilliseconds = 5000;

// Resumes when the job has ended, or after `limitMs` of real time when given.
QCoro::Task<void> jobEnded(launch::ChildJob &job, int limitMs = -1)
{
    // A job that is already over may not signal again, so waiting for its signal could last for
    // ever.
    if (job.finished())
        co_return;
    // The promise is shared because the connection and the timer each keep a copy of finish, and
    // these can outlive this coroutine. Whichever comes first completes it; the other finds it
    // finished and does nothing.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto finish = [promise] {
        if (!promise->future().isFinished())
            promise->finish();
    };
    QObject::connect(&job, &launch::ChildJob::ended, &job, finish);
    if (limitMs >= 0)
        QTimer::singleShot(limitMs, &job, finish);
    co_await promise->future();
}

AiError launchError(const launch::LaunchFailure &failure, const QString &command)
{
    // Only a command line that is too long counts as a plain failure; the other launch problems
    // are reported as a program that is not properly installed.
    return AiError(failure.kind == launch::LaunchFailureKind::tooLong ? AiErrorKind::failed : AiErrorKind::notInstalled,
                   launchProblemMessage(failure, command));
}

AiError cannotStart(const QString &program, const QString &reason)
{
    return AiError(
        AiErrorKind::notInstalled,
        aiText("errors.ai.cannotStart", {{QStringLiteral("program"), program}, {QStringLiteral("error"), reason}}));
}

} // namespace

QString launchProblemMessage(const launch::LaunchFailure &failure, const QString &command)
{
    using launch::LaunchFailureKind;
    switch (failure.kind) {
    case LaunchFailureKind::notProgram:
        return aiText("errors.ai.notProgram", {{QStringLiteral("path"), failure.file}});
    case LaunchFailureKind::commandFile:
        return aiText("errors.ai.commandFile", {{QStringLiteral("path"), failure.file}});
    case LaunchFailureKind::broken:
        return aiText("errors.ai.broken",
                      {{QStringLiteral("path"), failure.file}, {QStringLiteral("file"), failure.detail}});
    case LaunchFailureKind::noNode:
        return aiText("errors.ai.noNode", {{QStringLiteral("path"), failure.file}});
    case LaunchFailureKind::tooLong:
        return aiText("errors.ai.questionTooLong", {{QStringLiteral("limit"), QString::number(failure.limit)}});
    // Leaves the switch for the text below, which names the command as it was asked for instead of
    // a file from the failure.
    case LaunchFailureKind::notFound:
        break;
    }
    return aiText("errors.ai.nothingAt", {{QStringLiteral("path"), command}});
}

AiTempFolder::AiTempFolder() : m_folder(QDir::temp().filePath(QStringLiteral("qv_ai_XXXXXX")))
{
    if (!m_folder.isValid())
        throw cannotStart(QDir::tempPath(), m_folder.errorString());
    QFile::setPermissions(m_folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The body runs before the destructor of m_folder. rmdir refuses a folder that still holds
// something; auto-remove then stays on and the member deletes the whole tree.
AiTempFolder::~AiTempFolder()
{
    // Most runs leave the folder empty: one rmdir, and the walk through it only when
    // something is left inside.
    if (m_folder.isValid() && ::rmdir(QFile::encodeName(m_folder.path()).constData()) == 0)
        m_folder.setAutoRemove(false);
}

void startAgentProgram(launch::ChildJob &job, const QString &executable, const QStringList &arguments,
                       const QString &workingFolder)
{
    // One list serves both the lookup and the child's PATH, so helpers the agent starts by name
    // are searched for in the same folders and order.
    const QStringList folders = agentSearchFolders();
    const launch::LaunchResult resolved = launch::resolveLaunch(executable, QString(), folders);
    if (const auto *failure = std::get_if<launch::LaunchFailure>(&resolved))
        throw launchError(*failure, executable);
    const auto &launch = std::get<launch::ProgramLaunch>(resolved);

    const QStringList allArguments = launch.leadingArguments + arguments;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), folders.join(QLatin1Char(':')));
    // Inserted after PATH, so an entry of the same name from the resolved launch replaces the
    // value set above.
    for (const auto &[name, value] : launch.extraEnvironment)
        environment.insert(name, value);
    // The check takes the final environment, so it has to follow the inserts above.
    if (!launch::commandLineFits(launch.program, allArguments, environment))
        throw launchError({launch::LaunchFailureKind::tooLong, launch.program, {}, launch::maxArgumentBytes - 1},
                          executable);
    if (!job.start(launch.program, allArguments, workingFolder, environment))
        throw cannotStart(executable, job.errorText());
}

QCoro::Task<AgentRunResult> runAgentProgram(QString executable, QStringList arguments, QString workingFolder,
                                            CancelHandle cancel, QString input, int timeoutSeconds)
{
    // A cancel that came before the call throws here, and no process is started.
    if (cancel && cancel->isCancelled())
        throw stoppedAiError();
    launch::ChildJob job;
    startAgentProgram(job, executable, arguments, workingFolder);
    job.writeInputAndClose(input.toUtf8());

    bool timedOut = false;
    bool stopped = false;
    launch::ChildJob *running = &job;
    // The default of 300 s puts the deadline 300,000,000 microseconds ahead; the cast keeps the
    // product in 64 bits. The callback only sets its flag and kills the job: it is the end of the
    // job that resumes the wait below.
    const qint64 timer =
        waitClock().schedule(waitClock().nowMicros() + qint64(timeoutSeconds) * 1'000'000, [&timedOut, running] {
            timedOut = true;
            running->kill();
        });
    std::function<void()> removeListener;
    if (cancel)
        removeListener = listenWithRemover(cancel, [&stopped, running] {
            stopped = true;
            running->kill();
        });
    co_await jobEnded(job);
    // Both callbacks refer to locals of this coroutine, so they are withdrawn as soon as the wait
    // is over and before those locals go.
    waitClock().cancel(timer);
    if (removeListener)
        removeListener();
    if (stopped || timedOut) {
        co_await jobEnded(job, drainMilliseconds);
        // When a cancel and the time-out both struck, the cancel is what gets reported.
        if (stopped)
            throw stoppedAiError();
        throw AiError(AiErrorKind::timeout, timeoutText(timeoutSeconds));
    }
    co_return AgentRunResult{job.exitCode(), QString::fromUtf8(job.standardOutput()),
                             QString::fromUtf8(job.standardError())};
}

} // namespace quorvel
