// A new version that fails anywhere before or during the swap leaves the module
// installed as it was: its folder byte for byte, its record and routes, and no
// ".part" or ".old" folder behind.
#include "install_fixture.h"

#include "app/sources/calls/module_request.h"
#include "app/sources/calls/module_texts.h"
#include "app/sources/runtime/command_module.h"
#include "app/sources/runtime/launch_texts.h"
#include "tests/app/sources/fake_store.h"

#include <QProcess>
#include <QRandomGenerator>

#include <unistd.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Makes a path immutable while it lives (the permission bits do not stop root).
class Immutable
{
public:
    explicit Immutable(QString path) : m_path(std::move(path))
    {
        // QProcess::execute() returns a negative number when the program cannot start or crashes,
        // so only a clean exit with 0 counts as locked. Setting the flag needs the privilege for
        // it and a file system that supports it.
        m_holds = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), m_path}) == 0;
    }
    ~Immutable()
    {
        // Clears only a flag this object set. A path left immutable could be neither rewritten nor
        // deleted, which would break the next case and the removal of the test's folder.
        if (m_holds)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
    }
    bool holds() const { return m_holds; }

private:
    QString m_path;
    bool m_holds = false;
};

class ModuleFailuresTest : public InstallFixture
{
protected:
    const QString fixture = fixturePath(QStringLiteral("sources/modules/python-store"));
};

// What the module in the folder answers a search of the fake store.
nlohmann::ordered_json searchThrough(const QString &folder, const FakeStore &store)
{
    // The manifest is read again from the folder on each call, so the command that runs is the one
    // lying there now, not the one first installed.
    const ModuleManifest manifest = readModuleFolder(folder);
    CommandModuleRun run;
    run.moduleName = manifest.name;
    run.command = manifest.run.command;
    run.answerLimit = manifest.answerLimit;
    run.folder = folder;
    run.searchFolders = launch::searchFolders(qEnvironmentVariable("PATH"));
    run.environment = moduleProgramEnvironment(QProcessEnvironment::systemEnvironment(), run.searchFolders);
    return awaitTask(callCommandModule(
        run,
        buildModuleRequest(EModuleCall::findApps, "us", nlohmann::ordered_json{{"term", "chess"}, {"limit", 3}},
                           nlohmann::ordered_json{{"settings", {{"storeUrl", store.address().toStdString()}}}})));
}

QByteArray randomBytes(int size)
{
    // The fixed seed gives the same bytes on every run. Random bytes hardly compress, so the zip
    // stays about as large as its content and is over the cap by either measure.
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

} // namespace

TEST_F(ModuleFailuresTest, TheInstalledModuleStaysAsItWas)
{
    const archive::ModuleArchiveTexts archiveTexts = archive::ModuleArchiveTexts::english();
    // The path made immutable between the preparation and the confirmation. With none, the case
    // has to fail during the preparation.
    enum class Lock { none, settings, folder };
    struct Case
    {
        const char *name;
        QByteArray zip;
        QString error; // the text shown; empty: any text
        Lock lock = Lock::none;
        qint64 limit = kModuleArchiveSizeLimit;
    };
    const std::string top = "owner-python-store-2b";
    // A sound version with a changed program file. If its swap went through by mistake, both the
    // folder tree and the search answer would differ from before.
    const QByteArray good = moduleZip(fixture, top, {}, {{"store_module.py", "# the second version\n"}});
    // The expected texts name paths in two ways: the link with its top folder, the escaping and
    // the doubled name without it. STORE_module.py differs from the module's own file only in
    // letter case. The cap case packs 3 << 20 = 3145728 bytes against a limit of 2 << 20 =
    // 2097152, hence "megabytes" 2 in its text. The cut zip loses its end, where the format keeps
    // the list of entries.
    const std::vector<Case> cases{
        {"a path out of the folder", moduleZip(fixture, top, {{top + "/../x", "escape", {}}}),
         QString::fromStdString(archiveTexts.outside("../x"))},
        {"a link", moduleZip(fixture, top, {{top + "/lib/link", "", std::string("/etc/passwd")}}),
         QString::fromStdString(archiveTexts.link(top + "/lib/link"))},
        {"two names of one file", moduleZip(fixture, top, {{top + "/STORE_module.py", "other", {}}}),
         QString::fromStdString(archiveTexts.duplicate("STORE_module.py"))},
        {"over the cap", moduleZip(fixture, top, {{top + "/blob.bin", randomBytes(3 << 20), {}}}),
         moduleText("catalog.errors.tooBig", {{"megabytes", 2}}), Lock::none, qint64(2) << 20},
        {"cut in the middle", good.left(good.size() / 2), QString()},
        {"a manifest that does not read", moduleZip(fixture, top, {}, {{"quorvel-module.json", "{"}}), QString()},
        {"no manifest", moduleZip(fixture, top, {}, {}, {"quorvel-module.json"}),
         moduleText("catalog.notModuleAt", {{"version", "v2"}})},
        {"the settings cannot be written", good, QString(), Lock::settings},
        {"the installed folder is locked", good,
         moduleText("catalog.errors.locked", {{"path", QDir(modulesFolder).filePath("python-store")}}), Lock::folder},
    };

    // The two lock cases use the good zip and must get past the review to reach confirm, so the AI
    // has to answer with normal risk.
    useAi(ReviewAnswer::normal);
    const ModuleEntry entry = entryOf(QStringLiteral("python-store"));
    {
        ModuleInstaller first(services());
        prepare(first, entry, versionOf("v1", "c1"), moduleZip(fixture));
        awaitTask(first.confirm());
        ASSERT_EQ(first.phase(), InstallPhase::done) << first.state().error.toStdString();
    }
    const QString installed = QDir(modulesFolder).filePath(QStringLiteral("python-store"));
    FakeStore store;
    ASSERT_TRUE(store.isRunning());
    const nlohmann::ordered_json answerBefore = searchThrough(installed, store);
    // Makes sure the baseline is a real result. Otherwise two equal error answers would pass the
    // comparison in the loop.
    ASSERT_TRUE(answerBefore.contains("apps")) << answerBefore.dump();
    // Taken after the first search, so a file that running the module may leave in its folder
    // already belongs to the baseline.
    const auto treeBefore = folderTree(installed);
    const AppSettings settingsBefore = settings.current();
    ASSERT_EQ(settingsOnDisk(), settingsBefore);

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A copy of the services for this case, so that a lowered limit does not carry over to the
        // next one.
        ModuleInstallServices withLimit = services();
        withLimit.archiveLimit = c.limit;
        ModuleInstaller installer(withLimit);
        prepare(installer, entry, versionOf("v2", "c2"), c.zip);
        if (c.lock != Lock::none) {
            ASSERT_EQ(installer.phase(), InstallPhase::confirm) << installer.state().error.toStdString();
            // The lock is set only now, after a preparation that must succeed, so the failure has
            // to come from confirm(). It is released at the end of this block, before the checks
            // below and the next case use the same paths.
            std::unique_ptr<Immutable> lock = std::make_unique<Immutable>(
                c.lock == Lock::settings ? home.filePath(QString::fromLatin1(PreferenceStore::settingsKey) + ".json")
                                         : installed);
            ASSERT_TRUE(lock->holds()) << "chattr could not lock the path";
            awaitTask(installer.confirm());
        }
        EXPECT_EQ(installer.phase(), InstallPhase::failed);
        EXPECT_FALSE(installer.state().error.isEmpty());
        if (!c.error.isEmpty()) {
            EXPECT_EQ(installer.state().error.toStdString(), c.error.toStdString());
        }
        // The baselines are never renewed, so every case has to hand the next one the same state.
        // The settings are compared in memory and on disk, because a save that failed halfway
        // could leave the two apart.
        EXPECT_EQ(folderTree(installed), treeBefore);
        EXPECT_EQ(settings.current(), settingsBefore);
        EXPECT_EQ(settingsOnDisk(), settingsBefore);
        EXPECT_EQ(moduleFolders(), QStringList{QStringLiteral("python-store")});
        EXPECT_EQ(searchThrough(installed, store), answerBefore);
    }
}
