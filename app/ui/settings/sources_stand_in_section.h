#pragma once

// The data sources section until its own screens come: the section's intro, a note that
// says what is still to come, and "Add a module from a folder…", which works already.

#include "app/ui/settings_page/settings_section_registry.h"

namespace quorvel {

SettingsSection sourcesStandInSection(const SettingsPageContext &context);

} // namespace quorvel
