#pragma once

// Which settings rows a search text finds: a row with a label, where the text occurs case
// folded in its label or description, or in its group's heading or its section's title.

#include "app/ai/settings/settings_records.h"

namespace quorvel {

// One group that the search found rows of.
struct SettingsSearchHit
{
    ESettingsSection section = ESettingsSection::general;
    QString sectionTitle;
    QString sectionIcon;
    QString groupHeading;
    std::vector<SettingsEntry> rows;
};

// The hits in page order: sections, then their groups; a group without a matching row
// gives none.
std::vector<SettingsSearchHit> searchSettings(const std::vector<SettingsSection> &sections, const QString &text);

} // namespace quorvel
