#pragma once

#include "app/core/services/service_registration.h"

namespace quorvel {

// Fills the chart store's row in the seeds: one store of chart readings and chart-app
// cards over the app's database.
void addChartRows(ServiceSeeds &seeds);

} // namespace quorvel
