#pragma once

// The settings screens' rows of the services (the file chooser, the page's use cases and
// its controller) and their sections in the page's registry.

#include "app/core/services/service_registration.h"

namespace quorvel {

class SettingsSectionRegistry;

void addSettingsScreenRows(ServiceSeeds &seeds);
// The sections these screens build; the process's registry unless one is given.
void registerSettingsSections(SettingsSectionRegistry &registry);

} // namespace quorvel
