// A new version of a module installed from GitHub: what it changes, a version with the
// same files keeping the check of the installed one, another module id refused.
#include "install_fixture.h"

#include "app/core/settings/settings_store.h"
#include "app/sources/calls/module_texts.h"
#include "app/sources/catalog/install/module_install_rows.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Each test starts with version v1 already installed through the real installer, so one AI request
// has been made and one folder and one settings record exist. The tests then run a second
// installer over that state.
class ModuleUpdateTest : public InstallFixture
{
protected:
    void SetUp() override
    {
        InstallFixture::SetUp();
        useAi(ReviewAnswer::normal);
        ModuleInstaller first(services());
        prepare(first, entry, versionOf("v1", "c1"), moduleZip(fixture));
        awaitTask(first.confirm());
        // A fatal failure in SetUp keeps the test body from running. It also guards the next line,
        // which takes the first module and its origin without looking.
        ASSERT_EQ(first.phase(), InstallPhase::done) << first.state().error.toStdString();
        // A copy taken before the update, to compare the old check and the old record with
        // afterwards.
        firstOrigin = *settings.current().modules.front().origin;
        // Moves the clock on, so a time written by the update can be told from one kept from the
        // first install.
        now = now.addDays(3);
    }

    const QString fixture = fixturePath(QStringLiteral("sources/modules/dava-store"));
    // Worked out while the fixture is constructed, which is before SetUp runs.
    const QString installed = QDir(installedModulesFolder()).filePath(QStringLiteral("dava-store"));
    ModuleEntry entry = entryOf(QStringLiteral("dava-store"));
    GithubModuleSource firstOrigin;
};

} // namespace

TEST_F(ModuleUpdateTest, AddedChangedAndRemovedFilesAreReadAgainAndSwappedIn)
{
    // The added file is given with its top folder, the changed and removed ones by their path
    // inside the module. The expected changes name all of them without the top folder.
    const QByteArray zip =
        moduleZip(fixture, "owner-dava-store-v2", {{"owner-dava-store-v2/lib/extra.ht", "// more\n", {}}},
                  {{"main.ht", "// the second version\n"}}, {"lib/store.ht"});
    const ModuleFileChanges expected{{"lib/extra.ht"}, {"main.ht"}, {"lib/store.ht"}};
    EXPECT_EQ(awaitTask(ModuleUpdateUseCase(settings)(entry.repo.id, zip)), expected);
    // No module comes from the next number, so there is nothing to compare with and the result is
    // empty, which is not the same as no changes.
    EXPECT_EQ(awaitTask(ModuleUpdateUseCase(settings)(entry.repo.id + 1, zip)), std::nullopt);

    ModuleInstaller update(services());
    prepare(update, entry, versionOf("v2", "c2"), zip);
    ASSERT_EQ(update.phase(), InstallPhase::confirm) << update.state().error.toStdString();
    EXPECT_TRUE(update.state().isUpdate());
    EXPECT_EQ(update.state().changes, expected);
    EXPECT_EQ(moduleChangesText(*update.state().changes, "1.0"),
              moduleText("catalog.changes", {{"version", "1.0"}, {"added", 1}, {"changed", 1}, {"removed", 1}}));
    // One request from SetUp and one for this version: changed files lose the earlier check.
    EXPECT_EQ(aiRequests(), 2u) << "the changed version is read again";
    EXPECT_EQ(update.state().review.outcome, ModuleReviewOutcome::checked);

    awaitTask(update.confirm());
    ASSERT_EQ(update.phase(), InstallPhase::done) << update.state().error.toStdString();
    // One file came and one went, so the count stays at three. The removed file must really be
    // gone, which shows that the new files replace the old folder instead of being copied over it.
    const auto tree = folderTree(installed);
    EXPECT_EQ(tree.size(), 3u);
    EXPECT_EQ(tree.at("main.ht"), QByteArray("// the second version\n"));
    EXPECT_EQ(tree.at("lib/extra.ht"), QByteArray("// more\n"));
    EXPECT_FALSE(tree.contains("lib/store.ht"));
    // Read back from disk, so the test sees what was saved and not just what is in memory.
    const AppSettings saved = settingsOnDisk();
    ASSERT_EQ(saved.modules.size(), 1u);
    EXPECT_EQ(saved.modules.front().origin->commit, QStringLiteral("c2"));
    EXPECT_EQ(saved.modules.front().origin->checkedAt, now);
    // No second folder is left beside the module once the swap is done.
    EXPECT_EQ(moduleFolders(), QStringList{"dava-store"});
}

TEST_F(ModuleUpdateTest, AVersionWithTheSameFilesKeepsTheCheckOfTheInstalledOne)
{
    ModuleInstaller update(services());
    // The commit, the tag and the archive's top folder are new but the files are not, and only the
    // files count for the comparison.
    prepare(update, entry, versionOf("v1.0.1", "c3"), moduleZip(fixture, "owner-dava-store-c3"));
    ASSERT_EQ(update.phase(), InstallPhase::confirm) << update.state().error.toStdString();
    // Still the one request of SetUp.
    EXPECT_EQ(aiRequests(), 1u) << "nothing new to read";
    EXPECT_EQ(update.state().review.outcome, ModuleReviewOutcome::sameFiles);
    EXPECT_EQ(update.state().verdictText, moduleText("catalog.sameFiles"));
    EXPECT_TRUE(update.state().changes->isEmpty());
    awaitTask(update.confirm());
    ASSERT_EQ(update.phase(), InstallPhase::done);
    // The record is a mix: the commit and the install time are those of the new version, while the
    // risk and the check time stay those of the first install, since nothing was checked anew.
    const GithubModuleSource origin = *settingsOnDisk().modules.front().origin;
    EXPECT_EQ(origin.commit, QStringLiteral("c3"));
    EXPECT_EQ(origin.installedAt, now);
    EXPECT_EQ(origin.risk, firstOrigin.risk);
    EXPECT_EQ(origin.checkedAt, firstOrigin.checkedAt);
    EXPECT_EQ(folderTree(installed), folderTree(fixture));
}

TEST_F(ModuleUpdateTest, AVersionWithAnotherModuleIdIsRefused)
{
    // The real manifest is edited as text, so the id is the one thing that differs.
    QByteArray manifest = folderTree(fixture).at("quorvel-module.json");
    manifest.replace("\"id\": \"dava-store\"", "\"id\": \"dava-renamed\"");
    // Stops if the replacement found nothing; the archive would then equal the installed version
    // and test another path.
    ASSERT_TRUE(manifest.contains("dava-renamed"));
    ModuleInstaller update(services());
    prepare(update, entry, versionOf("v3", "c4"), moduleZip(fixture, "top", {}, {{"quorvel-module.json", manifest}}));
    EXPECT_EQ(update.phase(), InstallPhase::refused);
    EXPECT_EQ(update.state().verdictText,
              moduleText("catalog.otherId", {{"newId", "dava-renamed"}, {"oldId", "dava-store"}}));
    // The refusal comes before the review, so no question is spent on it, and the checks below
    // find the folder and the record untouched.
    EXPECT_EQ(aiRequests(), 1u);
    EXPECT_EQ(folderTree(installed), folderTree(fixture));
    EXPECT_EQ(settingsOnDisk().modules.front().origin, firstOrigin);
    EXPECT_EQ(moduleFolders(), QStringList{"dava-store"});
}
