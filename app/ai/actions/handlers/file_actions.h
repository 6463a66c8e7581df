/*
 * Declares handlers of one shared shape: the registry comes by reference, so it has to outlive the
 * returned task, while the arguments and the call context come by value and are the handler's own.
 * Awaiting the task yields the answer.
 */
#pragma once

#include "app/ai/actions/run_action.h"

namespace quorvel {

// keywords_export, import_preview, keywords_import, backup_save, backup_restore.
QCoro::Task<ActionAnswer> keywordsExportAction(const ActionRegistry &registry, ToolArgs args,
                                               ActionCallContext context);
QCoro::Task<ActionAnswer> importPreviewAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);
QCoro::Task<ActionAnswer> keywordsImportAction(const ActionRegistry &registry, ToolArgs args,
                                               ActionCallContext context);
QCoro::Task<ActionAnswer> backupSaveAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);
QCoro::Task<ActionAnswer> backupRestoreAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);

} // namespace quorvel
