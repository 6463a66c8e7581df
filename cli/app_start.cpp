/*
 * Finds the app's executable and launches it detached from the tool. An empty path from appProgram
 * is accepted by startAppInBackground, which turns it into the error text. The spawn's file
 * actions and attributes are set up before the call and destroyed after it, whether or not it
 * worked.
 */
#include "cli/app_start.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char **environ;

namespace quorvel::cli {

QString appProgram()
{
    // /proc/self/exe names the tool's real file, wherever a link to it was run from.
    const QString tool = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!tool.isEmpty()) {
        const QString beside = QFileInfo(tool).dir().filePath(QStringLiteral("Quorvel"));
        if (QFileInfo(beside).isExecutable() && QFileInfo(beside).isFile())
            return beside;
    }
    return QStandardPaths::findExecutable(QStringLiteral("Quorvel"));
}

pid_t startAppInBackground(const QString &program, QString *problem)
{
    if (program.isEmpty()) {
        *problem = QStringLiteral("Quorvel is neither beside this tool nor on the PATH.");
        return -1;
    }
    const QByteArray path = QFile::encodeName(program);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own session: a stop signal sent to the agent's process group does not reach it,
    // and it runs on when the tool ends.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    // Ignored signals stay ignored across an exec, so all are put back to their defaults for the
    // app.
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // The signal mask is inherited too; an empty one unblocks whatever the tool had blocked.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);

    char background[] = "--background";
    char *arguments[] = {const_cast<char *>(path.constData()), background, nullptr};
    pid_t child = -1;
    // posix_spawn returns its error number, so the cleanup below cannot overwrite it as it might
    // errno.
    const int error = ::posix_spawn(&child, path.constData(), &actions, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        *problem = QStringLiteral("Cannot start %1: %2").arg(program, QString::fromLocal8Bit(std::strerror(error)));
        return -1;
    }
    // The child still has to be reaped; startAppAndConnect polls it with waitpid.
    return child;
}

} // namespace quorvel::cli
