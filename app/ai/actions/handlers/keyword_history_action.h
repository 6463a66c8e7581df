#pragma once

#include "app/ai/actions/run_action.h"
#include "app/keywords/history/keyword_row_history.h"

namespace quorvel {

// keyword_history.
QCoro::Task<ActionAnswer> keywordHistoryAction(const ActionRegistry &registry, ToolArgs args,
                                               ActionCallContext context);

} // namespace quorvel
