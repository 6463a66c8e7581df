#pragma once

#include "app/ai/actions/run_action.h"
#include "app/ai/clients/ai_gateway.h"
#include "app/keywords/directions/directions_task.h"

#include <qcoro/qcorotask.h>

namespace quorvel {

// The directions work over the container's services: its AI is the gateway's.
DirectionsServices directionsServicesOf(ServiceContainer &services);

// directions_run and directions_read.
QCoro::Task<ActionAnswer> directionsRunAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);
QCoro::Task<ActionAnswer> directionsReadAction(const ActionRegistry &registry, ToolArgs args,
                                               ActionCallContext context);

} // namespace quorvel
