/*
 * Turns catalog entries into list rows and decides which of them pass the filters. The functions
 * keep no state: the caller passes the settings and the known commits in and calls again when
 * either changes. entryPasses builds on kindsOfEntry, so a new kind has to be added there before
 * it can be filtered by.
 */
#include "app/ui/catalog/catalog_rows.h"

#include "app/sources/catalog/module_entry.h"

#include <algorithm>

namespace quorvel {

namespace {

// Returns a pointer into settings.modules, or null, so it is good only while that vector stays
// unchanged. Modules without an origin are skipped, which lets callers read origin of the result
// without a check.
const InstalledModule *installedFrom(const AppSettings &settings, qint64 repoId)
{
    for (const InstalledModule &module : settings.modules)
        if (module.origin && module.origin->repoId == repoId)
            return &module;
    return nullptr;
}

} // namespace

// A formula repository counts by its entry kind even when it has no manifest. With a manifest the
// set can hold several kinds, for example results and ideas for a module that has both operations
// and ideas.
std::set<CatalogKindFilter> kindsOfEntry(const ModuleEntry &entry)
{
    std::set<CatalogKindFilter> kinds;
    if (entry.kind == CatalogEntryKind::formula)
        kinds.insert(CatalogKindFilter::formula);
    if (!entry.manifest)
        return kinds;
    const ModuleManifest &manifest = *entry.manifest;
    if (!manifest.operations.empty())
        kinds.insert(CatalogKindFilter::results);
    if (manifest.numbers)
        kinds.insert(CatalogKindFilter::numbers);
    if (manifest.formula)
        kinds.insert(CatalogKindFilter::formula);
    if (manifest.ideas)
        kinds.insert(CatalogKindFilter::ideas);
    return kinds;
}

bool entryPasses(const ModuleEntry &entry, const CatalogFilters &filters)
{
    // An entry whose manifest has not been read (its read failed, or is still on its
    // way) is not known to miss the store or the kind: it stays in the list.
    const bool unread = entry.readCommit.isEmpty() && !entry.manifest && !entry.formula;
    if (filters.store && !unread && !storesOfModule(entry).contains(*filters.store))
        return false;
    if (filters.kind && !unread && !kindsOfEntry(entry).contains(*filters.kind))
        return false;
    // Unlike store and kind, the language comes with the repository itself, so unread entries are
    // filtered by it too. A repository without a language fails any language filter.
    if (!filters.language.isEmpty() && entry.repo.language.compare(filters.language, Qt::CaseInsensitive) != 0)
        return false;
    return true;
}

QStringList languagesOf(const std::vector<ModuleEntry> &entries)
{
    QStringList languages;
    for (const ModuleEntry &entry : entries) {
        const QString language = entry.repo.language.trimmed();
        // Of spellings that differ only in case the first one met is kept: "Python" followed by
        // "python" gives one menu line. The comparison in entryPasses ignores case as well, so
        // that line still finds both.
        if (!language.isEmpty() && !languages.contains(language, Qt::CaseInsensitive))
            languages.append(language);
    }
    std::sort(languages.begin(), languages.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return languages;
}

CatalogListRow catalogRowOf(const ModuleEntry &entry, const AppSettings &settings,
                            const std::map<qint64, QString> &latestCommits)
{
    CatalogListRow row;
    row.key = entry.repo.fullName;
    row.name = moduleEntryName(entry);
    row.description =
        entry.manifest && !entry.manifest->description.isEmpty() ? entry.manifest->description : entry.repo.description;
    QStringList detail{entry.repo.owner};
    if (!entry.repo.language.isEmpty())
        detail.append(entry.repo.language);
    detail.append(QStringLiteral("\u2605 ") + QString::number(entry.repo.stars));
    row.detail = detail.join(QStringLiteral(" \u00b7 "));
    // Either source is enough: the entry's own flag or the repository's number in the settings.
    row.trusted = entry.trusted || isTrustedRepo(settings, entry.repo.id);
    const InstalledModule *installed = installedFrom(settings, entry.repo.id);
    row.installed = installed != nullptr;
    if (installed) {
        const auto latest = latestCommits.find(entry.repo.id);
        // A commit in the map wins over the one the search read. If c2 is installed, the map holds
        // c3 and the search read c2, the row is marked for update. With no commit known the mark
        // stays off.
        const QString latestCommit = latest != latestCommits.end() ? latest->second : entry.readCommit;
        row.update = !latestCommit.isEmpty() && latestCommit != installed->origin->commit;
    }
    return row;
}

} // namespace quorvel
