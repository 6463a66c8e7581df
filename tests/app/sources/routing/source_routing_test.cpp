/*
 * Checks the route table, which maps a store and a data kind to the module or mode that serves it.
 * The tests follow a route through its life: filled in when a module is added, cleared by hand,
 * turned into a source id for a market, and resolved through a manager to a running source or an
 * error message. The first two need only manifests parsed from text; the last loads modules from
 * disk.
 */
#include "app/sources/modules/manifest_file.h"
#include "app/sources/routing/source_routing.h"

#include "tests/app/sources/fake_store.h"
#include "tests/support/await_task.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace quorvel;
using json = nlohmann::ordered_json;

namespace {

// Goes through the same reader for both manifests below; text that is not valid JSON throws from
// the parser.
std::shared_ptr<const ModuleManifest> manifestOf(const char *text)
{
    return std::make_shared<const ModuleManifest>(readModuleManifest(json::parse(text)));
}

// Reads everything from every store.
const char *everythingManifest = R"({"format": "quorvel-module", "version": 1,
    "module": {"id": "all", "name": "All"}, "run": {"command": ["x"]},
    "reads": {"stores": ["appStore", "googlePlay", "ruStore"],
              "operations": ["findApps", "cards", "results", "chart", "hints", "listing"]},
    "results": {"depth": 10, "cards": "all"}, "chart": {"cards": "all"}, "cards": {"perRequest": 5},
    "limit": {"every": 1}})";

// Hints and results of the App Store in two markets, in two modes.
const char *modesManifest = R"({"format": "quorvel-module", "version": 1,
    "module": {"id": "shop", "name": "Shop"}, "run": {"command": ["x"]},
    "reads": {"stores": ["appStore"], "markets": ["us", "de"], "operations": ["results", "hints"]},
    "results": {"depth": 10, "cards": "all"},
    "modes": {"fast": {"operations": ["hints"], "limit": {"every": 1}, "title": "Fast"},
              "slow": {"operations": ["results"], "limit": {"every": 5}}}})";

// Counts routes across the stores, since the table is nested: store first, then data kind.
size_t routeCount(const SourceRouteTable &table)
{
    size_t count = 0;
    for (const auto &[store, routes] : table)
        count += routes.size();
    return count;
}

TEST(SourceRouting, NewModulesTakeOnlyTheEmptyRoutes)
{
    AppSettings settings;
    const QDateTime moment = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    // With the day starting at 0 UTC, noon on 1 March 2026 falls under the key "2026-03-01" that
    // the routes are checked for.
    settings.dayStartUtcHour = 0;
    const auto all = manifestOf(everythingManifest);
    const auto shop = manifestOf(modesManifest);
    AppSettings first = settingsWithModule(settings, {"all", "/m/all", {"key"}, std::nullopt}, *all, moment);
    // Three stores times six operations make 18 routes, all empty before.
    EXPECT_EQ(routeCount(first.sourceRoles), 18u);
    // The manifest has no modes, so the route is the bare module id, along with the day it was
    // set.
    for (const auto &[store, routes] : first.sourceRoles)
        for (const auto &[kind, route] : routes)
            EXPECT_EQ(route, (SourceRoute{"all", "2026-03-01"}));
    // Routes taken stay; a module that serves nothing new changes none.
    AppSettings second = settingsWithModule(first, {"shop", "/m/shop", {}, std::nullopt}, *shop, moment.addDays(1));
    // The second module is added a day later, so equal tables also prove that the dates of
    // existing routes were not renewed.
    EXPECT_EQ(second.sourceRoles, first.sourceRoles);
    EXPECT_EQ(second.modules.size(), 2u);
    // A re-install keeps its place and the names of its saved keys.
    AppSettings again = settingsWithModule(second, {"all", "/m/all-2", {}, std::nullopt}, *all, moment);
    // The entry is found by id: the new path replaces the old one, while the empty key list passed
    // in does not erase "key".
    EXPECT_EQ(again.modules[0].path, "/m/all-2");
    EXPECT_EQ(again.modules[0].keys, QStringList{"key"});
    // Clearing the last route of a store takes the store out.
    SourceRouteTable table;
    table = replaceStoreRoutes(table, EStore::ruStore, DataKind::hints, SourceRoute{"x", "d"});
    EXPECT_TRUE(isStoreConnected(table, EStore::ruStore));
    // Passing no route removes the entry. The store must not stay behind with an empty map, or the
    // table would not compare as empty.
    table = replaceStoreRoutes(table, EStore::ruStore, DataKind::hints, std::nullopt);
    EXPECT_FALSE(isStoreConnected(table, EStore::ruStore));
    EXPECT_TRUE(table.empty());
}

TEST(SourceRouting, RoutesResolveToTheModeAndMarkets)
{
    // The module "gone" is left out on purpose, to see how a route to an unloaded module is named.
    const ManifestsById modules{{"shop", manifestOf(modesManifest)}, {"all", manifestOf(everythingManifest)}};
    SourceRouteTable table;
    // This route names only the module, so the mode is found by operation: hints belong to "fast",
    // which gives "shop/fast".
    table = replaceStoreRoutes(table, EStore::appStore, DataKind::hints, SourceRoute{"shop", "d"});
    table = replaceStoreRoutes(table, EStore::appStore, DataKind::results, SourceRoute{"shop/slow", "d"});
    table = replaceStoreRoutes(table, EStore::appStore, DataKind::chart, SourceRoute{"shop", "d"});
    table = replaceStoreRoutes(table, EStore::googlePlay, DataKind::hints, SourceRoute{"all", "d"});
    table = replaceStoreRoutes(table, EStore::ruStore, DataKind::hints, SourceRoute{"gone/mode", "d"});
    // An empty source means that the lookup must find nothing for this market and kind.
    struct Case
    {
        QString market;
        DataKind kind;
        std::optional<QString> source;
    };
    const Case cases[] = {
        {"us", DataKind::hints, "shop/fast"},   {"de", DataKind::hints, "shop/fast"},
        {"fr", DataKind::hints, std::nullopt}, // outside the module's markets
        {"us", DataKind::results, "shop/slow"}, // a route naming a mode stands as it is
        {"us", DataKind::chart, std::nullopt}, // no mode of the module does charts
        {"us", DataKind::cards, std::nullopt}, // no route
        {"gp-fr", DataKind::hints, "all"},      {"rs-ru", DataKind::hints, "gone/mode"}, // not loaded: named as routed
    };
    for (const Case &c : cases)
        EXPECT_EQ(routedSourceIdFor(table, c.market, c.kind, modules), c.source)
            << c.market.toStdString() << " " << enumName(c.kind).toStdString();
}

TEST(SourceRouting, ResolvingThroughTheManager)
{
    QTemporaryDir folder;
    QDir(folder.path()).mkpath("broken");
    // Creates an empty manifest: the temporary QFile closes at the end of the statement, and zero
    // bytes are not valid JSON.
    QFile(folder.filePath("broken/quorvel-module.json")).open(QIODevice::WriteOnly);
    ModuleManager manager([](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }, {});
    // The broken module does not make this fail; its error is kept and comes up when a route to it
    // is resolved.
    test::awaitTask(manager.applySettings({{"python-store", test::fixtureModule("python-store"), {}, std::nullopt},
                                           {"broken", folder.filePath("broken"), {}, std::nullopt}},
                                          {}));
    SourceRouteTable table;
    // Four routes, four states: a loaded module, a mode it does not have, a module whose manifest
    // cannot be read, and one that was never added.
    table = replaceStoreRoutes(table, EStore::appStore, DataKind::results, SourceRoute{"python-store", "d"});
    table = replaceStoreRoutes(table, EStore::appStore, DataKind::hints, SourceRoute{"python-store/renamed", "d"});
    table = replaceStoreRoutes(table, EStore::appStore, DataKind::cards, SourceRoute{"broken", "d"});
    table = replaceStoreRoutes(table, EStore::appStore, DataKind::listing, SourceRoute{"removed", "d"});
    EXPECT_TRUE(servesDataKind(manager, table, EStore::appStore, DataKind::results));
    // The module is loaded, but no route names it for Google Play, nor for charts.
    EXPECT_FALSE(servesDataKind(manager, table, EStore::googlePlay, DataKind::results));
    EXPECT_FALSE(servesDataKind(manager, table, EStore::appStore, DataKind::chart));
    // True although the hints route names a mode that resolveDataSource refuses below, so this
    // answer does not promise a usable source.
    EXPECT_TRUE(canServeHints(manager, table, EStore::appStore));
    auto resolved = resolveDataSource(manager, table, "us", DataKind::results);
    // The type is asserted first because std::get throws on the wrong alternative.
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<ModuleSource>>(resolved));
    EXPECT_EQ(std::get<std::shared_ptr<ModuleSource>>(resolved)->id(), "python-store");

    struct Case
    {
        DataKind kind;
        QString market;
        // Only the start of the message, since the broken manifest's text goes on with the JSON
        // parser's own words.
        QString message;
    };
    const Case cases[] = {
        {DataKind::hints, "us",
         "The module python-store/renamed does not start: \u201cPython store\u201d does not do this any more: choose a "
         "module in Settings \u2192 Data sources."},
        {DataKind::cards, "us", "The module broken does not start: quorvel-module.json is not JSON: "},
        {DataKind::listing, "us",
         "The module removed does not start: This module is not added: choose another module in Settings \u2192 Data "
         "sources."},
        {DataKind::chart, "us",
         "Nothing does \u201ccategory charts\u201d for App Store, United States: choose a module for it in Settings "
         "\u2192 Data sources."},
        {DataKind::results, "gp-de",
         "Nothing does \u201csearch results\u201d for Google Play, Germany: choose a module for it in Settings \u2192 "
         "Data sources."},
    };
    // Failures come in two types: NoSourceRoute when the table has no entry, as for charts or
    // Google Play, and UnusableSource when an entry leads to something that cannot run.
    for (const Case &c : cases) {
        auto outcome = resolveDataSource(manager, table, c.market, c.kind);
        // Stays empty if a usable source comes back, and an empty message fails the check below.
        QString message;
        if (auto *none = std::get_if<NoSourceRoute>(&outcome))
            message = noSourceError(*none).message();
        else if (auto *unusable = std::get_if<UnusableSource>(&outcome))
            message = unusableSourceError(*unusable).message();
        EXPECT_TRUE(message.startsWith(c.message)) << message.toStdString();
    }
}

} // namespace
