#pragma once

// The general section: the look of the app (theme, style, language) and, where the system
// shows notifications, which ones a scan sends.

#include "app/ui/settings_page/settings_section_registry.h"

namespace quorvel {

SettingsSection generalSection(const SettingsPageContext &context);

// The language box's text: the stored code's name, "As the system" for none or a code the
// app has no texts of.
QString uiLanguageShown(const texts::Translations &texts, const std::optional<QString> &language);

} // namespace quorvel
