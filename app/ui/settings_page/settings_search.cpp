#include "app/ui/settings_page/settings_search.h"

namespace quorvel {

std::vector<SettingsSearchHit> searchSettings(const std::vector<SettingsSection> &sections, const QString &text)
{
    const QString query = text.toLower();
    const auto holds = [&query](const QString &where) { return where.toLower().contains(query); };
    std::vector<SettingsSearchHit> hits;
    for (const SettingsSection &section : sections) {
        if (!section.groups)
            continue;
        for (const SettingsGroup &group : section.groups()) {
            SettingsSearchHit hit{section.id, section.title, section.icon, group.heading, {}};
            for (const SettingsEntry &entry : group.entries) {
                if (entry.title.isEmpty())
                    continue;
                if (holds(entry.title) || holds(entry.description) || holds(group.heading) || holds(section.title))
                    hit.rows.push_back(entry);
            }
            if (!hit.rows.empty())
                hits.push_back(std::move(hit));
        }
    }
    return hits;
}

} // namespace quorvel
