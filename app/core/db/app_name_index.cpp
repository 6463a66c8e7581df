/*
 * Keeps lower-case app names beside the names they were made from, so a call with the same names
 * in the same order skips the lowering.
 */
#include "app/core/db/app_name_index.h"

namespace quorvel {

bool AppNameIndex::holds(const std::vector<TrackedApp> &apps) const
{
    if (!m_valid || apps.size() != m_names.size())
        return false;
    // Compared by position: "Maps, Notes" does not match "Notes, Maps", since the lowered names
    // are used by index.
    for (std::size_t i = 0; i < apps.size(); ++i)
        if (apps[i].name != m_names[i])
            return false;
    return true;
}

const std::vector<QString> &AppNameIndex::loweredNames(const std::vector<TrackedApp> &apps) const
{
    if (holds(apps))
        return m_lowered;
    m_names.clear();
    m_lowered.clear();
    m_names.reserve(apps.size());
    m_lowered.reserve(apps.size());
    for (const TrackedApp &app : apps) {
        m_names.push_back(app.name);
        m_lowered.push_back(app.name.toLower());
    }
    m_valid = true;
    // A reference to the member: a later call with other names overwrites it.
    return m_lowered;
}

void AppNameIndex::invalidate() const
{
    m_valid = false;
}

} // namespace quorvel
