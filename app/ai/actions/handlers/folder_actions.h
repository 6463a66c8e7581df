#pragma once

#include "app/ai/actions/run_action.h"
#include "app/core/records/app_tree.h"

#include <vector>

namespace quorvel {

// The one folder that a text names: by id, or by name in any case.
FolderRecord folderOfText(const std::vector<FolderRecord> &folders, const QString &text);
// The one folder that the argument "folder" names.
QCoro::Task<FolderRecord> toolFolderArg(const ActionRegistry &registry, ToolArgs args);

// folder_add, folder_rename and folder_remove.
QCoro::Task<ActionAnswer> folderAddAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);
QCoro::Task<ActionAnswer> folderRenameAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);
QCoro::Task<ActionAnswer> folderRemoveAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);

} // namespace quorvel
