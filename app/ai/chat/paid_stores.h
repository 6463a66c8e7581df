#pragma once

#include "app/core/settings/app_settings.h"
#include "app/core/util/enums.h"

#include <set>

namespace quorvel {

class ModuleManager;

// The stores in some market of which a store read would ask a module of a paid service:
// what the chat's cards warn of before the user applies an action that asks the sources.
std::set<EStore> paidSourceStoresOf(const ModuleManager &modules, const AppSettings &settings);

} // namespace quorvel
