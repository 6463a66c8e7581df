#pragma once

#include "app/core/services/service_registration.h"

namespace quorvel {

// Fills the rows of the agent actions in the seeds: the use case that runs an action
// in the app (row 42), the environment every run takes (row 290), the app summary read
// through the actions (row 293) and the runner of the action server's calls (row 295).
void addActionRows(ServiceSeeds &seeds);

} // namespace quorvel
