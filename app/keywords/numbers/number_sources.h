#pragma once

#include "app/core/settings/app_settings.h"
#include "app/keywords/numbers/keyword_row.h"
#include "app/sources/runtime/module_manager.h"

#include <memory>
#include <vector>

namespace quorvel {

// The manifests of the loaded modules that give numbers or work out a formula,
// in the manager's order.
std::vector<std::shared_ptr<const ModuleManifest>> numberModules(const ModuleManager &modules);
// Those modules as number sources, then the imported number files of the settings.
std::vector<NumberSource> numberSourceList(const ModuleManager &modules, const AppSettings &settings);

} // namespace quorvel
