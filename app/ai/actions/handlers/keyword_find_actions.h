#pragma once

#include "app/ai/actions/run_action.h"

namespace quorvel {

// Queues a search for new keywords of an app, optionally with a scan of what it finds.
QCoro::Task<ActionAnswer> keywordsFindAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);
// Queues the bringing of an app's keywords to its other markets.
QCoro::Task<ActionAnswer> keywordsBringAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);

} // namespace quorvel
