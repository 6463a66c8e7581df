#include "platform/desktop/daily_scan_task.h"

#include "platform/desktop/atomic_write.h"
#include "platform/desktop/desktop_error.h"
#include "platform/desktop/file_ops.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <unistd.h>

namespace quorvel::desktop {

namespace {

// Unit files are read by the user's service manager; they hold nothing private.
constexpr QFileDevice::Permissions unitFileMode{QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadUser | QFileDevice::WriteUser |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther};

constexpr int toolWaitMs = 10000;
const QString cronMarker = QStringLiteral("# Quorvel daily scan");

ScanTaskReply stateReply(const QString &state)
{
    return {state, std::nullopt};
}

ScanTaskReply errorReply(const QString &error)
{
    return {std::nullopt, error};
}

ScanTaskReply systemErrorReply(int code)
{
    return errorReply(systemErrorText(code));
}

bool hasControlCharacters(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// Whether systemd takes the path as the program of ExecStart: it refuses quotes and
// backslashes in a program's name, whatever the escaping.
bool systemdAcceptsProgram(const QString &path)
{
    return !path.contains(QLatin1Char('"')) && !path.contains(QLatin1Char('\'')) && !path.contains(QLatin1Char('\\'));
}

// The program as the first word of ExecStart: quoted (for blanks), with "%" written
// so systemd does not read it as a specifier. "$" is literal in a program's name.
QString systemdProgramWord(const QString &path)
{
    QString escaped = path;
    escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QByteArray serviceText(const QString &program)
{
    return QStringLiteral("[Unit]\n"
                          "Description=%1\n"
                          "\n"
                          "[Service]\n"
                          "Type=exec\n"
                          "ExecStart=%2 --scheduled\n")
        .arg(DailyScanTask::taskName, systemdProgramWord(program))
        .toUtf8();
}

QByteArray timerText(int hour)
{
    // Persistent: a start missed while the computer was off or asleep runs when it
    // is back.
    return QStringLiteral("[Unit]\n"
                          "Description=%1\n"
                          "\n"
                          "[Timer]\n"
                          "OnCalendar=*-*-* %2:00:00\n"
                          "Persistent=true\n"
                          "Unit=%3\n"
                          "\n"
                          "[Install]\n"
                          "WantedBy=timers.target\n")
        .arg(DailyScanTask::taskName)
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(DailyScanTask::serviceUnit)
        .toUtf8();
}

// True when the file holds these bytes and nothing else.
bool fileHolds(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.size() == text.size() && file.readAll() == text;
}

// True when the link names the target as replaceSymlink wrote it.
bool linkNames(const QString &link, const QString &target)
{
    const QByteArray expected = QFile::encodeName(target);
    QByteArray named(expected.size() + 1, Qt::Uninitialized);
    const ssize_t length = ::readlink(QFile::encodeName(link).constData(), named.data(), size_t(named.size()));
    return length == expected.size() && named.first(length) == expected;
}

// A crontab command word: single-quoted for the shell, with cron's "%" (a line
// break to cron) escaped.
QString cronWord(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

bool isCronTaskLine(const QString &line)
{
    return line.trimmed().endsWith(cronMarker) && line.trimmed() != cronMarker;
}

// Runs a tool to its end: its exit code (-1 when it did not run) and its output.
struct ToolRun
{
    int exitCode = -1;
    QByteArray out;
    QString err;
    QString failure;
};

ToolRun runTool(const QString &program, const QStringList &arguments, const QByteArray &input = {},
                bool feedInput = false)
{
    ToolRun run;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(toolWaitMs)) {
        run.failure = process.error() == QProcess::FailedToStart ? systemErrorText(ENOENT) : process.errorString();
        return run;
    }
    if (feedInput)
        process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(toolWaitMs)) {
        process.kill();
        process.waitForFinished(toolWaitMs);
        run.failure = systemErrorText(ETIMEDOUT);
        return run;
    }
    run.out = process.readAllStandardOutput();
    run.err = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

QString toolErrorText(const QString &program, const ToolRun &run)
{
    if (!run.failure.isEmpty())
        return run.failure;
    QString message = run.err.section(QLatin1Char('\n'), -1).trimmed();
    if (message.isEmpty())
        message = QFileInfo(program).fileName() + QStringLiteral(" failed");
    return message + QStringLiteral(" (") + QString::number(run.exitCode) + QLatin1Char(')');
}

} // namespace

DailyScanTask::Config DailyScanTask::defaultConfig()
{
    Config config;
    config.programPath = QCoreApplication::applicationFilePath();
    const QString overridden = qEnvironmentVariable("QUORVEL_SYSTEMD_USER_DIR");
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    config.unitFolder = overridden.isEmpty() ? configHome + QStringLiteral("/systemd/user") : overridden;
    config.crontab = QStandardPaths::findExecutable(QStringLiteral("crontab"));
    const bool systemdRuns = QFileInfo::exists(QStringLiteral("/run/systemd/system"));
    if (!overridden.isEmpty()) {
        config.backend = Backend::systemd;
    } else if (systemdRuns) {
        config.backend = Backend::systemd;
        config.systemctl = QStandardPaths::findExecutable(QStringLiteral("systemctl"));
    } else if (!config.crontab.isEmpty()) {
        config.backend = Backend::cron;
    } else {
        config.backend = Backend::none;
    }
    return config;
}

DailyScanTask::DailyScanTask(Config config) : m_config(std::move(config)) {}

ScanTaskReply DailyScanTask::sync(std::optional<int> hour)
{
    // An hour the scheduler cannot run at must not be written and reported as on.
    if (hour && (*hour < 0 || *hour > 23))
        return systemErrorReply(EINVAL);
    if (hour && (m_config.programPath.isEmpty() || hasControlCharacters(m_config.programPath)))
        return systemErrorReply(EINVAL);
    // A unit systemd would refuse must not be reported as on.
    if (hour && m_config.backend == Backend::systemd && !systemdAcceptsProgram(m_config.programPath))
        return systemErrorReply(EINVAL);
    switch (m_config.backend) {
    case Backend::systemd:
        return syncSystemd(hour);
    case Backend::cron:
        return syncCron(hour);
    case Backend::none:
        break;
    }
    // Writing a job nothing would ever start must not be reported as on.
    if (!hour)
        return stateReply(QStringLiteral("off"));
    return errorReply(QStringLiteral("Neither systemd nor cron is available (") + QString::number(ENOSYS) +
                      QLatin1Char(')'));
}

ScanTaskReply DailyScanTask::syncSystemd(std::optional<int> hour)
{
    const QDir folder(m_config.unitFolder);
    const QString timerPath = folder.filePath(timerUnit);
    const QString servicePath = folder.filePath(serviceUnit);
    const QString wantsFolder = folder.filePath(QStringLiteral("timers.target.wants"));
    const QString wantsLink = wantsFolder + QLatin1Char('/') + timerUnit;

    int error = 0;
    const bool exists = entryExists(timerPath, &error);
    if (error)
        return systemErrorReply(error);
    const bool enabled = exists && entryExists(wantsLink, &error);
    if (error)
        return systemErrorReply(error);

    auto systemctl = [this](const QStringList &arguments) {
        if (!m_config.systemctl.isEmpty())
            runTool(m_config.systemctl, QStringList{QStringLiteral("--user")} + arguments);
    };

    if (hour) {
        // Disabled by the user (or masked): theirs to decide, left as it is.
        if (exists && !enabled)
            return stateReply(QStringLiteral("denied"));
        // Every start syncs the job: one already written as asked is left as it is, as a
        // write flushes two files to disk and reloads the user's service manager.
        const QByteArray service = serviceText(m_config.programPath);
        const QByteArray timer = timerText(*hour);
        if (enabled && linkNames(wantsLink, timerPath) && fileHolds(servicePath, service) &&
            fileHolds(timerPath, timer))
            return stateReply(QStringLiteral("on"));
        // The timer is written last, after its enabling link: a sync that fails on the
        // way never leaves a timer that looks disabled by the user.
        if ((error = makeFolders(folder.path())))
            return systemErrorReply(error);
        if (const auto failure = writeFileAtomically(servicePath, service, unitFileMode))
            return systemErrorReply(failure->code);
        if ((error = makeFolders(wantsFolder)))
            return systemErrorReply(error);
        if ((error = replaceSymlink(timerPath, wantsLink)))
            return systemErrorReply(error);
        if (const auto failure = writeFileAtomically(timerPath, timer, unitFileMode))
            return systemErrorReply(failure->code);
        systemctl({QStringLiteral("daemon-reload")});
        systemctl({QStringLiteral("start"), timerUnit});
        return stateReply(QStringLiteral("on"));
    }

    if (!exists)
        return stateReply(QStringLiteral("off"));
    systemctl({QStringLiteral("stop"), timerUnit});
    // The timer goes first, for the same reason.
    for (const QString &path : {timerPath, wantsLink, servicePath}) {
        if ((error = removeIfPresent(path)))
            return systemErrorReply(error);
    }
    systemctl({QStringLiteral("daemon-reload")});
    return stateReply(QStringLiteral("off"));
}

ScanTaskReply DailyScanTask::syncCron(std::optional<int> hour)
{
    if (m_config.crontab.isEmpty())
        return systemErrorReply(ENOENT);
    const ToolRun listed = runTool(m_config.crontab, {QStringLiteral("-l")});
    QStringList lines;
    if (listed.exitCode == 0) {
        lines = QString::fromLocal8Bit(listed.out).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.constLast().isEmpty())
            lines.removeLast();
    } else if (!listed.failure.isEmpty() || !listed.err.contains(QStringLiteral("no crontab"), Qt::CaseInsensitive)) {
        return errorReply(toolErrorText(m_config.crontab, listed));
    }

    bool exists = false;
    bool enabled = false;
    QStringList kept;
    for (const QString &line : std::as_const(lines)) {
        if (isCronTaskLine(line)) {
            exists = true;
            enabled = enabled || !line.trimmed().startsWith(QLatin1Char('#'));
        } else {
            kept.append(line);
        }
    }

    if (hour) {
        if (exists && !enabled)
            return stateReply(QStringLiteral("denied"));
        kept.append(
            QStringLiteral("0 %1 * * * %2 --scheduled %3").arg(*hour).arg(cronWord(m_config.programPath), cronMarker));
    } else if (!exists) {
        return stateReply(QStringLiteral("off"));
    }

    QByteArray table = kept.join(QLatin1Char('\n')).toLocal8Bit();
    if (!table.isEmpty())
        table += '\n';
    const ToolRun written = runTool(m_config.crontab, {QStringLiteral("-")}, table, true);
    if (written.exitCode != 0)
        return errorReply(toolErrorText(m_config.crontab, written));
    return stateReply(hour ? QStringLiteral("on") : QStringLiteral("off"));
}

ScanTaskReply DailyScanTask::enableDisabledJob()
{
    switch (m_config.backend) {
    case Backend::systemd:
        return enableSystemd();
    case Backend::cron:
        return enableCron();
    case Backend::none:
        break;
    }
    return stateReply(QStringLiteral("missing"));
}

ScanTaskReply DailyScanTask::enableSystemd()
{
    const QDir folder(m_config.unitFolder);
    const QString timerPath = folder.filePath(timerUnit);
    const QString wantsFolder = folder.filePath(QStringLiteral("timers.target.wants"));
    const QString wantsLink = wantsFolder + QLatin1Char('/') + timerUnit;
    const QFileInfo timer(timerPath);
    int error = 0;
    if (timer.isSymLink() && timer.symLinkTarget() == QStringLiteral("/dev/null")) {
        // A masked timer holds nothing to switch on: unmasked, the next sync writes it.
        if ((error = removeIfPresent(timerPath)))
            return systemErrorReply(error);
        return stateReply(QStringLiteral("missing"));
    }
    const bool exists = entryExists(timerPath, &error);
    if (error)
        return systemErrorReply(error);
    if (!exists)
        return stateReply(QStringLiteral("missing"));
    if ((error = makeFolders(wantsFolder)))
        return systemErrorReply(error);
    if ((error = replaceSymlink(timerPath, wantsLink)))
        return systemErrorReply(error);
    if (!m_config.systemctl.isEmpty()) {
        runTool(m_config.systemctl, {QStringLiteral("--user"), QStringLiteral("daemon-reload")});
        runTool(m_config.systemctl, {QStringLiteral("--user"), QStringLiteral("start"), timerUnit});
    }
    return stateReply(QStringLiteral("on"));
}

ScanTaskReply DailyScanTask::enableCron()
{
    if (m_config.crontab.isEmpty())
        return systemErrorReply(ENOENT);
    const ToolRun listed = runTool(m_config.crontab, {QStringLiteral("-l")});
    if (listed.exitCode != 0) {
        if (listed.failure.isEmpty() && listed.err.contains(QStringLiteral("no crontab"), Qt::CaseInsensitive))
            return stateReply(QStringLiteral("missing"));
        return errorReply(toolErrorText(m_config.crontab, listed));
    }
    QStringList lines = QString::fromLocal8Bit(listed.out).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    bool found = false;
    bool changed = false;
    for (QString &line : lines) {
        if (!isCronTaskLine(line))
            continue;
        found = true;
        QString active = line.trimmed();
        while (active.startsWith(QLatin1Char('#')))
            active = active.mid(1).trimmed();
        if (active != line) {
            line = active;
            changed = true;
        }
    }
    if (!found)
        return stateReply(QStringLiteral("missing"));
    if (changed) {
        const QByteArray table = lines.join(QLatin1Char('\n')).toLocal8Bit() + '\n';
        const ToolRun written = runTool(m_config.crontab, {QStringLiteral("-")}, table, true);
        if (written.exitCode != 0)
            return errorReply(toolErrorText(m_config.crontab, written));
    }
    return stateReply(QStringLiteral("on"));
}

} // namespace quorvel::desktop
