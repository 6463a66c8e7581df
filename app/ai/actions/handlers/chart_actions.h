#pragma once

#include "app/ai/actions/run_action.h"

namespace quorvel {

// The cards of the app's rivals that are not ignored; none for an idea.
QCoro::Task<std::vector<AppCard>> followedRivalCards(const ActionRegistry &registry, TrackedApp app);

// charts_run: queues the app's charts task and answers with it.
QCoro::Task<ActionAnswer> chartsRunAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);
// charts_read: the app's place in each chart of its categories read in the last 30 days.
QCoro::Task<ActionAnswer> chartsReadAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);
// chart_read: one chart as read last, app by app.
QCoro::Task<ActionAnswer> chartReadAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);

} // namespace quorvel
