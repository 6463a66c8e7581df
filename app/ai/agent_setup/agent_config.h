#pragma once
// Reading agents' configuration files, the entry "quorvel" that starts Quorvel's MCP
// server, and merging it in without losing anything of the user's.
#include "app/ai/agent_setup/agent_config_errors.h"
#include "app/ai/agent_setup/agent_kinds.h"
#include "app/ai/agent_setup/config_file_write.h"

#include <nlohmann/json.hpp>

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

struct AgentStatus
{
    AgentKind kind = AgentKind::claudeCode;
    bool connected = false;
    // Shown in place of the standard note.
    std::optional<QString> note;
    bool operator==(const AgentStatus &) const = default;
};

// The whole file as an ordered object; empty for a missing or blank file. A file that is
// no UTF-8, no JSON, no object, holds comments or an integer beyond 64 bits is
// unreadable.
nlohmann::ordered_json readJsonConfig(const QString &path);
nlohmann::ordered_json readAgentConfig(AgentKind kind);
// The servers member ("mcp" for OpenCode), or none; anything but an object is unreadable.
std::optional<nlohmann::ordered_json> readMcpServers(AgentKind kind);

nlohmann::ordered_json ownServerEntry(AgentKind kind, const QString &toolPath);
bool isOwnServerEntry(const nlohmann::ordered_json &value, const QString &toolPath);

// The configuration with the entry set, as it will be written.
QByteArray agentConfigWithEntry(AgentKind kind, const QString &toolPath);
// Blocking; throws AgentConfigUnreadable or AgentFileWriteError.
void writeAgentConfig(AgentKind kind, const QString &toolPath, const FileWriteCall &writeCall = {});

// The tool path as a TOML basic string.
QString tomlString(const QString &text);
QStringList codexSectionLines(const QString &toolPath);
QStringList readCodexConfigLines();

struct CodexSection
{
    int start = -1;
    int end = -1;
    bool matches = false;
};
CodexSection findCodexMcpSection(const QStringList &lines, const QString &toolPath);
QStringList codexLinesWithSection(QStringList lines, const QString &toolPath);
// Blocking; throws AgentConfigUnreadable or AgentFileWriteError.
void writeCodexMcpSection(const QString &toolPath, const FileWriteCall &writeCall = {});

// From the files alone; an unreadable file gives not connected and the note naming it.
AgentStatus readAgentStatus(AgentKind kind, const QString &toolPath);
QString unreadableNote(const QString &path);

} // namespace quorvel
