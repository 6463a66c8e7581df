#pragma once

#include "app/core/services/service_registration.h"

namespace quorvel {

// The rows of the registration list that stores and module sources fill:
// the program starter, the HTTP client, the module manager (which follows the
// settings from its start and stops every module at the end), and the small
// source services other areas take, and what the data-sources page changes of a
// module: its removal, its keys and its routes.
std::map<int, AreaRegistration> sourceServiceRows();

// The market tables the settings store hands the chosen main languages; made
// once, it also gives the listing locales to the records' listing keys.
MarketLanguageTarget *sourceMarketTables();

// Both of the above, into the start-up's seeds.
void addSourceSeeds(ServiceSeeds &seeds);

} // namespace quorvel
