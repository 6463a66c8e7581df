#pragma once

#include "app/core/db/find_app_form.h"
#include "app/core/settings/settings_store.h"
#include "app/sources/runtime/module_manager.h"

namespace quorvel {

// The find-an-app form's services: the link and id readers of the stores, and
// the card and search calls through the sources routed in the settings in force.
StoreSearchServices storeSearchServices(const SettingsStore &settings, const ModuleManager &modules);

} // namespace quorvel
