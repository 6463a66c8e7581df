/*
 * Declares four coroutine handlers of one signature: the registry comes by reference and must
 * outlive the returned task, while the arguments come by value, so that a suspended handler still
 * has its own.
 */
#pragma once

#include "app/ai/actions/run_action.h"

namespace quorvel {

// keywords_star, keywords_hide, keywords_remove and keyword_rephrase.
QCoro::Task<ActionAnswer> keywordsStarAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);
QCoro::Task<ActionAnswer> keywordsHideAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);
QCoro::Task<ActionAnswer> keywordsRemoveAction(const ActionRegistry &registry, ToolArgs args,
                                               ActionCallContext context);
QCoro::Task<ActionAnswer> keywordRephraseAction(const ActionRegistry &registry, ToolArgs args,
                                                ActionCallContext context);

} // namespace quorvel
