#pragma once

#include "app/core/services/service_registration.h"
#include "app/keywords/overview/overview_page_controller.h"

namespace quorvel {

class ServiceContainer;

// What an app's overview takes from the services of the run.
OverviewServices overviewServicesOf(ServiceContainer &services);

// Fills the overview's rows in the seeds: its page controller, one per overview page, over
// the page's workspace.
void addOverviewRows(ServiceSeeds &seeds);

} // namespace quorvel
