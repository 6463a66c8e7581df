#pragma once

#include "app/core/services/service_registration.h"

namespace quorvel {

// Fills the row of `KeywordsAndScanRequester`, made as each caller asks over the
// services' scan engine and `KeywordFinder` (making it before the finder is registered
// fails with the container's "no service" error).
void addScanRequestRows(ServiceSeeds &seeds);

} // namespace quorvel
