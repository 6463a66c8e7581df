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

// The sections' groups built once, with the texts the search compares folded already, so
// that each search text reads them without building the groups again.
struct SettingsSearchIndex
{
    struct Group
    {
        SettingsGroup group;
        QString heading; // folded
        std::vector<std::pair<QString, QString>> entries; // folded title and description
    };
    struct Section
    {
        ESettingsSection id = ESettingsSection::general;
        QString title;
        QString foldedTitle;
        QString icon;
        std::vector<Group> groups;
    };
    std::vector<Section> sections;
};

SettingsSearchIndex settingsSearchIndex(const std::vector<SettingsSection> &sections);

// The hits in page order: sections, then their groups; a group without a matching row
// gives none.
std::vector<SettingsSearchHit> searchSettings(const SettingsSearchIndex &index, const QString &text);
std::vector<SettingsSearchHit> searchSettings(const std::vector<SettingsSection> &sections, const QString &text);

} // namespace quorvel
