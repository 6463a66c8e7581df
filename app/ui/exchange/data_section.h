#pragma once
// The settings' "Data" section: a backup of everything into one file, and the restore of
// one, which builds the app's services anew over the restored data.
#include "app/ui/settings_page/settings_section_registry.h"

namespace quorvel {

SettingsSection dataSettingsSection(const SettingsPageContext &context);

} // namespace quorvel
