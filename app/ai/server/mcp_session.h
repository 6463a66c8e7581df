#pragma once
// The app's MCP server: one tool per action of the catalogue, run through the caller of
// the session, with progress, cancel and error results.
#include "app/ai/actions/action_session.h"
#include "app/ai/actions/tool_catalog.h"
#include "app/ai/server/channel_messages.h"
#include "platform/mcp/mcp_server.h"

#include <qcoro/qcorotask.h>

#include <nlohmann/json.hpp>

#include <QIODevice>

#include <functional>
#include <memory>

namespace quorvel {

// The product's own namespace of "_meta" keys.
inline constexpr const char *toolMetaNamespace = "app.quorvel";
// "_meta" key of a tool that spends the user's AI; its value is "ai".
std::string spendsMetaKey();

const QString &mcpServerInstructions();

// What tool calls run through: the session's actions, or the describing server's refusal.
struct ActionCaller
{
    std::function<QCoro::Task<nlohmann::ordered_json>(QString name, nlohmann::json arguments, RunProgress progress,
                                                      StopSignalPtr cancel)>
        run;
};

// Runs the calls as actions of the session, with the app's environment.
ActionCaller sessionActionCaller(std::shared_ptr<ActionSession> session);

// The tools of an MCP server, in order, each with its annotations.
using McpTools = std::vector<std::pair<ToolAnnotations, const ToolCatalogEntry *>>;

// What the MCP sessions of an action server offer: what gives the tools, and what runs a
// session's calls. The product offers the catalogue; a test host offers tools of its own.
// The tools are asked for by a session, so that an offer costs nothing at the app's start.
struct McpOffer
{
    std::function<McpTools()> tools;
    std::function<ActionCaller(std::shared_ptr<ActionSession>)> callerFor;
};
// Every action of the catalogue, run as an action of the session; the tools are listed
// when a session first asks, once for the whole run.
McpOffer catalogueMcpOffer();
// How many times the catalogue's tools were listed for MCP in this run.
int catalogueMcpListings();

// One tool as tools/list gives it.
nlohmann::ordered_json mcpToolDeclaration(const ToolAnnotations &annotations, const ToolCatalogEntry &entry);

// The result of tools/call for one entry; a failure other than an OperationError is the
// protocol's error.
QCoro::Task<nlohmann::ordered_json> callMcpTool(ActionCaller caller, const ToolCatalogEntry *entry,
                                                nlohmann::ordered_json arguments, std::shared_ptr<mcp::ToolCall> call);

// Serves the MCP session over one byte device (lines both ways) until it closes.
QCoro::Task<void> serveMcp(ActionCaller caller, QString version, QIODevice *device, QByteArray alreadyRead = {},
                           McpTools tools = toolCatalogToMcpTools());

// The session of kind mcp: serves it with the session's caller and ends the session.
QCoro::Task<void> runMcpSession(SessionMessage message, QIODevice *device, QByteArray alreadyRead,
                                std::shared_ptr<ActionSession> session, McpOffer offer = catalogueMcpOffer());

} // namespace quorvel
