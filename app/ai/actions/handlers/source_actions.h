#pragma once

#include "app/ai/actions/run_action.h"

namespace quorvel {

// source_info: the modules the stores are read through, what each does and how often
// each mode may be asked, the source of each store tool of each store now, and on
// "check" the module check of each module and store, step by step.
QCoro::Task<ActionAnswer> sourceInfoAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);

} // namespace quorvel
