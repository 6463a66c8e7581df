#pragma once

#include "app/ai/server/action_server.h"

#include <memory>

namespace quorvel {

// The product's action server: its MCP server and the catalogue's console commands.
std::shared_ptr<ActionServerHandle> makeConsoleActionServer();

} // namespace quorvel
