// The modules a store's keyword search may ask for ideas, and whether its hints are routed,
// over modules loaded from real manifest folders.
#include "app/sources/routing/source_routing.h"
#include "app/sources/runtime/module_manager.h"
#include "app/ui/shell/store_sources.h"
#include "tests/support/await_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// A command module that is never started: its manifest is all the tests read.
void writeModule(const QTemporaryDir &root, const QString &id, const QByteArray &reads, const QByteArray &ideas)
{
    // The folder takes the module's id as its name, and the test later hands the same path to the
    // manager.
    QDir(root.path()).mkpath(id);
    QFile manifest(root.filePath(id + "/quorvel-module.json"));
    // A fatal assertion needs a void function and leaves just this helper, so the calling test
    // goes on to its next step.
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    // The reads and ideas arguments go in as raw JSON without quotes, so a caller must pass
    // complete objects. The name is built from the upper-case id: "alpha" becomes "Module ALPHA",
    // the text the expectations compare.
    QByteArray text = R"({"format": "quorvel-module", "version": 1,
        "module": {"id": ")" +
        id.toUtf8() + R"(", "name": "Module )" + id.toUpper().toUtf8() + R"("},
        "run": {"command": ["python3", "never_run.py"]}, "reads": )" +
        reads;
    // With empty bytes the "ideas" key is left out altogether, not written as an empty object;
    // beta depends on this to be a module that declares no ideas.
    if (!ideas.isEmpty())
        text += R"(, "ideas": )" + ideas;
    text += R"(, "limit": {"every": 1}})";
    manifest.write(text);
}

} // namespace

TEST(StoreSources, IdeaModulesByTheirIdeasScopeAndHintsByTheRoutes)
{
    QTemporaryDir root;
    // Alpha reads two stores but limits its ideas to the App Store, so it must be absent from the
    // Google Play list below although it finds apps there.
    writeModule(root, "alpha", R"({"stores": ["appStore", "googlePlay"], "operations": ["findApps", "hints"]})",
                R"({"stores": ["appStore"]})");
    // Reads the App Store but proposes no ideas: not offered.
    writeModule(root, "beta", R"({"stores": ["appStore"], "operations": ["findApps", "listing"]})", {});
    // Gamma names the App Store among its ideas but not among its reads, and is still expected
    // there: the ideas scope decides, not the reads scope.
    writeModule(root, "gamma", R"({"stores": ["googlePlay", "ruStore"], "operations": ["findApps"]})",
                R"({"stores": ["googlePlay", "ruStore", "appStore"]})");
    // The callback answers with no value at once.
    ModuleManager manager([](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }, {});
    // The last entry points to a folder that was never created, so the expected lists also show
    // that it neither appears nor keeps the others from loading. The order matters further down,
    // where entries 1 and 2 are picked by index.
    const std::vector<InstalledModule> installed{{"alpha", root.filePath("alpha"), {}, std::nullopt},
                                                 {"beta", root.filePath("beta"), {}, std::nullopt},
                                                 {"gamma", root.filePath("gamma"), {}, std::nullopt},
                                                 {"missing", root.filePath("nowhere"), {}, std::nullopt}};
    quorvel::test::awaitTask(manager.applySettings(installed, {}));
    // The streamed text is evaluated just when the assertion fails, so the error is dereferenced
    // only when it holds a value.
    for (const QString id : {"alpha", "beta", "gamma"})
        ASSERT_FALSE(manager.module(id)->error) << manager.module(id)->error->toStdString();

    struct Case
    {
        EStore store;
        std::vector<ModuleSourceChoice> ideas;
    };
    // Lists are compared with their order, which is the order of installation here: alpha before
    // gamma.
    const Case cases[] = {
        {EStore::appStore, {{"alpha", "Module ALPHA"}, {"gamma", "Module GAMMA"}}},
        {EStore::googlePlay, {{"gamma", "Module GAMMA"}}},
        {EStore::ruStore, {{"gamma", "Module GAMMA"}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(moduleSourcesOfStore(manager, c.store), c.ideas) << enumName(c.store).toStdString();

    std::vector<std::shared_ptr<const ModuleManifest>> manifests;
    for (const QString id : {"alpha", "beta", "gamma"})
        manifests.push_back(manager.module(id)->manifest);
    // Starting from an empty table, the routes can come just from these three manifests. Alpha
    // alone lists "hints", for the App Store and Google Play; RuStore is read by gamma alone,
    // which lists only "findApps".
    const SourceRouteTable routes = fillSourceRoutes({}, manifests, "2027-01-01");
    EXPECT_TRUE(storeHasHintsSource(manager, routes, EStore::appStore));
    EXPECT_TRUE(storeHasHintsSource(manager, routes, EStore::googlePlay));
    EXPECT_FALSE(storeHasHintsSource(manager, routes, EStore::ruStore)) << "no module serves its hints";
    EXPECT_FALSE(storeHasHintsSource(manager, {}, EStore::appStore)) << "nothing routed";
    // A route to a loaded module that does not do hints serves none.
    const SourceRouteTable toBeta =
        replaceStoreRoutes(routes, EStore::appStore, DataKind::hints, SourceRoute{"beta", "2027-01-01"});
    EXPECT_FALSE(storeHasHintsSource(manager, toBeta, EStore::appStore));
    // Without alpha the App Store keeps gamma's ideas only.
    quorvel::test::awaitTask(manager.applySettings({installed[1], installed[2]}, {}));
    // Beta is still installed but declares no ideas, so one entry remains: the answer follows the
    // settings applied last.
    EXPECT_EQ(moduleSourcesOfStore(manager, EStore::appStore),
              (std::vector<ModuleSourceChoice>{{"gamma", "Module GAMMA"}}));
}
