/*
 * Keeps the run's catalog entries and GitHub states in memory and signals real changes. Entries
 * live in a map, with a separate key list for their order, so both must change together. A set of
 * claimed module ids decides who may read a module: a reader claims the id, reads, then puts the
 * state, and forgetting the state frees the id again. After disposal the changing methods do
 * nothing.
 */
#include "app/sources/catalog/module_catalog_store.h"

#include "app/sources/catalog/module_entry.h"

namespace quorvel {

ModuleCatalogStore::ModuleCatalogStore(ModuleCatalog &client, QObject *parent) : QObject(parent), m_client(&client) {}

std::optional<ModuleEntry> ModuleCatalogStore::entry(const QString &key) const
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return std::nullopt;
    return it->second;
}

std::vector<ModuleEntry> ModuleCatalogStore::entries() const
{
    std::vector<ModuleEntry> list;
    list.reserve(m_order.size());
    // Throws std::out_of_range if a listed key has no entry, so no key may stay in the order list
    // once its entry is gone.
    for (const QString &key : m_order)
        list.push_back(m_entries.at(key));
    return list;
}

void ModuleCatalogStore::putEntry(const ModuleEntry &entry)
{
    if (m_disposed)
        return;
    const QString key = catalogEntryKey(entry.repo);
    const auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        m_order.push_back(key);
        m_entries.emplace(key, entry);
    } else if (it->second == entry) {
        // An equal entry emits nothing, so putting the same list twice signals only the first
        // time.
        return;
    } else {
        it->second = entry;
    }
    Q_EMIT entriesChanged(key);
}

void ModuleCatalogStore::putEntries(const std::vector<ModuleEntry> &entries)
{
    for (const ModuleEntry &entry : entries)
        putEntry(entry);
}

void ModuleCatalogStore::removeEntry(const QString &key)
{
    if (m_disposed || m_entries.erase(key) == 0)
        return;
    // A key put again after removal goes to the end, not to its old place.
    std::erase(m_order, key);
    Q_EMIT entriesChanged(key);
}

std::optional<ModuleGithubState> ModuleCatalogStore::githubState(const QString &moduleId) const
{
    const auto it = m_githubStates.find(moduleId);
    if (it == m_githubStates.end())
        return std::nullopt;
    return it->second;
}

void ModuleCatalogStore::putGithubState(const QString &moduleId, const ModuleGithubState &state)
{
    if (m_disposed)
        return;
    // Claims the id even when the state is unchanged or came without a claim, so a later
    // claimGithubRead answers false.
    m_claimed.insert(moduleId);
    const auto it = m_githubStates.find(moduleId);
    if (it != m_githubStates.end() && it->second == state)
        return;
    m_githubStates[moduleId] = state;
    Q_EMIT githubStatesChanged(moduleId);
}

bool ModuleCatalogStore::claimGithubRead(const QString &moduleId)
{
    if (m_disposed)
        return false;
    // True only for the first caller; a second gets false until forgetGithubState drops the id.
    return m_claimed.insert(moduleId).second;
}

void ModuleCatalogStore::forgetGithubState(const QString &moduleId)
{
    if (m_disposed)
        return;
    // The claim goes even when no state was stored; the signal needs a stored state.
    m_claimed.erase(moduleId);
    if (m_githubStates.erase(moduleId) > 0)
        Q_EMIT githubStatesChanged(moduleId);
}

void ModuleCatalogStore::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    // Closing the signals: the listeners go with the store's state.
    disconnect(this, nullptr, nullptr, nullptr);
    m_order.clear();
    m_entries.clear();
    m_githubStates.clear();
    m_claimed.clear();
}

} // namespace quorvel
