// The actions' view of the installed modules, over a real module manager loading module
// folders: the python store module, two paid modules written here, a folder without a
// manifest, and a record the manager does not hold.
#include "app/ai/actions/module_lookups.h"
#include "app/core/settings/module_setting.h"
#include "app/core/util/operation_error.h"
#include "app/sources/routing/source_routing.h"
#include "app/texts/translation_settings.h"

#include "tests/app/sources/fake_store.h"
#include "tests/support/await_task.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace quorvel;
using namespace std::chrono_literals;

namespace {

// A paid module: a mode for results and hints, paced by a choice setting, and a mode
// for listings.
const char *paidReaderManifest = R"({
  "format": "quorvel-module", "version": 1,
  "module": {"id": "paid-reader", "name": "Paid reader", "version": "2.1", "spends": true,
             "description": "Reads the App Store for money."},
  "settings": [
    {"key": "plan", "type": "choice", "options": [{"value": "free", "title": "Free"}, {"value": "pro", "title": "Pro"}],
     "default": "free"},
    {"key": "region", "title": "Region", "required": true},
    {"key": "count", "type": "number"},
    {"key": "token", "title": "Token", "secret": true, "required": true}
  ],
  "run": {"command": ["python3", "reader.py"]},
  "reads": {"stores": ["appStore"], "operations": ["results", "hints", "listing"]},
  "results": {"depth": 20, "cards": "ids"},
  "modes": {
    "fast": {"title": "Fast", "operations": ["results", "hints"],
             "limit": {"every": 2, "apart": {"hints": 5}, "when": {"plan": {"pro": {"every": 0.5}}}}},
    "slow": {"title": "Slow", "operations": ["listing"], "limit": {"every": 10}}
  }
})";

// It has no modes, so its source goes by the module's bare id. It serves a single Google Play
// market, which lets the tests tell a routed module from one that really serves the market asked
// about.
const char *paidTwoManifest = R"({
  "format": "quorvel-module", "version": 1,
  "module": {"id": "paid-two", "name": "Paid two", "spends": true, "description": "Suggestions for money."},
  "run": {"command": ["python3", "two.py"]},
  "reads": {"stores": ["googlePlay"], "markets": ["gp-de"], "operations": ["hints"]},
  "limit": {"every": 1}
})";

// moduleSettingKey() takes a whole ModuleSetting, so the tests store a value under a declaration
// with the type and options of the manifest's setting, not under its bare name.
ModuleSetting storedOf(const QString &key, ModuleSetting::Type type, QStringList options = {})
{
    ModuleSetting setting;
    setting.key = key;
    setting.type = type;
    setting.options = std::move(options);
    return setting;
}

// Keeps the settings and the loaded manager apart: the settings list five modules, the manager is
// given four. The tests change m_settings after SetUp() without applying it again, so a changed
// answer comes from the settings passed to the lookup, not from a reload.
class ModuleLookups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeModule("paid-reader", paidReaderManifest);
        writeModule("paid-two", paidTwoManifest);
        // A folder without a manifest: the module is held by the manager, but with a problem in
        // place of a manifest.
        QDir(m_folder.path()).mkpath("broken");
        // The settings' order, which every list keeps: not the ids' order.
        m_settings.modules = {
            {"paid-two", m_folder.filePath("paid-two"), {}, std::nullopt},
            {"python-store", test::fixtureModule("python-store"), {}, std::nullopt},
            {"paid-reader", m_folder.filePath("paid-reader"), {}, std::nullopt},
            {"broken", m_folder.filePath("broken"), {}, std::nullopt},
            {"ghost", m_folder.filePath("ghost"), {}, std::nullopt},
        };
        // A choice stored with a value it no longer has, a text stored as a number.
        m_settings.moduleSettings.set(moduleSettingKey(storedOf("plan", ModuleSetting::Type::choice, {"pro", "free"})),
                                      QStringLiteral("gold"));
        m_settings.moduleSettings.set(moduleSettingKey(storedOf("region", ModuleSetting::Type::text)), 5.0);
        m_settings.moduleSettings.set(moduleSettingKey(storedOf("count", ModuleSetting::Type::number)), 3.0);
        // The map is shared by the modules, yet a setup takes from it just what its manifest
        // declares: this value turns up for python-store and not for paid-reader.
        m_settings.moduleSettings.set(moduleSettingKey(storedOf("storeUrl", ModuleSetting::Type::text)),
                                      QStringLiteral("http://127.0.0.1:9"));
        // The routes differ in what they name: a module that has modes, one without, an id nobody
        // installed, and a mode outright. For the App Store, findApps and chart stay without a
        // route.
        route(EStore::appStore, DataKind::results, "paid-reader");
        route(EStore::appStore, DataKind::cards, "python-store");
        route(EStore::appStore, DataKind::listing, "gone/mode");
        route(EStore::appStore, DataKind::hints, "paid-reader/fast");
        route(EStore::googlePlay, DataKind::results, "python-store");
        route(EStore::googlePlay, DataKind::hints, "paid-two");
        // Loaded without "ghost": the manager holds no module of that id.
        std::vector<InstalledModule> loaded(m_settings.modules.begin(), m_settings.modules.end() - 1);
        // The lookups are plain calls that await nothing, so loading has to be over before a test
        // starts.
        test::awaitTask(m_manager.applySettings(loaded, m_settings.moduleSettings));
    }

    // Has to run before applySettings(), which loads the folders. The file is closed on return, so
    // the manifest is complete by then.
    void writeModule(const QString &id, const char *manifest)
    {
        QDir(m_folder.path()).mkpath(id);
        QFile file(QDir(m_folder.filePath(id)).filePath("quorvel-module.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(manifest);
    }

    // replaceStoreRoutes() returns the new roles, which are stored back so that the routes add up.
    // The fixed date comes back as the last field of the StoreSourceRefs expected in
    // RoutedStoreSources.
    void route(EStore store, DataKind kind, const QString &source)
    {
        m_settings.sourceRoles =
            replaceStoreRoutes(m_settings.sourceRoles, store, kind, SourceRoute{source, "2026-01-05"});
    }

    // Declared before the manager, so the folder is deleted after the manager that loaded from it
    // is gone.
    QTemporaryDir m_folder;
    AppSettings m_settings;
    // The callback answers nullopt whatever it is asked. The tests still see "token" as saved once
    // the module's record lists it, so savedSecrets follows the record's keys and not this
    // callback.
    ModuleManager m_manager{[](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }, {}};
};

// Keeps the order of entries(), so the tests can check the order of the values as well as which
// are there.
QStringList keysOf(const ModuleSettingsMap &values)
{
    QStringList keys;
    for (const auto &[key, value] : values.entries())
        keys.append(key);
    return keys;
}

QStringList titlesOf(const std::vector<ManifestSetting> &settings)
{
    QStringList titles;
    for (const ManifestSetting &setting : settings)
        titles.append(setting.title);
    return titles;
}

} // namespace

TEST_F(ModuleLookups, SetupsFollowTheSettingsOrderAndLeaveOutWhatIsNotHeld)
{
    const auto setups = allModuleSetups(m_manager, m_settings);
    QStringList ids;
    for (const ModuleSetup &setup : setups)
        ids.append(setup.installed.id);
    // "broken" stays, since the manager holds it even without a manifest; "ghost" is in the
    // settings but was not loaded, so it drops out.
    EXPECT_EQ(ids, QStringList({"paid-two", "python-store", "paid-reader", "broken"}));
    EXPECT_FALSE(moduleSetupOf(m_manager, m_settings, "ghost"));

    const auto broken = moduleSetupOf(m_manager, m_settings, "broken");
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken->manifest);
    ASSERT_TRUE(broken->problem);
    EXPECT_FALSE(broken->problem->isEmpty());
    // With no manifest there are no declared settings, so nothing can be missing, saved or valued.
    EXPECT_TRUE(broken->missing.empty());
    EXPECT_TRUE(broken->savedSecrets.empty());
    EXPECT_TRUE(broken->values.isEmpty());

    const auto store = moduleSetupOf(m_manager, m_settings, "python-store");
    ASSERT_TRUE(store && store->manifest);
    EXPECT_FALSE(store->problem);
    EXPECT_TRUE(store->missing.empty());
    // An ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(store->values.find("storeUrl"), nullptr);
    EXPECT_EQ(std::get<QString>(*store->values.find("storeUrl")), "http://127.0.0.1:9");
}

TEST_F(ModuleLookups, PlainValuesFallBackToTheDefaultAndSecretsNeedASavedKey)
{
    auto reader = moduleSetupOf(m_manager, m_settings, "paid-reader");
    ASSERT_TRUE(reader && reader->manifest);
    // "gold" is no option: the default; 5 is no text and there is no default: left out.
    EXPECT_EQ(keysOf(reader->values), QStringList({"plan", "count"}));
    EXPECT_EQ(std::get<QString>(*reader->values.find("plan")), "free");
    EXPECT_EQ(std::get<double>(*reader->values.find("count")), 3.0);
    // Region is required and its stored number does not count as a text; Token is required and has
    // no saved key. Plan has a default and count is not required, so neither is listed.
    EXPECT_EQ(titlesOf(reader->missing), QStringList({"Region", "Token"}));
    EXPECT_TRUE(reader->savedSecrets.empty());

    // Index 2 is paid-reader in the order SetUp() lists the modules.
    m_settings.modules[2].keys = {"token"};
    m_settings.moduleSettings.set(moduleSettingKey(storedOf("region", ModuleSetting::Type::text)),
                                  QStringLiteral("eu"));
    m_settings.moduleSettings.set(moduleSettingKey(storedOf("plan", ModuleSetting::Type::choice, {"free", "pro"})),
                                  QStringLiteral("pro"));
    // A setup is a snapshot, so it has to be asked for again after the settings change.
    reader = moduleSetupOf(m_manager, m_settings, "paid-reader");
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->missing.empty());
    EXPECT_EQ(reader->savedSecrets, std::set<QString>{"token"});
    // With a proper text stored, region now takes its place between plan and count, as the
    // manifest declares them.
    EXPECT_EQ(keysOf(reader->values), QStringList({"plan", "region", "count"}));
    EXPECT_EQ(std::get<QString>(*reader->values.find("plan")), "pro");
    // A secret never shows among the values, saved or not.
    EXPECT_EQ(reader->values.find("token"), nullptr);
}

TEST_F(ModuleLookups, SourcesAndTheirNames)
{
    // Both have "spends" in their manifests; "broken" has no manifest to say so.
    EXPECT_EQ(paidModuleIds(m_manager, m_settings), std::set<QString>({"paid-reader", "paid-two"}));

    auto infos = sourceInfosById(m_manager, m_settings);
    QStringList ids;
    for (const auto &[id, info] : infos)
        ids.append(id);
    // A module with modes gives one source per mode, as id/mode, and none under its bare id; a
    // module without modes is one source by itself. "broken" gives none. The list is in the order
    // of the ids, unlike the setups.
    EXPECT_EQ(ids, QStringList({"paid-reader/fast", "paid-reader/slow", "paid-two", "python-store"}));
    EXPECT_EQ(infos.at("paid-reader/fast").title, QStringLiteral("Paid reader \u00B7 Fast"));
    EXPECT_EQ(infos.at("paid-reader/fast").pause.every, 2s); // the stored "gold" is no plan: free
    // Hints have a pause of their own, 5 s, beside the 2 s of the mode.
    EXPECT_EQ(infos.at("paid-reader/fast").pause.apart.at(DataKind::hints), 5s);
    m_settings.moduleSettings.set(moduleSettingKey(storedOf("plan", ModuleSetting::Type::choice, {"free", "pro"})),
                                  QStringLiteral("pro"));
    infos = sourceInfosById(m_manager, m_settings);
    // The manifest's "when" now applies: plan "pro" puts 0.5 s in place of 2 s. The pause is
    // worked out from the settings passed in, without loading the module again.
    EXPECT_EQ(infos.at("paid-reader/fast").pause.every, 500ms);

    struct Case
    {
        QString id;
        QString name;
    };
    // The name falls back in steps: module and mode, the module's name, the module's id, and last
    // the text as given. "broken/mode" loses its mode because "broken" is held, while "nobody/x"
    // stays whole because no such module is known.
    const Case names[] = {
        {"paid-reader/slow", QStringLiteral("Paid reader \u00B7 Slow")},
        {"paid-reader/renamed", "Paid reader"}, // no such mode: the module's name
        {"python-store", "Python store"},
        {"broken", "broken"}, // no manifest: the id
        {"broken/mode", "broken"},
        {"ghost", "ghost"},
        {"nobody/x", "nobody/x"},
    };
    for (const Case &c : names)
        EXPECT_EQ(sourceDisplayName(m_manager, m_settings, c.id), c.name) << c.id.toStdString();
}

TEST_F(ModuleLookups, RoutedStoreSources)
{
    struct Case
    {
        QString market;
        DataKind kind;
        // Empty when no source answers for the market and kind, be it for want of a route or
        // because the routed module does not read that market.
        std::optional<StoreSourceRef> ref;
    };
    // Routes are set per store, but the question names a market: "us" and "de" both lead to the
    // App Store's routes, the "gp-" markets to Google Play's. No route was set for the store of
    // "rs-ru".
    const Case cases[] = {
        // A route naming the module answers with its mode that does the kind.
        {"us", DataKind::results,
         StoreSourceRef{"paid-reader/fast", QStringLiteral("Paid reader \u00B7 Fast"), "2026-01-05"}},
        {"de", DataKind::hints,
         StoreSourceRef{"paid-reader/fast", QStringLiteral("Paid reader \u00B7 Fast"), "2026-01-05"}},
        {"us", DataKind::cards, StoreSourceRef{"python-store", "Python store", "2026-01-05"}},
        // A module the manager does not hold keeps its id, and is named by it.
        {"us", DataKind::listing, StoreSourceRef{"gone/mode", "gone/mode", "2026-01-05"}},
        {"us", DataKind::findApps, std::nullopt}, // no route
        {"gp-us", DataKind::hints, std::nullopt}, // the routed module reads only gp-de
        {"gp-de", DataKind::hints, StoreSourceRef{"paid-two", "Paid two", "2026-01-05"}},
        {"rs-ru", DataKind::results, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(routedStoreSource(m_manager, m_settings, c.market, c.kind), c.ref)
            << c.market.toStdString() << " " << enumName(c.kind).toStdString();
}

TEST(StoreToolNames, KeepTheToolOrder)
{
    // The argument is a set, so the order written here does not matter: listing is given first and
    // comes out last.
    EXPECT_EQ(storeToolNames({DataKind::listing, DataKind::findApps, DataKind::chart}),
              QStringList({"store_find_apps", "store_chart", "store_listing"}));
    const auto kinds = enumMembers<DataKind>();
    // Passes the whole enum, so a new DataKind that gets a tool name fails here until it is added
    // in its place.
    EXPECT_EQ(storeToolNames(std::set<DataKind>(kinds.begin(), kinds.end())),
              QStringList(
                  {"store_find_apps", "store_cards", "store_results", "store_chart", "store_hints", "store_listing"}));
    EXPECT_TRUE(storeToolNames({}).isEmpty());
    // The way back from name to kind; a tool that does not read a store has no kind.
    EXPECT_EQ(storeToolKind("store_hints"), DataKind::hints);
    EXPECT_FALSE(storeToolKind("source_info"));
}

TEST_F(ModuleLookups, PaidSourcesOfACall)
{
    struct Case
    {
        const char *action;
        const char *arguments;
        QStringList names;
    };
    // A store tool names the routed source, mode included, while source_info names whole modules,
    // in the order of the settings. For source_info nothing is paid unless check is true. A blank
    // source means all modules, blanks around an id are trimmed, and an id with a mode matches no
    // module.
    const Case cases[] = {
        {"store_results", R"({"market": "us"})", {QStringLiteral("Paid reader \u00B7 Fast")}},
        {"store_hints", R"({"market": "us", "term": "ch"})", {QStringLiteral("Paid reader \u00B7 Fast")}},
        {"store_cards", R"({"market": "us"})", {}}, // routed to a module that does not spend
        {"store_results", R"({"market": "gp-us"})", {}},
        {"store_hints", R"({"market": "gp-us"})", {}}, // the paid module does not serve gp-us
        {"store_hints", R"({"market": "gp-de"})", {"Paid two"}},
        {"store_listing", R"({"market": "us"})", {}}, // a module not held never counts as paid
        {"store_find_apps", R"({"store": "appStore"})", {}}, // no route
        {"source_info", R"({})", {}},
        {"source_info", R"({"check": false})", {}},
        {"source_info", R"({"check": null})", {}},
        {"source_info", R"({"check": true})", {"Paid two", "Paid reader"}},
        {"source_info", R"({"check": true, "source": ""})", {"Paid two", "Paid reader"}},
        {"source_info", R"({"check": true, "source": " paid-reader "})", {"Paid reader"}},
        {"source_info", R"({"check": true, "source": "python-store"})", {}},
        {"source_info", R"({"check": true, "source": "paid-reader/fast"})", {}},
        {"apps_list", R"({"check": true})", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(paidSourcesOfCall(m_manager, m_settings, c.action, ToolArgs::parse(c.arguments)), c.names)
            << c.action << " " << c.arguments;
}

TEST_F(ModuleLookups, PaidSourcesPassTheReadersErrorsOn)
{
    struct Case
    {
        const char *action;
        const char *arguments;
        const char *message;
    };
    // A missing argument and a wrong one read differently. The store's name is compared with its
    // case, the text "true" is no boolean, and a market does not stand in for the store that
    // store_find_apps needs.
    const Case cases[] = {
        {"store_results", R"({})", "market is missing."},
        {"store_results", R"({"market": "xx-zz"})", "market has a wrong value."},
        {"store_find_apps", R"({"market": "us"})", "store is missing."},
        {"store_find_apps", R"({"store": "AppStore"})", "store has a wrong value."},
        {"source_info", R"({"check": "true"})", "check has a wrong value."},
        {"source_info", R"({"check": true, "source": 5})", "source has a wrong value."},
    };
    for (const Case &c : cases) {
        try {
            // The result is dropped: the call is expected to throw while reading its arguments.
            paidSourcesOfCall(m_manager, m_settings, c.action, ToolArgs::parse(c.arguments));
            ADD_FAILURE() << c.action << " " << c.arguments << " was taken";
        } catch (const OperationError &error) {
            EXPECT_EQ(error.kind(), EActionFailure::invalid) << c.arguments;
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message)) << c.arguments;
        }
    }
}
