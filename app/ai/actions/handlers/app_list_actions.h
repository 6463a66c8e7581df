#pragma once

#include "app/ai/actions/run_action.h"

#include <vector>

namespace quorvel {

// The tracked apps as the sidebar orders them: mine, competitors, ideas, each by order.
std::vector<TrackedApp> listStoreApps(std::vector<TrackedApp> apps);

// apps_list and settings_read.
QCoro::Task<ActionAnswer> appsListAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);
QCoro::Task<ActionAnswer> settingsReadAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);

} // namespace quorvel
