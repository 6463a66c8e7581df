// The catalog's list contents: which entries pass the filters of store, kind and
// language, and the marks of each row from the settings.
#include "app/ui/catalog/catalog_rows.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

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
    return entry;
}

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

} // namespace

TEST(CatalogRows, TheFiltersKeepTheEntriesOfTheirStoreKindAndLanguage)
{
    ModuleEntry numbers = entryOf(3, "numbers", "JavaScript");
    numbers.manifest = ModuleManifest{};
    numbers.manifest->id = "numbers";
    numbers.manifest->numbers = NumbersSection{.scope = {.stores = {EStore::ruStore}}};
    ModuleEntry ideas = entryOf(4, "ideas", "");
    ideas.manifest = ModuleManifest{};
    ideas.manifest->ideas = StoreScope{.stores = {EStore::appStore}};
    ModuleEntry formula = entryOf(5, "formula", "python");
    formula.kind = CatalogEntryKind::formula;
    ModuleEntry plain = entryOf(6, "notes", "Python");
    plain.kind = CatalogEntryKind::notModule;
    const std::vector<ModuleEntry> entries{storeModule(1, "apple", {EStore::appStore}),
                                           storeModule(2, "both", {EStore::appStore, EStore::googlePlay}, "Go"),
                                           numbers,
                                           ideas,
                                           formula,
                                           plain};
    const struct
    {
        const char *name;
        CatalogFilters filters;
        QStringList kept;
    } cases[] = {
        {"none", {}, {"apple", "both", "numbers", "ideas", "formula", "notes"}},
        {"App Store", {.store = EStore::appStore}, {"apple", "both", "ideas"}},
        {"Google Play", {.store = EStore::googlePlay}, {"both"}},
        {"RuStore, through the numbers", {.store = EStore::ruStore}, {"numbers"}},
        {"search results", {.kind = CatalogKindFilter::results}, {"apple", "both"}},
        {"numbers", {.kind = CatalogKindFilter::numbers}, {"numbers"}},
        {"formula", {.kind = CatalogKindFilter::formula}, {"formula"}},
        {"ideas", {.kind = CatalogKindFilter::ideas}, {"ideas"}},
        {"language without regard to case", {.language = "PYTHON"}, {"apple", "formula", "notes"}},
        {"all three", {.store = EStore::appStore, .kind = CatalogKindFilter::results, .language = "Go"}, {"both"}},
        {"nothing fits", {.store = EStore::googlePlay, .kind = CatalogKindFilter::numbers}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList kept;
        for (const ModuleEntry &entry : entries)
            if (entryPasses(entry, c.filters))
                kept.append(entry.repo.name);
        EXPECT_EQ(kept, c.kept);
    }
    EXPECT_EQ(languagesOf(entries), (QStringList{"Go", "JavaScript", "Python"}));
}

TEST(CatalogRows, TheMarksComeFromTheTrustAndTheInstalledCopyByRepositoryNumber)
{
    AppSettings settings;
    settings.trustedRepos = {TrustedRepo{.id = 1, .name = "octo/apple"}, TrustedRepo{.id = 77, .name = "octo/both"}};
    InstalledModule installed;
    installed.id = "both";
    installed.path = "/m/both";
    installed.origin = GithubModuleSource{.repoId = 2, .repo = "octo/both", .commit = "aaa"};
    InstalledModule byHand;
    byHand.id = "apple";
    byHand.path = "/own/apple";
    settings.modules = {installed, byHand};
    const struct
    {
        const char *name;
        ModuleEntry entry;
        std::map<qint64, QString> latest;
        bool trusted, installed, update;
    } cases[] = {
        {"trusted by number", storeModule(1, "apple", {EStore::appStore}), {}, true, false, false},
        {"a name trusted under another number", storeModule(2, "both", {}), {}, false, true, false},
        {"installed, latest unknown", storeModule(2, "both", {}), {{2, ""}}, false, true, false},
        {"installed, the same commit", storeModule(2, "both", {}), {{2, "aaa"}}, false, true, false},
        {"installed, a newer commit", storeModule(2, "both", {}), {{2, "bbb"}}, false, true, true},
        {"a newer commit of another repository", storeModule(3, "other", {}), {{3, "bbb"}}, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CatalogListRow row = catalogRowOf(c.entry, settings, c.latest);
        EXPECT_EQ(row.trusted, c.trusted);
        EXPECT_EQ(row.installed, c.installed);
        EXPECT_EQ(row.update, c.update);
        EXPECT_EQ(row.key, c.entry.repo.fullName);
    }
    const CatalogListRow row = catalogRowOf(storeModule(1, "apple", {}), settings, {});
    EXPECT_EQ(row.name, "apple module");
    EXPECT_EQ(row.detail, "octo \u00b7 Python \u00b7 \u2605 4");
    EXPECT_EQ(row.description, "repo words");
}
