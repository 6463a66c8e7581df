#pragma once

// The "Data sources" section: which module serves each store and data kind, the reminder
// of stores nothing reads, the settings modules share, every module with its state, and
// the trusted repositories. Built anew from the settings and the modules at each build.

#include "app/sources/settings/shared_module_settings.h"
#include "app/ui/settings_page/settings_section_registry.h"

namespace quorvel {

SettingsSection buildSourcesSection(const SettingsPageContext &context);

// Whether a loaded module reads a store, or else the routes name a source for one.
bool hasSources(const SourceRouteTable &routes, const std::vector<ModuleSetupView> &setups);

// The set-up of every installed module the manager knows, in the settings' order.
std::vector<ModuleSetupView> moduleSetupViews(ServiceContainer &services, const AppSettings &settings);

} // namespace quorvel
