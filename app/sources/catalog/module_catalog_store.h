#pragma once

#include "app/sources/catalog/catalog_types.h"
#include "app/sources/catalog/module_catalog.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace quorvel {

// What the app knows of a module installed from GitHub, read at most once a run:
// its repository now, the latest version's text, or why it could not be read.
struct ModuleGithubState
{
    std::optional<CatalogRepo> repo;
    QString latestVersion; // the release's tag, or the short commit of the branch head
    std::optional<CatalogVersion> version;
    QString error; // empty when the read went through
    bool operator==(const ModuleGithubState &) const = default;
};

// The catalog's entries of this run, by key (catalogEntryKey), in the order they
// were first put; the GitHub states of the installed modules, by module id; and
// the client that reads them. Changes are signalled; after dispose() the store
// signals nothing more and keeps nothing.
class ModuleCatalogStore : public QObject
{
    Q_OBJECT
public:
    explicit ModuleCatalogStore(ModuleCatalog &client, QObject *parent = nullptr);

    ModuleCatalog &client() { return *m_client; }

    std::optional<ModuleEntry> entry(const QString &key) const;
    // Every entry in the order of first putting.
    std::vector<ModuleEntry> entries() const;
    // Adds or replaces the entry under its key; signals when it changed.
    void putEntry(const ModuleEntry &entry);
    void putEntries(const std::vector<ModuleEntry> &entries);
    void removeEntry(const QString &key);

    const std::map<QString, ModuleGithubState> &githubStates() const { return m_githubStates; }
    std::optional<ModuleGithubState> githubState(const QString &moduleId) const;
    void putGithubState(const QString &moduleId, const ModuleGithubState &state);
    // Marks a module as being read (or read): it is read once.
    bool claimGithubRead(const QString &moduleId);
    // Forgets a module's state, so that the next read asks GitHub again (after an update).
    void forgetGithubState(const QString &moduleId);

    bool isDisposed() const { return m_disposed; }
    void dispose();

Q_SIGNALS:
    // The entry under the key was added, replaced or removed.
    void entriesChanged(const QString &key);
    void githubStatesChanged(const QString &moduleId);

private:
    QPointer<ModuleCatalog> m_client;
    std::vector<QString> m_order;
    std::map<QString, ModuleEntry> m_entries;
    std::map<QString, ModuleGithubState> m_githubStates;
    std::set<QString> m_claimed;
    bool m_disposed = false;
};

} // namespace quorvel
