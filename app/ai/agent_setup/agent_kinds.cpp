/*
 * Maps each agent kind to its title, its configuration file and the folder or program that reveals
 * it. The functions only build names from the environment and the program's own folder; they do
 * not look at the disk. Paths are worked out anew at each call, so a changed HOME takes effect at
 * once.
 */
#include "app/ai/agent_setup/agent_kinds.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace quorvel {

// The list is kept by hand beside the enumeration: a new kind must be added here and in the
// switches below. The static vector makes the returned reference valid for later use.
const std::vector<AgentKind> &agentKinds()
{
    static const std::vector<AgentKind> kinds{AgentKind::claudeCode,    AgentKind::codex,    AgentKind::cursor,
                                              AgentKind::claudeDesktop, AgentKind::windsurf, AgentKind::openCode,
                                              AgentKind::gemini};
    return kinds;
}

QString agentTitle(AgentKind kind)
{
    switch (kind) {
    case AgentKind::claudeCode:
        return QStringLiteral("Claude Code");
    case AgentKind::codex:
        return QStringLiteral("Codex");
    case AgentKind::cursor:
        return QStringLiteral("Cursor");
    case AgentKind::claudeDesktop:
        return QStringLiteral("Claude Desktop");
    case AgentKind::windsurf:
        return QStringLiteral("Windsurf");
    case AgentKind::openCode:
        return QStringLiteral("OpenCode");
    case AgentKind::gemini:
        return QStringLiteral("Gemini CLI");
    }
    return {};
}

// Needs a QCoreApplication to exist. A program in /opt/q/bin gives /opt/q/bin/quorvel; this
// absolute path suits an agent that starts the tool from any folder.
QString ownToolPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("quorvel"));
}

QString userProfileDir()
{
    return qEnvironmentVariable("HOME");
}

QString claudeCodeConfigPath()
{
    return userProfileDir() + QStringLiteral("/.claude.json");
}

QString codexConfigPath()
{
    return userProfileDir() + QStringLiteral("/.codex/config.toml");
}

QString agentConfigPath(AgentKind kind)
{
    const QString home = userProfileDir();
    switch (kind) {
    case AgentKind::claudeCode:
        return claudeCodeConfigPath();
    case AgentKind::codex:
        // A caller must sort codex out first, since the JSON code would not read its file.
        throw std::logic_error("Codex keeps TOML");
    case AgentKind::cursor:
        return home + QStringLiteral("/.cursor/mcp.json");
    case AgentKind::claudeDesktop: {
        // An empty variable counts as unset. With /data/cfg the file is
        // /data/cfg/Claude/claude_desktop_config.json; without it, .config in the home folder is
        // used.
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        return (config.isEmpty() ? home + QStringLiteral("/.config") : config) +
            QStringLiteral("/Claude/claude_desktop_config.json");
    }
    case AgentKind::windsurf:
        return home + QStringLiteral("/.codeium/windsurf/mcp_config.json");
    case AgentKind::openCode:
        return home + QStringLiteral("/.config/opencode/opencode.json");
    case AgentKind::gemini:
        return home + QStringLiteral("/.gemini/settings.json");
    }
    return {};
}

QString agentPresenceFolder(AgentKind kind)
{
    const QString home = userProfileDir();
    switch (kind) {
    case AgentKind::claudeCode:
        return {}; // its file, or its program
    case AgentKind::codex:
        return home + QStringLiteral("/.codex");
    case AgentKind::cursor:
        return home + QStringLiteral("/.cursor");
    case AgentKind::gemini:
        return home + QStringLiteral("/.gemini");
    case AgentKind::claudeDesktop:
    case AgentKind::windsurf:
    case AgentKind::openCode:
        // The folder that holds the configuration file, such as .codeium/windsurf under the home
        // folder. Codex must keep its own case above, because agentConfigPath throws for it.
        return QFileInfo(agentConfigPath(kind)).path();
    }
    return {};
}

QString agentPresenceProgram(AgentKind kind)
{
    switch (kind) {
    case AgentKind::claudeCode:
        return QStringLiteral("claude");
    case AgentKind::codex:
        return QStringLiteral("codex");
    case AgentKind::openCode:
        return QStringLiteral("opencode");
    default:
        return {};
    }
}

} // namespace quorvel
