#pragma once

#include "app/core/services/service_registration.h"

namespace quorvel {

// The export, import and backup area: the settings' "Data" section.
void addExchangeRows(ServiceSeeds &seeds);

} // namespace quorvel
