// Installing a catalog module over a real support folder: the version unpacked beside
// the installed one, the stand-in AI's review, the trust rules, and the swap and the
// settings save only on the user's word.
#include "install_fixture.h"

#include "app/sources/calls/module_texts.h"
#include "app/sources/catalog/install/module_folder.h"
#include "app/sources/catalog/install/module_install_trust.h"
#include "app/sources/routing/day_key.h"

#include <QProcess>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// stopReview acts while the preparation runs, the other two after it. Refused cases use confirm
// too, to show that confirming cannot get round a refusal.
enum class UserDoes { confirm, cancel, stopReview };

class ModuleInstallTest : public InstallFixture
{};

} // namespace

TEST_F(ModuleInstallTest, KindTrustAnswerAndTheUsersWord)
{
    struct Case
    {
        const char *name;
        const char *fixture;
        // Puts the repository among the trusted ones before the installer is created.
        bool trusted;
        ReviewAnswer answer;
        UserDoes user;
        InstallPhase prepared; // where the preparation ends
        const char *verdictKey; // the verdict's text, none for a plain yes
        ModuleReviewOutcome outcome;
        // The phase after the user's act. It equals `prepared` when the preparation already ended
        // in a refusal or a stop.
        InstallPhase last;
        std::optional<ECodeRisk> risk; // of the record saved
    };
    // The same answers appear with and without trust. High risk from a stranger ends in refused
    // and saves nothing, while from a trusted repository it reaches confirm with a warning and is
    // saved as high. Without a usable review, a trusted module installs with an empty risk and a
    // stranger's is refused.
    const std::vector<Case> cases{
        {"a Dava module of normal risk", "dava-store", false, ReviewAnswer::normal, UserDoes::confirm,
         InstallPhase::confirm, nullptr, ModuleReviewOutcome::checked, InstallPhase::done, ECodeRisk::normal},
        {"a program of normal risk", "marker-module", false, ReviewAnswer::normal, UserDoes::confirm,
         InstallPhase::confirm, nullptr, ModuleReviewOutcome::checked, InstallPhase::done, ECodeRisk::normal},
        {"high risk from anyone", "dava-store", false, ReviewAnswer::high, UserDoes::confirm, InstallPhase::refused,
         "catalog.refusedHigh", ModuleReviewOutcome::checked, InstallPhase::refused, std::nullopt},
        {"an answer that does not read", "python-store", false, ReviewAnswer::unreadable, UserDoes::confirm,
         InstallPhase::refused, "catalog.refusedUnchecked", ModuleReviewOutcome::unreadable, InstallPhase::refused,
         std::nullopt},
        {"no AI", "python-store", false, ReviewAnswer::none, UserDoes::confirm, InstallPhase::refused,
         "catalog.refusedUnchecked", ModuleReviewOutcome::noAi, InstallPhase::refused, std::nullopt},
        {"no answer in time", "marker-module", false, ReviewAnswer::silent, UserDoes::confirm, InstallPhase::refused,
         "catalog.refusedUnchecked", ModuleReviewOutcome::failed, InstallPhase::refused, std::nullopt},
        {"high risk from a trusted repository", "dava-store", true, ReviewAnswer::high, UserDoes::confirm,
         InstallPhase::confirm, "catalog.trustedHigh", ModuleReviewOutcome::checked, InstallPhase::done,
         ECodeRisk::high},
        {"trusted without AI", "python-store", true, ReviewAnswer::none, UserDoes::confirm, InstallPhase::confirm,
         "catalog.trustedUnchecked", ModuleReviewOutcome::noAi, InstallPhase::done, std::nullopt},
        {"trusted, an answer that does not read", "dava-store", true, ReviewAnswer::unreadable, UserDoes::confirm,
         InstallPhase::confirm, "catalog.trustedUnchecked", ModuleReviewOutcome::unreadable, InstallPhase::done,
         std::nullopt},
        {"the user says no", "dava-store", false, ReviewAnswer::normal, UserDoes::cancel, InstallPhase::confirm,
         nullptr, ModuleReviewOutcome::checked, InstallPhase::cancelled, std::nullopt},
        {"the user stops the review", "python-store", true, ReviewAnswer::silent, UserDoes::stopReview,
         InstallPhase::cancelled, nullptr, ModuleReviewOutcome::stopped, InstallPhase::cancelled, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString fixture = QString::fromLatin1(c.fixture);
        const QString fixtureFolder = fixture == QLatin1String("marker-module")
            ? fixturePath(QStringLiteral("catalog/modules/marker-module"))
            : fixturePath(QStringLiteral("sources/modules/") + fixture);
        // Each case from a fresh start: no module, no trust.
        AppSettings start = settings.current();
        // One fixture serves all cases, so the records, routes and trust of the case before would
        // otherwise still be there.
        start.modules.clear();
        start.sourceRoles.clear();
        start.trustedRepos.clear();
        awaitTask(settings.saveSettings(start));
        // removeRecursively() deletes the folder itself as well, so it has to be made again. This
        // also drops a marker file left by an earlier run of the program.
        QDir(modulesFolder).removeRecursively();
        QDir().mkpath(modulesFolder);
        // Called after the clearing save, because useAi() starts from the current settings and
        // writes them back whole.
        useAi(c.answer);

        ModuleEntry entry;
        // The distance between the element's address and the start of the vector is its index, so
        // the ids run from 7000 for the first case to 7010 for the last. This needs `c` to be a
        // reference into `cases`, not a copy.
        entry.repo.id = 7000 + (&c - cases.data());
        entry.repo.owner = QStringLiteral("owner");
        entry.repo.name = fixture;
        entry.repo.fullName = QStringLiteral("owner/") + fixture;
        entry.repo.page = QUrl(QStringLiteral("https://github.com/owner/") + fixture);
        entry.kind = CatalogEntryKind::module;
        entry.manifest = readModuleFolder(fixtureFolder);
        if (c.trusted)
            awaitTask(settings.saveSettings(settingsTrusting(settings.current(), entry.repo)));
        // Compared with the file at the end: neither installing nor refusing may add or remove
        // trust.
        const std::vector<TrustedRepo> trustedBefore = settings.current().trustedRepos;
        const CatalogVersion version = versionOf(QStringLiteral("v1.0"), QStringLiteral("c0ffee01"));

        ModuleInstaller installer(services());
        std::vector<InstallPhase> phases;
        // Connected before prepare(), or the first change, to unpack, would be missed and the
        // check of phases.front() would fail.
        QObject::connect(&installer, &ModuleInstaller::phaseChanged,
                         [&phases](InstallPhase phase) { phases.push_back(phase); });
        std::function<void()> meanwhile;
        // Only a held request leaves a moment in which to act. In the other cases `meanwhile`
        // stays empty and prepare() simply runs to the end.
        if (c.answer == ReviewAnswer::silent) {
            meanwhile = [&] {
                ASSERT_TRUE(spinUntil([&] { return aiRequests() == 1; }));
                // Nothing of the download runs while it waits: the marker is nowhere.
                EXPECT_FALSE(QFileInfo::exists(modulePartFolder(modulesFolder, entry.manifest->id) + "/started"));
                // The stop ends the preparation as cancelled. Otherwise the manual clock jumps 301
                // seconds, which makes the held request time out without a real wait, and the
                // review counts as failed.
                if (c.user == UserDoes::stopReview)
                    installer.cancel();
                else
                    clock->advance(std::chrono::seconds(301));
            };
        }
        prepare(installer, entry, version, moduleZip(fixtureFolder), meanwhile);
        ASSERT_EQ(installer.phase(), c.prepared) << installer.state().error.toStdString();
        const ModuleInstallState &state = installer.state();
        EXPECT_EQ(state.verdictText, c.verdictKey ? moduleText(c.verdictKey) : QString());
        // Only a refusal carries the hint. A confirmation, even one with a warning, and a stop
        // leave it empty.
        EXPECT_EQ(state.hint, c.prepared == InstallPhase::refused ? moduleText("catalog.refusedHint") : QString());
        if (c.prepared != InstallPhase::cancelled) {
            EXPECT_EQ(state.review.outcome, c.outcome) << state.review.note.toStdString();
            EXPECT_EQ(state.review.isChecked(), c.outcome == ModuleReviewOutcome::checked);
            // The note explains why there is no review, so it is empty exactly when the code was
            // checked.
            EXPECT_EQ(state.review.note.isEmpty(), c.outcome == ModuleReviewOutcome::checked);
        }
        EXPECT_TRUE(settings.current().modules.empty()) << "nothing is saved before the user's word";
        // While the user decides, the new version lies complete in "<id>.part" and there is no
        // folder under the plain id yet, as dava-store.part shows for dava-store.
        if (c.prepared == InstallPhase::confirm) {
            EXPECT_EQ(moduleFolders(), QStringList{entry.manifest->id + QStringLiteral(".part")});
            EXPECT_EQ(folderTree(modulePartFolder(modulesFolder, entry.manifest->id)), folderTree(fixtureFolder));
        }

        // stopReview does nothing here, since its cancel() already ran inside `meanwhile`.
        if (c.user == UserDoes::confirm)
            awaitTask(installer.confirm());
        else if (c.user == UserDoes::cancel)
            installer.cancel();
        EXPECT_EQ(installer.phase(), c.last) << installer.state().error.toStdString();
        EXPECT_EQ(phases.back(), c.last);
        EXPECT_EQ(phases.front(), InstallPhase::unpack);

        const AppSettings saved = settingsOnDisk();
        EXPECT_EQ(saved.trustedRepos, trustedBefore);
        // Whether refused or cancelled, the outcome must be the same: no record, no routes and no
        // folder. For the user who says no, this means cancel() also has to delete the ".part"
        // folder that was waiting.
        if (c.last != InstallPhase::done) {
            EXPECT_TRUE(saved.modules.empty());
            EXPECT_TRUE(saved.sourceRoles.empty());
            EXPECT_TRUE(moduleFolders().isEmpty()) << moduleFolders().join(", ").toStdString();
            continue;
        }
        const QString folder = QDir(modulesFolder).filePath(entry.manifest->id);
        ASSERT_EQ(saved.modules.size(), 1u);
        const InstalledModule &module = saved.modules.front();
        EXPECT_EQ(module.id, entry.manifest->id);
        EXPECT_EQ(module.path, folder);
        ASSERT_TRUE(module.origin);
        EXPECT_EQ(module.origin->repoId, entry.repo.id);
        EXPECT_EQ(module.origin->repo, entry.repo.fullName);
        EXPECT_EQ(module.origin->page, entry.repo.page.toString());
        EXPECT_EQ(module.origin->commit, QStringLiteral("c0ffee01"));
        EXPECT_EQ(module.origin->installedAt, now);
        EXPECT_EQ(module.origin->risk, c.risk);
        // The time of the check goes with the risk: both are set after a readable review, and both
        // are empty for a trusted module installed unchecked.
        EXPECT_EQ(module.origin->checkedAt, c.risk ? std::optional<QDateTime>(now) : std::nullopt);
        // Every store and kind it reads is routed to it from today.
        for (EStore store : entry.manifest->readsStores)
            for (DataKind kind : entry.manifest->operations)
                EXPECT_EQ(saved.sourceRoles.at(store).at(kind).source, entry.manifest->id)
                    << enumName(store).toStdString() << " " << enumName(kind).toStdString();
        // Takes the first store and kind as a sample. The day key is worked out from the saved
        // settings and the fixture's fixed time, so the result does not depend on the day the test
        // runs.
        EXPECT_EQ(saved.sourceRoles.begin()->second.begin()->second.since, dayKey(saved, now));
        // The file as written, read by jq: the origin and whether a check stands.
        QProcess jq;
        // Another program reads the file, so a mistake shared by the application's own writing and
        // reading cannot hide. The trusted module without AI is the eighth case, so its line is
        // [7007,"c0ffee01",null,1]: id 7000 + 7, no risk, one trusted repository.
        jq.start(QStringLiteral("jq"),
                 {QStringLiteral("-c"),
                  QStringLiteral("[.modules[0].origin.repoId, .modules[0].origin.commit, "
                                 ".modules[0].origin.risk, (.trustedRepos | length)]"),
                  home.filePath(QStringLiteral("settings.json"))});
        ASSERT_TRUE(jq.waitForFinished(60000));
        const std::string risk = c.risk ? "\"" + enumName(*c.risk).toStdString() + "\"" : "null";
        EXPECT_EQ(jq.readAllStandardOutput().trimmed().toStdString(),
                  "[" + std::to_string(entry.repo.id) + ",\"c0ffee01\"," + risk + "," + (c.trusted ? "1" : "0") + "]");
        // A single folder under the plain id shows that the swap renamed or removed the ".part"
        // one and left no ".old" behind.
        EXPECT_EQ(moduleFolders(), QStringList{entry.manifest->id});
        EXPECT_EQ(folderTree(folder), folderTree(fixtureFolder));
        EXPECT_NO_THROW(readModuleFolder(folder));
        if (fixture == QLatin1String("marker-module")) {
            // The marker is absent only because nothing ran: the program writes it when started.
            EXPECT_FALSE(QFileInfo::exists(folder + "/started"));
            QProcess run;
            // Starting the program by hand proves that it does write the marker, which gives the
            // earlier checks for its absence their meaning. The script is named relative to this
            // folder.
            run.setWorkingDirectory(folder);
            run.start(QStringLiteral("python3"), {QStringLiteral("start.py")});
            // Closes the program's standard input, so a read there meets the end of the input
            // instead of waiting for the time-out.
            run.closeWriteChannel();
            ASSERT_TRUE(run.waitForFinished(60000));
            EXPECT_TRUE(QFileInfo::exists(folder + "/started"));
        }
    }
}

TEST_F(ModuleInstallTest, AnIdUnfitForAFolderNameIsRefusedBeforeAnythingIsWritten)
{
    // Two names that mean a folder already there, two with a path separator and one with a control
    // character. Joined to the modules folder, "a/b" would point into a subfolder and ".." above
    // it.
    for (const char *name : {"..", "a/b", "a\\b", "tab\there", "."}) {
        SCOPED_TRACE(name);
        ModuleEntry entry = entryOf(QStringLiteral("dava-store"));
        // Without a manifest the entry offers no module id, which leaves the repository's name as
        // the one to be judged. The zip itself is sound, so the name is the only reason to fail.
        entry.manifest.reset();
        entry.repo.name = QString::fromLatin1(name);
        ModuleInstaller installer(services());
        prepare(installer, entry, versionOf("v1", "c1"), moduleZip(fixturePath("sources/modules/dava-store")));
        EXPECT_EQ(installer.phase(), InstallPhase::failed);
        EXPECT_EQ(installer.state().error, moduleText("catalog.notInstallable"));
        EXPECT_TRUE(moduleFolders().isEmpty());
    }
}

TEST_F(ModuleInstallTest, AFormulaRepositoryIsSavedAtOnceWithAFreshId)
{
    ModuleEntry entry;
    entry.repo.id = 99;
    entry.repo.fullName = QStringLiteral("owner/formula");
    entry.kind = CatalogEntryKind::formula;
    entry.formula = Formula{QString(), QStringLiteral("Share"), false, QStringLiteral("v * 2"), QString(), QString()};
    std::vector<Formula> saved;
    // Stands in for the application's save and keeps what it is given, so the test can count the
    // calls.
    const CatalogFormulaSave save = [&saved](Formula formula) -> QCoro::Task<void> {
        saved.push_back(formula);
        co_return;
    };
    const Formula added = awaitTask(addCatalogFormula(save, entry));
    ASSERT_EQ(saved.size(), 1u);
    // The returned formula equals the one saved, so the fresh id was set before the hook ran and
    // the caller learns the same id.
    EXPECT_EQ(saved.front(), added);
    EXPECT_FALSE(added.id.isEmpty());
    EXPECT_EQ(added.name, QStringLiteral("Share"));
    EXPECT_EQ(added.volume, QStringLiteral("v * 2"));

    // The formula is still in the entry, so it is the kind alone that makes the call throw. The
    // list stays at one because the throw comes before the hook is called.
    entry.kind = CatalogEntryKind::module;
    EXPECT_THROW(awaitTask(addCatalogFormula(save, entry)), archive::CatalogError);
    EXPECT_EQ(saved.size(), 1u);
}

TEST_F(ModuleInstallTest, AStopOrTheDialogClosingMidWayLeavesNoPartFolder)
{
    const ModuleEntry entry = entryOf(QStringLiteral("dava-store"));
    const QByteArray zip = moduleZip(fixturePath("sources/modules/dava-store"));
    // With the request held, the review cannot finish by itself, so a stop or a closing always
    // meets unfinished work.
    useAi(ReviewAnswer::silent);
    {
        // Stopped while the worker unpacks (a large archive keeps it busy; should it be
        // done already, the stop comes while the AI reads): it ends once the worker is back.
        QByteArray blob(24 << 20, Qt::Uninitialized);
        // Fills 24 << 20 = 25165824 bytes with a varied pattern, so that packing and unpacking
        // have real work to do. The product goes past 32 bits near the end, which a 64-bit
        // qsizetype holds.
        for (qsizetype i = 0; i < blob.size(); ++i)
            blob[i] = char((i * 7919) >> 5);
        ModuleInstaller installer(services());
        // The task is kept and not awaited, so control comes back at its first suspension and the
        // phase can be read while the work is under way.
        QCoro::Task<void> preparing =
            installer.prepare(entry, versionOf("v1", "c1"),
                              moduleZip(fixturePath("sources/modules/dava-store"), "top", {}, {{"blob.bin", blob}}));
        const InstallPhase stoppedIn = installer.phase();
        ASSERT_TRUE(stoppedIn == InstallPhase::unpack || stoppedIn == InstallPhase::review);
        installer.cancel();
        // cancel() only asks for the end. The installer must stay alive until the coroutine has
        // come back from the worker and cleaned up, so the wait comes before the scope closes.
        ASSERT_TRUE(spinUntil([&] { return preparing.isReady(); }));
        EXPECT_EQ(installer.phase(), InstallPhase::cancelled);
        EXPECT_TRUE(moduleFolders().isEmpty());
        // The request count is checked only for a stop during the unpacking, which must never
        // reach the AI. A stop during the review may come after the request was sent.
        if (stoppedIn == InstallPhase::unpack) {
            EXPECT_EQ(aiRequests(), 0u);
        }
    }
    {
        // The dialog and its installer go while the AI reads.
        auto installer = std::make_unique<ModuleInstaller>(services());
        QCoro::Task<void> preparing = installer->prepare(entry, versionOf("v1", "c1"), zip);
        ASSERT_TRUE(spinUntil([&] { return aiRequests() == 1; }));
        EXPECT_EQ(installer->phase(), InstallPhase::review);
        EXPECT_EQ(moduleFolders(), QStringList{"dava-store.part"});
        // Destroys the installer while its coroutine is suspended. The task, which the test still
        // holds, must finish all the same and delete the ".part" folder without needing the object
        // that started it.
        installer.reset();
        ASSERT_TRUE(spinUntil([&] { return preparing.isReady(); }));
        EXPECT_TRUE(moduleFolders().isEmpty());
        EXPECT_TRUE(settings.current().modules.empty());
    }
}
