// The catalog's list contents: which entries pass the filters of store, kind and
// language, and the marks of each row from the settings.
#include "app/ui/catalog/catalog_rows.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Gives an entry owned by octo with only the repository's facts filled in: no manifest, 4 stars,
// the kind of a module and a commit already read. Each test then changes just the fields its case
// is about. The owner, the stars and the description set here come back in the row texts checked
// at the end of the marks test.
ModuleEntry entryOf(qint64 id, QString name, QString language)
{
    ModuleEntry entry;
    entry.repo.id = id;
    entry.repo.owner = QStringLiteral("octo");
    entry.repo.name = name;
    entry.repo.fullName = QStringLiteral("octo/") + name;
    entry.repo.language = language;
    entry.repo.description = QStringLiteral("repo words");
    entry.repo.stars = 4;
    entry.kind = CatalogEntryKind::module;
    entry.readCommit = QStringLiteral("c0ffee"); // what it is was read at its latest version
    return entry;
}

// Adds a manifest to the plain entry, with the stores given and the two operations that make it
// count as a source of search results. The manifest's name is the repository's name plus "
// module", so a test can tell which of the two a row shows.
ModuleEntry storeModule(qint64 id, QString name, std::set<EStore> stores, QString language = "Python")
{
    ModuleEntry entry = entryOf(id, name, language);
    ModuleManifest manifest;
    manifest.id = name;
    manifest.name = name + " module";
    manifest.readsStores = std::move(stores);
    manifest.operations = {ESourceOperation::findApps, ESourceOperation::results};
    entry.manifest = manifest;
    return entry;
}

// The entry as the search read it: its latest commit, or none yet.
ModuleEntry readAt(ModuleEntry entry, QString commit)
{
    entry.readCommit = std::move(commit);
    return entry;
}

} // namespace

TEST(CatalogRows, TheFiltersKeepTheEntriesOfTheirStoreKindAndLanguage)
{
    // Names its store only in the scope of its numbers section and declares no operations. It must
    // pass the RuStore filter through that section and fail the search results filter.
    ModuleEntry numbers = entryOf(3, "numbers", "JavaScript");
    numbers.manifest = ModuleManifest{};
    numbers.manifest->id = "numbers";
    numbers.manifest->numbers = NumbersSection{.scope = {.stores = {EStore::ruStore}}};
    // The empty language checks that no blank choice gets into the list of languages, while the
    // store sits in the ideas scope alone.
    ModuleEntry ideas = entryOf(4, "ideas", "");
    ideas.manifest = ModuleManifest{};
    ideas.manifest->ideas = StoreScope{.stores = {EStore::appStore}};
    // Written in lower case on purpose: the language filter must still match it, and the list of
    // languages must not show it beside "Python".
    ModuleEntry formula = entryOf(5, "formula", "python");
    formula.kind = CatalogEntryKind::formula;
    ModuleEntry plain = entryOf(6, "notes", "Python");
    plain.kind = CatalogEntryKind::notModule;
    // Known only from the search: its manifest did not read (yet).
    ModuleEntry unread = entryOf(7, "unread", "Go");
    // The same kind as the notes entry, yet the cleared commit makes the difference. The notes
    // were read and drop out under a store or kind filter, while this one stays because nothing is
    // known against it. Its language comes from the repository, so the language filter still
    // applies to it.
    unread.kind = CatalogEntryKind::notModule;
    unread.readCommit.clear();
    // The order matters: the names kept are compared as a list, so each case expects them in the
    // order given here.
    const std::vector<ModuleEntry> entries{storeModule(1, "apple", {EStore::appStore}),
                                           storeModule(2, "both", {EStore::appStore, EStore::googlePlay}, "Go"),
                                           numbers,
                                           ideas,
                                           formula,
                                           plain,
                                           unread};
    // A filter left out of a case is unset and lets everything through; those set must all hold.
    // For "all three", App Store keeps apple, both, ideas and unread, search results then drops
    // ideas, and Go drops apple, which leaves both and unread.
    const struct
    {
        const char *name;
        CatalogFilters filters;
        QStringList kept;
    } cases[] = {
        {"none", {}, {"apple", "both", "numbers", "ideas", "formula", "notes", "unread"}},
        {"App Store", {.store = EStore::appStore}, {"apple", "both", "ideas", "unread"}},
        {"Google Play", {.store = EStore::googlePlay}, {"both", "unread"}},
        {"RuStore, through the numbers", {.store = EStore::ruStore}, {"numbers", "unread"}},
        {"search results", {.kind = CatalogKindFilter::results}, {"apple", "both", "unread"}},
        {"numbers", {.kind = CatalogKindFilter::numbers}, {"numbers", "unread"}},
        {"formula", {.kind = CatalogKindFilter::formula}, {"formula", "unread"}},
        {"ideas", {.kind = CatalogKindFilter::ideas}, {"ideas", "unread"}},
        {"language without regard to case", {.language = "PYTHON"}, {"apple", "formula", "notes"}},
        {"all three",
         {.store = EStore::appStore, .kind = CatalogKindFilter::results, .language = "Go"},
         {"both", "unread"}},
        {"nothing read fits", {.store = EStore::googlePlay, .kind = CatalogKindFilter::numbers}, {"unread"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList kept;
        for (const ModuleEntry &entry : entries)
            if (entryPasses(entry, c.filters))
                kept.append(entry.repo.name);
        EXPECT_EQ(kept, c.kept);
    }
    // Seven entries give three languages: sorted, without the empty one, Go once although two
    // entries have it, and "python" and "Python" as one.
    EXPECT_EQ(languagesOf(entries), (QStringList{"Go", "JavaScript", "Python"}));
}

TEST(CatalogRows, TheMarksComeFromTheTrustAndTheInstalledCopyByRepositoryNumber)
{
    AppSettings settings;
    // The second trust bears the name octo/both under number 77, while the entry of that name has
    // number 2. A match by name would mark it as trusted, so this pair proves that the number
    // decides.
    settings.trustedRepos = {TrustedRepo{.id = 1, .name = "octo/apple"}, TrustedRepo{.id = 77, .name = "octo/both"}};
    InstalledModule installed;
    installed.id = "both";
    installed.path = "/m/both";
    installed.origin = GithubModuleSource{.repoId = 2, .repo = "octo/both", .commit = "aaa"};
    // A copy without an origin. Its id equals the apple repository's name, but nothing ties it to
    // repository 1, so that row must not count as installed.
    InstalledModule byHand;
    byHand.id = "apple";
    byHand.path = "/own/apple";
    settings.modules = {installed, byHand};
    // The map holds the latest commit by repository number, as known from a card. An empty text in
    // it means not known and gives no update mark.
    const struct
    {
        const char *name;
        ModuleEntry entry;
        std::map<qint64, QString> latest;
        bool trusted, installed, update;
    } cases[] = {
        {"trusted by number", readAt(storeModule(1, "apple", {EStore::appStore}), ""), {}, true, false, false},
        {"a name trusted under another number", readAt(storeModule(2, "both", {}), ""), {}, false, true, false},
        {"installed, latest unknown", readAt(storeModule(2, "both", {}), ""), {{2, ""}}, false, true, false},
        {"installed, the same commit", readAt(storeModule(2, "both", {}), ""), {{2, "aaa"}}, false, true, false},
        {"installed, a newer commit", readAt(storeModule(2, "both", {}), ""), {{2, "bbb"}}, false, true, true},
        {"a newer commit of another repository",
         readAt(storeModule(3, "other", {}), ""),
         {{3, "bbb"}},
         false,
         false,
         false},
        // Before any card: the commit the search read.
        {"the search read a newer commit", readAt(storeModule(2, "both", {}), "bbb"), {}, false, true, true},
        {"the search read the installed commit", readAt(storeModule(2, "both", {}), "aaa"), {}, false, true, false},
        {"a card read since wins", readAt(storeModule(2, "both", {}), "bbb"), {{2, "aaa"}}, false, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The update mark needs an installed copy and a known commit that differs from the
        // installed "aaa". The map goes before the commit the search read: with "bbb" from the
        // search and "aaa" in the map, no update is marked.
        const CatalogListRow row = catalogRowOf(c.entry, settings, c.latest);
        EXPECT_EQ(row.trusted, c.trusted);
        EXPECT_EQ(row.installed, c.installed);
        EXPECT_EQ(row.update, c.update);
        EXPECT_EQ(row.key, c.entry.repo.fullName);
    }
    // The name comes from the manifest, the detail line from the repository's owner, language and
    // stars.
    const CatalogListRow row = catalogRowOf(storeModule(1, "apple", {}), settings, {});
    EXPECT_EQ(row.name, "apple module");
    EXPECT_EQ(row.detail, "octo \u00b7 Python \u00b7 \u2605 4");
    EXPECT_EQ(row.description, "repo words");
}
