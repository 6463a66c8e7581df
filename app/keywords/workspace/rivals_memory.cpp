/*
 * Keeps one list of rivals per app id: remembering an app again replaces its list and moves it to
 * the front, while recalling leaves the order alone.
 */
#include "app/keywords/workspace/rivals_memory.h"

#include <algorithm>

namespace quorvel {

void RivalsMemory::remember(const QString &appId, std::vector<DBRivalItem> rivals)
{
    std::erase_if(m_entries, [&](const auto &entry) { return entry.first == appId; });
    m_entries.emplace_front(appId, std::move(rivals));
    // The oldest entry sits at the back, so a sixth app pushes it out.
    while (m_entries.size() > kept)
        m_entries.pop_back();
}

std::optional<std::vector<DBRivalItem>> RivalsMemory::recall(const QString &appId) const
{
    const auto found =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const auto &entry) { return entry.first == appId; });
    if (found == m_entries.end())
        return std::nullopt;
    return found->second;
}

} // namespace quorvel
