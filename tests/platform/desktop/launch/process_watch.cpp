/*
 * Reads the state of processes from /proc on Linux. statFields splits the stat line that the other
 * functions judge by, and waitUntilGone asks again until the process is gone or the time is up.
 */
#include "process_watch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace quorvel::test {

namespace {

// Fields of /proc/PID/stat after the command in parentheses.
QStringList statFields(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromLatin1(file.readAll());
    // The command may itself contain spaces and parentheses, so the last one counts: "7 (a) b) S 1
    // 7" gives S, 1 and 7.
    const qsizetype close = text.lastIndexOf(QLatin1Char(')'));
    if (close < 0)
        return {};
    return text.mid(close + 2).split(QLatin1Char(' '));
}

} // namespace

bool isProcessAlive(qint64 pid)
{
    const QStringList fields = statFields(pid);
    return !fields.isEmpty() && fields[0] != QLatin1String("Z") && fields[0] != QLatin1String("X");
}

QList<qint64> processesOfGroup(qint64 group)
{
    QList<qint64> members;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        // A process may end after the folder was listed; its fields are then empty and it is
        // skipped.
        const QStringList fields = statFields(pid);
        // state, ppid, pgrp
        if (fields.size() > 2 && fields[2].toLongLong() == group && isProcessAlive(pid))
            members.append(pid);
    }
    return members;
}

bool waitUntilGone(qint64 pid, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (isProcessAlive(pid)) {
        if (timer.elapsed() > milliseconds)
            return false;
        QThread::msleep(10);
    }
    return true;
}

} // namespace quorvel::test
