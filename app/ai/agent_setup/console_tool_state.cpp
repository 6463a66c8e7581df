#include "app/ai/agent_setup/console_tool_state.h"

#include "app/ai/agents/agent_command_line.h"
#include "app/ai/agents/agent_places.h"

#include <QDir>
#include <QFileInfo>

namespace quorvel {

namespace {

QString canonical(const QString &path)
{
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? QDir::cleanPath(path) : resolved;
}

} // namespace

ConsoleToolState consoleToolStateFor(const QString &toolPath, const QString &pathVariable,
                                     const QStringList &searchFolders, const QString &home)
{
    ConsoleToolState state;
    state.toolPath = toolPath;
    state.toolExists = QFileInfo(toolPath).isFile();
    state.serverCommand = shellQuoted(toolPath) + QStringLiteral(" mcp");
    state.pathCommand = QStringLiteral("mkdir -p ~/.local/bin && ln -sf ") + shellQuoted(toolPath) +
        QStringLiteral(" ~/.local/bin/quorvel");

    const QString toolFolder = canonical(QFileInfo(toolPath).path());
    QStringList entries = pathVariable.split(u':');
    entries += searchFolders;
    for (const QString &entry : std::as_const(entries)) {
        const QString trimmed = entry.trimmed();
        if (!trimmed.isEmpty() && QDir::isAbsolutePath(trimmed) && canonical(trimmed) == toolFolder)
            state.onUserPath = true;
    }
    if (!home.isEmpty()) {
        const QFileInfo link(QDir(home).filePath(QStringLiteral(".local/bin/quorvel")));
        if (link.exists() && state.toolExists && link.canonicalFilePath() == QFileInfo(toolPath).canonicalFilePath())
            state.onUserPath = true;
    }
    return state;
}

ConsoleToolState consoleToolState()
{
    return consoleToolStateFor(ownToolPath(), qEnvironmentVariable("PATH"), agentSearchFolders(), userProfileDir());
}

} // namespace quorvel
