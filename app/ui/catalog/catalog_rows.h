#pragma once

// What the catalog's list holds: the entries a search found, narrowed by the filters of
// store, kind and language, each as a row with its marks.

#include "app/sources/catalog/catalog_types.h"
#include "app/ui/catalog/catalog_list.h"

#include <map>
#include <optional>

namespace quorvel {

// What a module does, as the kind filter offers it.
enum class CatalogKindFilter { results, numbers, formula, ideas };

struct CatalogFilters
{
    std::optional<EStore> store;
    std::optional<CatalogKindFilter> kind;
    QString language; // the repository's language; empty for any
    bool operator==(const CatalogFilters &) const = default;
};

// The kinds an entry gives: the stores' data, numbers of phrases, a formula, ideas.
std::set<CatalogKindFilter> kindsOfEntry(const ModuleEntry &entry);
bool entryPasses(const ModuleEntry &entry, const CatalogFilters &filters);
// The languages of the entries, each once, sorted without regard to case.
QStringList languagesOf(const std::vector<ModuleEntry> &entries);

// The row of an entry: its name, description, "owner · language · ★ stars", and its
// marks. An installed copy is matched by repository number; the newer version by the
// latest commit known for that number (a card's, else the one the search read),
// differing from the installed one.
CatalogListRow catalogRowOf(const ModuleEntry &entry, const AppSettings &settings,
                            const std::map<qint64, QString> &latestCommits);

} // namespace quorvel
