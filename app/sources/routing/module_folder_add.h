#pragma once

#include "app/core/settings/settings_store.h"
#include "app/sources/modules/module_manifest.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace quorvel {

// Adds the module lying in a folder of the user's choice: its manifest is
// read and checked, a module whose id is added already is refused, and the
// settings get the module and the routes no module served yet, from today.
// A folder that does not load or a taken id throws ModuleLoadError with the
// text to show; the settings are then unchanged.
QCoro::Task<std::shared_ptr<const ModuleManifest>> addModuleFromFolder(SettingsStore &settings, QString folder);

} // namespace quorvel
