#pragma once

#include "app/core/services/service_registration.h"

namespace quorvel {

// Registers the keyword finder and the bring job that the keywords side queues, once
// every row is in: both are made at their first use, over the services they live in.
void addKeywordFinderRows(ServiceSeeds &seeds);

} // namespace quorvel
