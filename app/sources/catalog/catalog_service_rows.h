#pragma once

#include "app/core/services/service_registration.h"

namespace quorvel {

// The module catalog's rows of the registration list: its client, store, the
// GitHub states of installed modules, lookup, search, cards, entries and their feed.
void addCatalogRows(ServiceSeeds &seeds);

} // namespace quorvel
