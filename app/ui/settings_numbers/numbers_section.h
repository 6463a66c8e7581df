#pragma once

// The "Numbers" section: per store the main volume and difficulty, every source of
// numbers with what it holds and whether it gets a column of its own, and the formulas.

#include "app/ui/settings_page/settings_section_registry.h"

namespace quorvel {

SettingsSection buildNumbersSection(const SettingsPageContext &context);

} // namespace quorvel
