/*
 * Answers layout and search questions about the settings records and wraps the store's save as a
 * function. The search returns pointers into the groups it was given, so those must stay alive and
 * unchanged while the result is used.
 */
#include "app/ai/settings/settings_records.h"

#include "app/core/settings/settings_store.h"

namespace quorvel {

bool drawsHeadingRow(const SettingsGroup &group)
{
    return !group.heading.isEmpty() || static_cast<bool>(group.trailing);
}

std::optional<int> dividerInset(const SettingsGroup &group, std::size_t index)
{
    // Adding to the index, rather than subtracting from the size, keeps an empty group from
    // wrapping around. Of three entries, only 0 and 1 can have a divider.
    if (index + 1 >= group.entries.size() || group.entries[index].noDivider)
        return std::nullopt;
    return group.entries[index].iconDivider ? 62 : 18;
}

std::vector<const SettingsEntry *> searchSettingsEntries(const std::vector<SettingsGroup> &groups, const QString &text)
{
    std::vector<const SettingsEntry *> found;
    const QString query = text.trimmed();
    // Every text contains the empty one, so without this a blank search would list all entries.
    if (query.isEmpty())
        return found;
    for (const SettingsGroup &group : groups)
        for (const SettingsEntry &entry : group.entries)
            if (entry.title.contains(query, Qt::CaseInsensitive) ||
                entry.description.contains(query, Qt::CaseInsensitive))
                found.push_back(&entry);
    return found;
}

SettingsSaver settingsSaverOf(SettingsStore &store)
{
    return [&store](AppSettings settings) { return store.saveSettings(std::move(settings)); };
}

} // namespace quorvel
