#pragma once

#include "app/core/services/service_registration.h"

namespace quorvel {

// Fills the rows of the open app's workspace in the seeds: its controller (one per
// opening, over the opened app), the filters-open preference and the rival use cases.
void addWorkspaceRows(ServiceSeeds &seeds);

} // namespace quorvel
