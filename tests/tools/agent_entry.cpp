// agent_entry KIND TOOL: writes the entry "quorvel" for the tool into the agent's file
// under $HOME as the settings page's connect button does, and prints its status.

#include "app/ai/agent_setup/agent_config.h"

#include <QCoreApplication>

#include <cstdio>

using namespace quorvel;

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: agent_entry KIND TOOL\n");
        return 2;
    }
    const std::optional<AgentKind> kind = tryEnumFromName<AgentKind>(QString::fromUtf8(argv[1]));
    if (!kind) {
        std::fprintf(stderr, "agent_entry: no agent kind %s\n", argv[1]);
        return 2;
    }
    const QString tool = QString::fromUtf8(argv[2]);
    try {
        if (*kind == AgentKind::codex)
            writeCodexMcpSection(tool);
        else
            writeAgentConfig(*kind, tool);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "agent_entry: %s\n", error.what());
        return 1;
    }
    const AgentStatus status = readAgentStatus(*kind, tool);
    std::printf("%s\n", status.connected ? "connected" : "not connected");
    return status.connected ? 0 : 1;
}
