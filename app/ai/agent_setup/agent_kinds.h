#pragma once
// The agent programs that can start Quorvel's MCP server, and where each keeps its
// configuration on this computer.
#include "app/core/util/enum_names.h"

#include <QString>

#include <vector>

namespace quorvel {

QUORVEL_ENUM(AgentKind, claudeCode, codex, cursor, claudeDesktop, windsurf, openCode, gemini)

const std::vector<AgentKind> &agentKinds();
QString agentTitle(AgentKind kind);

// The quorvel tool beside the running program (both live in bin/).
QString ownToolPath();

// $HOME, or the empty text when it is not set: the paths then begin with the bare suffix.
QString userProfileDir();
// The JSON configuration of a kind; codex keeps TOML (codexConfigPath).
QString agentConfigPath(AgentKind kind);
QString claudeCodeConfigPath();
QString codexConfigPath();
// The folder whose presence shows the agent (beside its program, for some kinds).
QString agentPresenceFolder(AgentKind kind);
// The program that shows the agent, or empty for the kinds seen by their folder alone.
QString agentPresenceProgram(AgentKind kind);

} // namespace quorvel
