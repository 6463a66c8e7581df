// The stores whose chosen source is a paid module, over a real module manager loading
// module folders: a paid module for App Store results written here, another for Google
// Play hints in Germany only, and the python store fixture, which spends nothing.
#include "app/ai/chat/paid_stores.h"
#include "app/sources/routing/source_routing.h"
#include "app/sources/runtime/module_manager.h"
#include "tests/app/sources/fake_store.h"
#include "tests/support/await_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// "spends" is what makes a module paid. This one names no markets, unlike the hints module below.
const char *paidResultsManifest = R"({
  "format": "quorvel-module", "version": 1,
  "module": {"id": "paid-results", "name": "Paid results", "spends": true, "description": "Results for money."},
  "run": {"command": ["python3", "r.py"]},
  "reads": {"stores": ["appStore"], "operations": ["results"]},
  "results": {"depth": 20, "cards": "ids"},
  "limit": {"every": 1}
})";
// Limited to "gp-de", for the case of a store that costs money in one country only.
const char *paidHintsManifest = R"({
  "format": "quorvel-module", "version": 1,
  "module": {"id": "paid-hints", "name": "Paid hints", "spends": true, "description": "Suggestions for money."},
  "run": {"command": ["python3", "h.py"]},
  "reads": {"stores": ["googlePlay"], "markets": ["gp-de"], "operations": ["hints"]},
  "limit": {"every": 1}
})";

// source is the id of a module, and has to match one listed in base.modules.
struct Route
{
    EStore store;
    DataKind kind;
    const char *source;
};

} // namespace

TEST(PaidSourceStores, TheStoresWhoseRoutedSourceSpends)
{
    // Declared before the manager and so destroyed after it: the module folders last as long as
    // the manager does.
    QTemporaryDir folder;
    for (const auto &[id, manifest] :
         {std::pair{"paid-results", paidResultsManifest}, std::pair{"paid-hints", paidHintsManifest}}) {
        QDir(folder.path()).mkpath(id);
        // Closed when each pass of the loop ends, so both manifests are on disk before the manager
        // loads them.
        QFile file(QDir(folder.filePath(id)).filePath("quorvel-module.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(manifest);
    }
    AppSettings base;
    base.modules = {{"paid-results", folder.filePath("paid-results"), {}, std::nullopt},
                    {"paid-hints", folder.filePath("paid-hints"), {}, std::nullopt},
                    {"python-store", test::fixtureModule("python-store"), {}, std::nullopt}};
    ModuleManager modules{[](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }, {}};
    // Waits for the loading to finish, since the cases below ask this manager about its modules.
    test::awaitTask(modules.applySettings(base.modules, base.moduleSettings));

    const struct
    {
        const char *name;
        std::vector<Route> routes;
        std::set<EStore> paid;
    } cases[] = {
        {"nothing routed", {}, {}},
        {"a source that spends nothing", {{EStore::appStore, DataKind::results, "python-store"}}, {}},
        {"App Store results from the paid module",
         {{EStore::appStore, DataKind::results, "paid-results"}},
         {EStore::appStore}},
        {"Google Play hints paid in one country",
         {{EStore::googlePlay, DataKind::hints, "paid-hints"}},
         {EStore::googlePlay}},
        {"both",
         {{EStore::appStore, DataKind::results, "paid-results"}, {EStore::googlePlay, DataKind::hints, "paid-hints"}},
         {EStore::appStore, EStore::googlePlay}},
    };
    for (const auto &c : cases) {
        // A fresh copy for each case keeps its routes out of the next one.
        AppSettings settings = base;
        // Each call starts from the routes of the one before, so in the last case the hints route
        // joins the results route.
        for (const Route &route : c.routes)
            settings.sourceRoles = replaceStoreRoutes(settings.sourceRoles, route.store, route.kind,
                                                      SourceRoute{QString::fromLatin1(route.source), "2026-01-05"});
        // Having a paid module loaded is not enough: with nothing routed the set is empty, though
        // both are there. Hints paid in Germany alone still mark Google Play as a whole, because
        // the answer is per store and not per market.
        EXPECT_EQ(paidSourceStoresOf(modules, settings), c.paid) << c.name;
    }
}
