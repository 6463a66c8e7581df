/*
 * Checks how a catalog entry gets its name, id and set of stores, how settings are searched by
 * repository number, and how a formula file becomes a Formula. The naming and formula checks are
 * tables in which each row runs as a test of its own, with a text that names the row when it
 * fails. Small helpers build the repositories and manifests and fill just the fields a row needs.
 * Each test builds its own entry or settings, so their order does not matter.
 */
#include "app/sources/catalog/module_entry.h"

#include "app/sources/modules/module_manifest.h"
#include "tests/support/qstring_printer.h"

#include <gtest/gtest.h>

namespace quorvel {

namespace {

CatalogRepo repoNamed(const QString &fullName, const QString &name)
{
    CatalogRepo repo;
    // The number is the same in each row, so no naming result can differ because of it.
    repo.id = 7;
    repo.fullName = fullName;
    repo.name = name;
    return repo;
}

ModuleManifest manifestOf(const QString &id, const QString &name)
{
    ModuleManifest manifest;
    manifest.id = id;
    manifest.name = name;
    return manifest;
}

// One row: the sources an entry may have, then the name and id expected from them. A source that
// is nullopt is absent, which is not the same as one present with an empty text.
struct NameCase
{
    const char *what;
    std::optional<ModuleManifest> manifest;
    std::optional<CatalogSecondRecord> second;
    QString fullName;
    QString repoName;
    QString name;
    QString id;
};

// GoogleTest finds this through the namespace of NameCase, so the two must stay together;
// otherwise a failure would print the raw bytes of the row.
void PrintTo(const NameCase &c, std::ostream *out)
{
    *out << c.what;
}

class EntryNaming : public testing::TestWithParam<NameCase>
{};

// Name and id are settled separately. A manifest with the id "m-id" and a name of three spaces
// gives the id "m-id" but the name "repo x", even though a record with a usable name is there.
TEST_P(EntryNaming, NameAndIdComeFromTheFirstSourceThatHasThem)
{
    const NameCase &c = GetParam();
    ModuleEntry entry;
    entry.repo = repoNamed(c.fullName, c.repoName);
    entry.manifest = c.manifest;
    entry.second = c.second;
    EXPECT_EQ(moduleEntryName(entry), c.name);
    EXPECT_EQ(moduleEntryId(entry), c.id);
}

// A blank name falls back to the repository's, but an empty manifest id stays empty and does not
// become "r". With neither source the id is what follows the last slash: "a/b/c" gives "c", and
// "loner" stays whole. The row's index is the test name because GoogleTest allows no spaces there,
// so a row put in the middle renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryNaming,
    testing::Values(
        NameCase{"neither manifest nor record", std::nullopt, std::nullopt, "octo/dava-store", "Dava Store Repo",
                 "Dava Store Repo", "dava-store"},
        NameCase{"manifest wins over record", manifestOf("m-id", "Manifest name"),
                 CatalogSecondRecord{"r-id", "Record name"}, "octo/x", "x", "Manifest name", "m-id"},
        NameCase{"record without manifest", std::nullopt, CatalogSecondRecord{"r-id", "Record name"}, "octo/x", "x",
                 "Record name", "r-id"},
        NameCase{"manifest name of spaces gives the repository's, not the record's", manifestOf("m-id", "   "),
                 CatalogSecondRecord{"r-id", "Record name"}, "octo/x", "repo x", "repo x", "m-id"},
        NameCase{"record name blank", std::nullopt, CatalogSecondRecord{"r-id", "\t"}, "octo/x", "repo x", "repo x",
                 "r-id"},
        NameCase{"name kept untrimmed", manifestOf("m", "  Padded  "), std::nullopt, "o/n", "n", "  Padded  ", "m"},
        NameCase{"full name without a slash", std::nullopt, std::nullopt, "loner", "loner", "loner", "loner"},
        NameCase{"id after the last slash", std::nullopt, std::nullopt, "a/b/c", "c", "c", "c"},
        NameCase{"empty manifest id is still the manifest's", manifestOf("", "N"), CatalogSecondRecord{"r", "R"}, "o/n",
                 "n", "N", ""}),
    [](const testing::TestParamInfo<NameCase> &info) { return std::to_string(info.index); });

TEST(EntryStores, JoinTheReadStoresWithTheNumbersIdeasAndFormulaSections)
{
    ModuleEntry entry;
    EXPECT_TRUE(storesOfModule(entry).empty()) << "no manifest, no stores";

    ModuleManifest manifest = manifestOf("m", "M");
    manifest.readsStores = {EStore::appStore};
    entry.manifest = manifest;
    EXPECT_EQ(storesOfModule(entry), (std::set<EStore>{EStore::appStore}));

    manifest.numbers = NumbersSection{};
    manifest.numbers->scope.stores = {EStore::ruStore};
    // The entry holds a copy, so a change to the manifest is seen only once it is assigned again.
    entry.manifest = manifest;
    EXPECT_EQ(storesOfModule(entry), (std::set<EStore>{EStore::appStore, EStore::ruStore}));

    // With the first two sources emptied, appStore can come only from the formula section. Both
    // sections name googlePlay, and the set holds it once.
    manifest.readsStores.clear();
    manifest.numbers.reset();
    manifest.ideas = StoreScope{{EStore::googlePlay}, std::nullopt};
    manifest.formula = StoreScope{{EStore::appStore, EStore::googlePlay}, std::nullopt};
    entry.manifest = manifest;
    EXPECT_EQ(storesOfModule(entry), (std::set<EStore>{EStore::appStore, EStore::googlePlay}));
}

TEST(EntryRecords, InstalledRecordAndTrustAreMatchedByRepositoryNumber)
{
    AppSettings settings;
    InstalledModule fromGithub;
    fromGithub.id = "dava-store";
    GithubModuleSource origin;
    origin.repoId = 101;
    origin.repo = "octo/dava-store";
    fromGithub.origin = origin;
    InstalledModule fromFolder;
    fromFolder.id = "local";
    // The folder module has no origin and stands first, so the search has to pass over a record
    // without a repository number to reach 101.
    settings.modules = {fromFolder, fromGithub};
    settings.trustedRepos = {{106, "trusted/hidden-dava"}};

    EXPECT_EQ(installedRecordOf(settings, 101), (CatalogSecondRecord{"dava-store", ""}));
    EXPECT_EQ(installedRecordOf(settings, 999), std::nullopt);
    EXPECT_TRUE(isTrustedRepo(settings, 106));
    // A repository made again under the trusted name has another number.
    EXPECT_FALSE(isTrustedRepo(settings, 107));
    CatalogRepo repo;
    repo.id = 101;
    EXPECT_EQ(catalogEntryKey(repo), catalogEntryKey(101));
    EXPECT_NE(catalogEntryKey(101), catalogEntryKey(102));
}

// When reads is false the file must be refused, and the two number flags are not looked at.
struct FormulaCase
{
    const char *what;
    const char *file;
    bool reads;
    bool volume;
    bool difficulty;
};

void PrintTo(const FormulaCase &c, std::ostream *out)
{
    *out << c.what;
}

class FormulaFile : public testing::TestWithParam<FormulaCase>
{};

TEST_P(FormulaFile, ReadsTheFormulaObjectAndSaysWhichNumbersItGives)
{
    const FormulaCase &c = GetParam();
    const auto json = nlohmann::ordered_json::parse(c.file);
    if (!c.reads) {
        EXPECT_THROW(newFormulaFromFile(json, "f1"), ManifestError);
        return;
    }
    const Formula formula = newFormulaFromFile(json, "f1");
    EXPECT_EQ(formula.id, "f1");
    EXPECT_EQ(providesNumber(formula, NumberKind::volume), c.volume);
    EXPECT_EQ(providesNumber(formula, NumberKind::difficulty), c.difficulty);
}

// A script formula counts as giving both numbers even without expressions, while an expression
// formula gives those whose text is not blank. Volume "  " with difficulty "2" gives difficulty
// alone; volume " " with no difficulty gives nothing, so the file is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormulaFile,
    testing::Values(
        FormulaCase{"expressions", R"({"formula": {"name": "F", "volume": "results/10", "difficulty": "1"}})", true,
                    true, true},
        FormulaCase{"script with empty expressions gives both",
                    R"({"formula": {"name": "F", "script": true, "code": "x"}})", true, true, true},
        FormulaCase{"volume of spaces is no volume", R"({"formula": {"name": "F", "volume": "  ", "difficulty": "2"}})",
                    true, false, true},
        FormulaCase{"expression formula with neither", R"({"formula": {"name": "F", "volume": " "}})", false, false,
                    false},
        FormulaCase{"no formula object", R"({"name": "F"})", false, false, false},
        FormulaCase{"name of another type", R"({"formula": {"name": 3, "volume": "1"}})", false, false, false},
        FormulaCase{"not an object", R"([1, 2])", false, false, false}),
    [](const testing::TestParamInfo<FormulaCase> &info) { return std::to_string(info.index); });

TEST(FormulaFile, KeepsTheFieldsAndDropsTheDescription)
{
    const auto json = nlohmann::ordered_json::parse(
        R"({"description": "d", "formula": {"name": "Rank", "script": false, "volume": "a", "difficulty": "b", "code": ""}})");
    // The id is the second argument and not part of the file, so an empty one is kept as passed.
    EXPECT_EQ(newFormulaFromFile(json, ""), (Formula{"", "Rank", false, "a", "b", ""}));
}

} // namespace
} // namespace quorvel
