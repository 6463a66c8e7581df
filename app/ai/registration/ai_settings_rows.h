#pragma once

#include "app/core/services/service_registration.h"

namespace quorvel {

// Fills the rows of the AI settings' and the first-run guide's small services.
void addAiSettingsRows(ServiceSeeds &seeds);

} // namespace quorvel
