#pragma once

namespace quorvel::cli {

// "quorvel mcp": finds the running app by its channel file (starting it in the
// background when it does not run), opens an MCP session over the channel and relays
// it. Gives the exit code when it fails before the relay; the relay ends the process.
int runMcpCommand();

} // namespace quorvel::cli
