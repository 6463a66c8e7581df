#pragma once

// How a section's row stores a change: a copy of the record in force with the change
// made, through the settings store's applySettingsChange (which switches the language
// first and shows a failure as a notice).

#include "app/ui/settings_page/settings_section_registry.h"

namespace quorvel {

using SettingsEdit = std::function<void(AppSettings &settings)>;

// A change action for the rows of a section; it does nothing without services.
std::function<void(SettingsEdit)> settingsChanger(const SettingsPageContext &context);

} // namespace quorvel
