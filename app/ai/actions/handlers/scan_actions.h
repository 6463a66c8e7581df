#pragma once

#include "app/ai/actions/run_action.h"

namespace quorvel {

// scan_run and keywords_scan: each queues a scan with the call's origin and answers with
// the tasks as they stand after up to 45 seconds.
QCoro::Task<ActionAnswer> scanRunAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);
QCoro::Task<ActionAnswer> keywordsScanAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);

} // namespace quorvel
