#pragma once

#include "app/ai/actions/run_action.h"
#include "app/core/records/app_tree.h"

#include <vector>

namespace quorvel {

// The app summary with its markets, folder name, categories and about text.
ActionAnswer appDetailJson(const TrackedApp &app, const std::vector<FolderRecord> &folders);

// app_add, app_update and app_remove.
QCoro::Task<ActionAnswer> appAddAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);
QCoro::Task<ActionAnswer> appUpdateAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);
QCoro::Task<ActionAnswer> appRemoveAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);

} // namespace quorvel
