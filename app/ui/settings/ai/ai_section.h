#pragma once

// The settings page's section "ai": the switch between working by hand and with AI,
// the roles with their editors, the connections with theirs, and the tile that adds one.

#include "app/ui/settings_page/settings_section_registry.h"

namespace quorvel {

SettingsSection aiSettingsSection(const SettingsPageContext &context);

} // namespace quorvel
