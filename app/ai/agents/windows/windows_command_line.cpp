/*
 * Builds the sign-in command to show for an agent: the plain command if its folder is on the
 * registry's PATH under the expected name, otherwise a PowerShell call of the full path.
 */
#include "app/ai/agents/windows/windows_command_line.h"

#include "app/ai/agents/windows/windows_search.h"

namespace quorvel::windows {

namespace {

bool foundByName(const WindowsSystem &system, const QString &executable, const QString &programName)
{
    const QString extension = lowerExtensionOf(executable);
    const QString name = fileNameOf(executable);
    // Cutting the extension by its length leaves the bare name, so "Codex.EXE" is compared as
    // "codex".
    if (name.left(name.size() - extension.size()).toLower() != programName.toLower())
        return false;
    if (extension != QLatin1String(".exe") && extension != QLatin1String(".com") &&
        extension != QLatin1String(".cmd") && extension != QLatin1String(".bat"))
        return false;
    const QString folder = folderOf(executable);
    const QStringList folders = registryPathFolders(system);
    return std::any_of(folders.begin(), folders.end(),
                       [&folder](const QString &candidate) { return isSamePath(candidate, folder); });
}

} // namespace

QString agentCommandLine(const WindowsSystem &system, const QString &executable, const QString &programName,
                         const QString &loginCommand)
{
    if (foundByName(system, executable, programName))
        return loginCommand;
    QString quoted = executable;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    // The program's name is cut from the front because the quoted path takes its place: for
    // "codex", "codex login" leaves " login" and gives & 'C:\\a\\codex.exe' login. A command that
    // does not start with the name is appended whole.
    QString rest;
    if (loginCommand == programName)
        rest = QString();
    else if (loginCommand.startsWith(programName + QLatin1Char(' ')))
        rest = loginCommand.mid(programName.size());
    else
        rest = QLatin1Char(' ') + loginCommand;
    return QStringLiteral("& '") + quoted + QLatin1Char('\'') + rest;
}

} // namespace quorvel::windows
