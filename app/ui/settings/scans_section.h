#pragma once

// The scans section: the daily scan and the scan after quitting, the hour a scan day
// begins, how long app cards are kept, the countries of a new app, the card cache, and
// the language of each multi-language market per store.

#include "app/ui/settings_page/settings_section_registry.h"

#include <QDateTime>

namespace quorvel {

SettingsSection scansSection(const SettingsPageContext &context);

// The day-start menu for the day of `now`: first local midnight (-1), then the 24 UTC
// hours, each read as "HH:mm UTC (local HH:mm)".
QList<std::pair<int, QString>> dayStartChoices(const QDateTime &now);

} // namespace quorvel
