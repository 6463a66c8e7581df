#pragma once
// What the MCP server answers to initialize and tools/list, per protocol version, learned
// by talking to a private instance of it over an in-memory pipe.
#include "app/ai/server/mcp_session.h"

#include <qcoro/qcorotask.h>

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace quorvel {

// The protocol versions the description covers, in order.
const QStringList &describedProtocolVersions();

// The caller of the private server: every call fails.
ActionCaller describingCaller();

struct VersionDescription
{
    nlohmann::ordered_json hello; // initialize's result without "protocolVersion"
    nlohmann::ordered_json tools; // tools/list's result
};

// None when the server answers another version, gives no answer or more than one page.
// Throws when a line of the server is not JSON.
QCoro::Task<std::optional<VersionDescription>> describeForVersion(QString version,
                                                                  McpTools tools = toolCatalogToMcpTools());

// {"format": 1, "sessions": [...]}, versions with equal answers in one group.
QCoro::Task<nlohmann::ordered_json> describeServer(QStringList versions = describedProtocolVersions(),
                                                   McpTools tools = toolCatalogToMcpTools());

// The description as compact JSON text, computed on a thread of its own (with its own
// event loop) and handed back; throws what the description threw.
QByteArray describeServerOnThisThread(McpTools tools = toolCatalogToMcpTools());

} // namespace quorvel
