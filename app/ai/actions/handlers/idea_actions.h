#pragma once

#include "app/ai/actions/run_action.h"

namespace quorvel {

// idea_create: makes an idea and starts its set-up as the window does (the AI names it
// and picks its category where they are left out; its keywords are looked for in its
// markets and scanned); answers the idea and the set-up tasks.
QCoro::Task<ActionAnswer> ideaCreateAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);
// idea_link: turns an idea into the store app it became, keeping its keywords, markets
// and competitors.
QCoro::Task<ActionAnswer> ideaLinkAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);
// idea_merge: copies an idea's keywords into a tracked app, then removes the idea. Both
// are named by id, store id or whole name only: it removes data.
QCoro::Task<ActionAnswer> ideaMergeAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);

} // namespace quorvel
