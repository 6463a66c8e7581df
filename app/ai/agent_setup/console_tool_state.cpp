/*
 * Works out whether typing the tool's name in a terminal runs this very tool, and builds the shell
 * line that is still needed when it does not. The parameterless consoleToolState gathers the
 * shell, its PATH and the home folder and hands them to consoleToolStateFor, which looks at the
 * file system but reads no environment variable itself. Paths are compared in canonical form, so a
 * link and its target count as equal. The step builders only return text for the user to run.
 */
#include "app/ai/agent_setup/console_tool_state.h"

#include "app/ai/agents/agent_command_line.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace quorvel {

namespace {

const QString typedName = QStringLiteral("quorvel");
const QString linkFolder = QStringLiteral(".local/bin");
// Marks the line of the shell's answer that holds the PATH, among whatever its profile prints.
const QString pathMark = QStringLiteral("QUORVEL_TERMINAL_PATH=");

QString canonical(const QString &path)
{
    // canonicalFilePath is empty for a path that does not exist, so such a path is only tidied. A
    // ~/.local/bin that has not been created yet can then still match its PATH entry, even one
    // written with a trailing slash.
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? QDir::cleanPath(path) : resolved;
}

QString shellName(const QString &shell)
{
    return QFileInfo(shell).fileName();
}

// The folders a terminal looks in, as written: only absolute ones lead anywhere the same
// way from every working folder.
QStringList pathFolders(const QString &pathVariable)
{
    QStringList folders;
    for (const QString &entry : pathVariable.split(u':')) {
        const QString folder = entry.trimmed();
        if (!folder.isEmpty() && QDir::isAbsolutePath(folder))
            folders << folder;
    }
    return folders;
}

} // namespace

QString consoleLinkStep(const QString &toolPath)
{
    // The tilde stays outside any quotes so that the shell expands it, and -f replaces an earlier
    // link of that name, so the step can be repeated.
    return QStringLiteral("mkdir -p ~/.local/bin && ln -sf ") + shellQuoted(toolPath) +
        QStringLiteral(" ~/.local/bin/quorvel");
}

QString consoleProfileOf(const QString &shell)
{
    const QString name = shellName(shell);
    if (name == QLatin1String("bash"))
        return QStringLiteral("~/.bashrc");
    if (name == QLatin1String("zsh"))
        return QStringLiteral("~/.zshrc");
    if (name == QLatin1String("fish"))
        return QStringLiteral("~/.config/fish/config.fish");
    return QStringLiteral("~/.profile");
}

QString consolePathStep(const QString &shell)
{
    const QString profile = consoleProfileOf(shell);
    if (shellName(shell) == QLatin1String("fish"))
        return QStringLiteral("mkdir -p ~/.config/fish && echo 'fish_add_path ~/.local/bin' >> ") + profile;
    // The single quotes put $HOME and $PATH into the profile unexpanded, so each shell that reads
    // the profile fills in its own values.
    return QStringLiteral("echo 'export PATH=\"$HOME/.local/bin:$PATH\"' >> ") + profile;
}

ConsoleToolState consoleToolStateFor(const QString &toolPath, const QString &pathVariable, const QString &home,
                                     const QString &shell)
{
    ConsoleToolState state;
    state.toolPath = toolPath;
    state.toolExists = QFileInfo(toolPath).isFile();
    state.serverCommand = shellQuoted(toolPath) + QStringLiteral(" mcp");
    state.profile = consoleProfileOf(shell);

    const QString tool = canonical(toolPath);
    const QString links = home.isEmpty() ? QString() : canonical(QDir(home).filePath(linkFolder));
    if (!home.isEmpty() && state.toolExists) {
        // A dangling link fails exists(), and a link to another program resolves to a different
        // path. Both leave linked false, so the link step is offered again.
        const QFileInfo link(QDir(home).filePath(linkFolder + QLatin1Char('/') + typedName));
        state.linked = link.exists() && link.canonicalFilePath() == tool;
    }
    for (const QString &folder : pathFolders(pathVariable)) {
        if (!links.isEmpty() && canonical(folder) == links)
            state.linkFolderOnPath = true;
        // What the terminal runs for "quorvel" in this folder is the tool itself.
        const QFileInfo typed(QDir(folder).filePath(typedName));
        if (state.toolExists && typed.exists() && typed.canonicalFilePath() == tool)
            state.onUserPath = true;
    }
    if (!state.onUserPath) {
        // With the link in place but its folder missing from the PATH, only the profile step is
        // given. With neither, "&&" makes the second step run only if the first succeeded.
        QStringList steps;
        if (!state.linked)
            steps << consoleLinkStep(toolPath);
        if (!state.linkFolderOnPath)
            steps << consolePathStep(shell);
        state.pathCommand = steps.join(QStringLiteral(" && "));
    }
    return state;
}

QString terminalPathVariable(const QString &shell, const QString &fallback)
{
    if (shell.isEmpty() || !QFileInfo(shell).isExecutable())
        return fallback;
    QProcess run;
    run.setStandardInputFile(QProcess::nullDevice());
    run.setStandardErrorFile(QProcess::nullDevice());
    // Interactive, as a terminal starts it: its rc file is read, where a PATH line goes.
    run.start(shell,
              {QStringLiteral("-i"), QStringLiteral("-c"),
               QStringLiteral("printf '%s%s\\n' '") + pathMark + QStringLiteral("' \"$PATH\"")});
    // The calling thread is blocked meanwhile: up to 2 s for the start, 3 s for the run and 1 s
    // more after a kill.
    if (!run.waitForStarted(2000))
        return fallback;
    if (!run.waitForFinished(3000)) {
        run.kill();
        run.waitForFinished(1000);
        return fallback;
    }
    // Read from the end, because the printf runs after the profile and its line comes after
    // whatever the profile printed. "QUORVEL_TERMINAL_PATH=/usr/bin:/bin" yields "/usr/bin:/bin".
    const QStringList lines = QString::fromLocal8Bit(run.readAllStandardOutput()).split(u'\n');
    for (auto line = lines.crbegin(); line != lines.crend(); ++line)
        if (line->startsWith(pathMark))
            return line->mid(pathMark.size());
    return fallback;
}

ConsoleToolState consoleToolState()
{
    const QString shell = qEnvironmentVariable("SHELL");
    return consoleToolStateFor(ownToolPath(), terminalPathVariable(shell, qEnvironmentVariable("PATH")),
                               userProfileDir(), shell);
}

} // namespace quorvel
