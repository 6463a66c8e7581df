#pragma once

#include "app/core/services/service_registration.h"

namespace quorvel {

// Fills the rows of the AI layer in the seeds: the gateway (row 93), which
// makes agent connections' clients through the agents' layer, and the small
// services of the AI settings and the first-run guide over it.
void addAiRows(ServiceSeeds &seeds);

} // namespace quorvel
