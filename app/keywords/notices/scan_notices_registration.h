#pragma once

#include "app/core/services/service_registration.h"

namespace quorvel {

// Fills the rows of the rank-change watcher (with its feed and the notices the quit
// sends), the scan notice controller and the tray menu controller, and makes the two
// controllers once the services are ready, so they listen from the start of the run.
void addScanNoticeRows(ServiceSeeds &seeds);

} // namespace quorvel
