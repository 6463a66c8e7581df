/*
 * Runs a child program as leader of its own process group and sees that the group ends with it.
 * start() forks the child and records its group in a shared set, the read handlers collect or pass
 * on its output, and onFinished() drains the pipes, kills what is left of the group and emits
 * ended(). close() ends the child in stages through two timers, while killAll() works from the
 * shared set when the application object goes.
 */
#include "platform/desktop/launch/child_job.h"

#include <QCoreApplication>
#include <QSet>

#include <csignal>
#include <mutex>
#include <sys/prctl.h>
#include <unistd.h>

namespace quorvel::launch {

namespace {

// Held around each access to liveGroups().
std::mutex groupsMutex;
// Holds the leaders' pids, which are also the group numbers because each child calls setpgid(0,
// 0).
QSet<qint64> &liveGroups()
{
    static QSet<qint64> groups;
    return groups;
}

void forgetGroup(qint64 pid)
{
    std::lock_guard lock(groupsMutex);
    liveGroups().remove(pid);
}

} // namespace

ChildJob::ChildJob(QObject *parent) : QObject(parent), m_process(std::make_unique<QProcess>())
{
    m_termTimer.setSingleShot(true);
    m_killTimer.setSingleShot(true);
    connect(&m_termTimer, &QTimer::timeout, this, [this] {
        killGroup(SIGTERM);
        m_killTimer.start(2000);
    });
    connect(&m_killTimer, &QTimer::timeout, this, [this] { killGroup(SIGKILL); });
    connect(m_process.get(), &QProcess::readyReadStandardOutput, this, &ChildJob::readOutput);
    connect(m_process.get(), &QProcess::readyReadStandardError, this, &ChildJob::readError);
    connect(m_process.get(), &QProcess::finished, this, &ChildJob::onFinished);
}

ChildJob::~ChildJob()
{
    if (m_pid > 0 && !m_finished) {
        killGroup(SIGKILL);
        m_process->waitForFinished(5000);
    }
    // Keeps the process object's own destruction from calling back into a job that is already
    // being torn down.
    m_process->disconnect(this);
    if (m_pid > 0)
        forgetGroup(m_pid);
}

bool ChildJob::start(const QString &program, const QStringList &arguments, const QString &workingFolder,
                     const QProcessEnvironment &environment)
{
    const pid_t parent = getpid();
    m_process->setChildProcessModifier([parent] {
        // Runs in the child between fork and exec: only async-signal-safe calls.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the app died before prctl took effect, no death signal would come; a changed parent
        // pid reveals that, and the child exits.
        if (getppid() != parent)
            _exit(127);
    });
    m_process->setProgram(program);
    m_process->setArguments(arguments);
    m_process->setWorkingDirectory(workingFolder);
    m_process->setProcessEnvironment(environment);
    m_process->start(QIODevice::ReadWrite);
    if (!m_process->waitForStarted(10000)) {
        m_errorText = m_process->errorString();
        return false;
    }
    m_pid = m_process->processId();
    // Whatever is still running when the app's event loop object goes is ended with it.
    static const bool atQuit = [] {
        // The static initialiser runs once, so the routine is registered a single time however
        // many jobs start.
        qAddPostRoutine(&ChildJob::killAll);
        return true;
    }();
    Q_UNUSED(atQuit);
    std::lock_guard lock(groupsMutex);
    liveGroups().insert(m_pid);
    return true;
}

void ChildJob::writeInputAndClose(const QByteArray &bytes)
{
    if (!isRunning())
        return;
    m_process->write(bytes);
    m_process->closeWriteChannel();
}

bool ChildJob::isRunning() const
{
    return m_pid > 0 && !m_finished;
}

void ChildJob::killGroup(int signal)
{
    // Without a pid the call below would be kill(0, signal), which signals the app's own group.
    if (m_pid <= 0)
        return;
    // The group outlives its leader while any member lives.
    ::kill(-pid_t(m_pid), signal);
}

void ChildJob::kill()
{
    killGroup(SIGKILL);
}

void ChildJob::close()
{
    if (!isRunning())
        return;
    m_process->closeWriteChannel();
    // A repeated close() does not restart the countdown, so the child cannot gain time from it.
    if (!m_termTimer.isActive() && !m_killTimer.isActive())
        m_termTimer.start(2000);
}

void ChildJob::readOutput()
{
    const QByteArray bytes = m_process->readAllStandardOutput();
    if (m_streaming) {
        if (!bytes.isEmpty())
            emit outputReceived(bytes);
        return;
    }
    // The pipe is still read after an overflow, but the bytes are dropped.
    if (m_outputOverflowed)
        return;
    // Output of exactly the limit is kept; one byte more discards everything collected, not just
    // the excess.
    if (m_output.size() + bytes.size() > m_limits.outputBytes) {
        m_outputOverflowed = true;
        m_output.clear();
        killGroup(SIGKILL);
        emit outputOverflow();
        return;
    }
    m_output += bytes;
}

void ChildJob::readError()
{
    const QByteArray bytes = m_process->readAllStandardError();
    m_partialErrorLine += bytes;
    qsizetype end;
    // From "ab\ncd" this emits "ab" and keeps "cd" until its line end arrives.
    while ((end = m_partialErrorLine.indexOf('\n')) >= 0) {
        emit errorLine(m_partialErrorLine.left(end));
        m_partialErrorLine.remove(0, end + 1);
    }
    // A line without end that grows past the kept size is given as it stands.
    if (m_partialErrorLine.size() > m_limits.errorBytes) {
        emit errorLine(m_partialErrorLine.left(m_limits.errorBytes));
        m_partialErrorLine.clear();
    }
    m_error += bytes;
    if (m_error.size() > m_limits.errorBytes) {
        // Drops from the front so the latest bytes stay: with a limit of 100 and 130 bytes held,
        // the first 30 go and are counted.
        const qsizetype drop = m_error.size() - m_limits.errorBytes;
        m_droppedErrorBytes += drop;
        m_error.remove(0, drop);
    }
}

void ChildJob::onFinished(int code, QProcess::ExitStatus status)
{
    // Takes what is still buffered, so that both streams are complete before ended() is emitted.
    readOutput();
    readError();
    if (!m_partialErrorLine.isEmpty()) {
        emit errorLine(m_partialErrorLine);
        m_partialErrorLine.clear();
    }
    // What the child left behind in its group goes with it.
    killGroup(SIGKILL);
    // A timer left running could later signal a group number that the system has given to others.
    m_termTimer.stop();
    m_killTimer.stop();
    // For a crash the code is the signal's number, so a child ended by SIGKILL (9) gives 137.
    m_exitCode = status == QProcess::CrashExit ? 128 + code : code;
    // Set before ended(), so a slot connected to it already sees isRunning() as false.
    m_finished = true;
    forgetGroup(m_pid);
    emit ended();
}

void ChildJob::killAll()
{
    std::lock_guard lock(groupsMutex);
    for (qint64 group : std::as_const(liveGroups()))
        ::kill(-pid_t(group), SIGKILL);
}

int ChildJob::liveJobCount()
{
    std::lock_guard lock(groupsMutex);
    return int(liveGroups().size());
}

} // namespace quorvel::launch
