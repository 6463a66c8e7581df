#pragma once

#include "app/core/services/service_registration.h"

namespace quorvel {

// Fills the rows of the tracked-app operations in the seeds: the stored listings by
// market, the missing listings' read, setting an app's markets, refreshing its card, and
// adding a found app. Each is made anew for its caller over the services' stores and the
// sources routed now.
void addTrackedAppRows(ServiceSeeds &seeds);

} // namespace quorvel
