#pragma once

#include "app/core/services/service_registration.h"

namespace quorvel {

// The onboarding's rows of the services: its services bundle and its one controller,
// made at the first use and disposed with the container.
void addOnboardingRows(ServiceSeeds &seeds);

} // namespace quorvel
