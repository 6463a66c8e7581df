/*
 * Creates the action server from the product's options, plugging in the catalogue's console
 * commands before the options are moved into it.
 */
#include "app/ai/console/console_action_server.h"

#include "app/ai/console/console_runner.h"

namespace quorvel {

std::shared_ptr<ActionServerHandle> makeConsoleActionServer()
{
    ActionServerOptions options = productActionServerOptions();
    options.console = std::make_shared<CatalogueConsoleCommands>();
    return std::make_shared<ActionServer>(std::move(options));
}

} // namespace quorvel
