#pragma once

// The development section, offered in developer builds: the test database beside the
// main one ("Fill" and "Clear" while it is in use) and "Show again" of the first run.

#include "app/ui/settings_page/settings_section_registry.h"

namespace quorvel {

SettingsSection developmentSection(const SettingsPageContext &context);

} // namespace quorvel
