/*
 * Turns the sections into an index of lower-case texts and matches search texts against it.
 * settingsSearchIndex() runs each section's group builder once, and searchSettings() walks the
 * result and copies the matching entries into hits. The overload that takes sections builds an
 * index for a single search and drops it, so a caller with many searches should hold its own.
 */
#include "app/ui/settings_page/settings_search.h"

namespace quorvel {

SettingsSearchIndex settingsSearchIndex(const std::vector<SettingsSection> &sections)
{
    SettingsSearchIndex index;
    for (const SettingsSection &section : sections) {
        if (!section.groups)
            continue;
        SettingsSearchIndex::Section kept{section.id, section.title, section.title.toLower(), section.icon, {}};
        for (SettingsGroup &group : section.groups()) {
            SettingsSearchIndex::Group folded{{}, group.heading.toLower(), {}};
            for (const SettingsEntry &entry : group.entries)
                folded.entries.emplace_back(entry.title.toLower(), entry.description.toLower());
            // Moved only after its heading and entries were read; from here on folded.entries[i]
            // is the lower-case text of folded.group.entries[i].
            folded.group = std::move(group);
            kept.groups.push_back(std::move(folded));
        }
        index.sections.push_back(std::move(kept));
    }
    return index;
}

std::vector<SettingsSearchHit> searchSettings(const SettingsSearchIndex &index, const QString &text)
{
    // An empty text is contained in every string, so it finds each row that has a title.
    const QString query = text.toLower();
    std::vector<SettingsSearchHit> hits;
    for (const SettingsSearchIndex::Section &section : index.sections) {
        const bool inSection = section.foldedTitle.contains(query);
        for (const SettingsSearchIndex::Group &group : section.groups) {
            // A match in the section's title takes in the titled rows of all its groups, one in a
            // heading those of that group alone.
            const bool inGroup = inSection || group.heading.contains(query);
            SettingsSearchHit hit{section.id, section.title, section.icon, group.group.heading, {}};
            for (std::size_t i = 0; i < group.entries.size(); ++i) {
                const SettingsEntry &entry = group.group.entries[i];
                if (entry.title.isEmpty())
                    continue;
                const auto &[title, description] = group.entries[i];
                if (inGroup || title.contains(query) || description.contains(query))
                    hit.rows.push_back(entry);
            }
            if (!hit.rows.empty())
                hits.push_back(std::move(hit));
        }
    }
    return hits;
}

std::vector<SettingsSearchHit> searchSettings(const std::vector<SettingsSection> &sections, const QString &text)
{
    return searchSettings(settingsSearchIndex(sections), text);
}

} // namespace quorvel
