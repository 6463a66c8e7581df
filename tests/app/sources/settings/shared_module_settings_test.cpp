// The settings two modules share, each module's state, the stores it reads in their
// order, and the route the store table sets.
#include "sources_settings_fixture.h"

#include "app/sources/settings/route_choice.h"
#include "app/sources/settings/shared_module_settings.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Builds one setting from a key and a type. The title and the option texts are derived, so two
// settings with the same arguments compare equal: the option "us" becomes the pair "us" and "US",
// and the key "region" gets the title "region title".
ManifestSetting settingOf(const QString &key, SettingType type, std::vector<QString> options = {}, bool secret = false)
{
    ManifestSetting setting;
    setting.key = key;
    setting.title = key + QStringLiteral(" title");
    setting.type = type;
    for (const QString &option : options)
        setting.options.push_back({option, option.toUpper()});
    setting.secret = secret;
    return setting;
}

// Builds a module's setup as the functions under test receive it. The problem and the missing
// settings keep their defaults, so a test that needs a faulty setup fills them in afterwards.
ModuleSetupView setupOf(const QString &id, std::vector<ManifestSetting> settings, ModuleSettingsMap values = {})
{
    // manifestOf hands out a pointer to a const manifest, so it is copied here to let the settings
    // be put in.
    auto manifest = std::make_shared<ModuleManifest>(*manifestOf(id, {EStore::appStore}, {DataKind::results}));
    manifest->settings = std::move(settings);
    ModuleSetupView setup;
    setup.installed.id = id;
    setup.manifest = manifest;
    setup.values = std::move(values);
    return setup;
}

} // namespace

// Two modules share a setting when key and type agree and neither is secret. For a choice the
// options must agree as well, but their order does not count.
TEST(SharedModuleSettings, OnlyPlainSettingsOfOneKeyInTwoModulesAreShared)
{
    struct Case
    {
        const char *name;
        ManifestSetting first;
        ManifestSetting second;
        bool shared;
    };
    const std::vector<Case> cases{
        {"a choice with its options in another order", settingOf("region", SettingType::choice, {"us", "eu"}),
         settingOf("region", SettingType::choice, {"eu", "us"}), true},
        {"text and choice", settingOf("region", SettingType::text),
         settingOf("region", SettingType::choice, {"eu", "us"}), false},
        {"a secret of one key", settingOf("apiKey", SettingType::text, {}, true),
         settingOf("apiKey", SettingType::text, {}, true), false},
        {"two toggles", settingOf("fast", SettingType::toggle), settingOf("fast", SettingType::toggle), true},
    };
    for (const Case &c : cases) {
        // Module c has no settings and must not turn up among the names. The stored value for
        // "region" goes to module a in each case, also where the key is another one.
        const auto shared = sharedModuleSettings(
            {setupOf("a", {c.first}, {{"region", QString("eu")}}), setupOf("b", {c.second}), setupOf("c", {})});
        // The assertion stops the test on a wrong size, because front() below needs an element.
        ASSERT_EQ(shared.size(), c.shared ? 1u : 0u) << c.name;
        if (c.shared) {
            EXPECT_EQ(shared.front().moduleNames, (QStringList{"Module a", "Module b"})) << c.name;
            // In the first case the two modules list their options in opposite orders, so this
            // comparison shows that module a's order is the one kept.
            EXPECT_EQ(shared.front().setting, c.first) << "the first module's setting: " << c.name;
        }
    }
    const auto region = sharedModuleSettings(
        {setupOf("a", {settingOf("region", SettingType::choice, {"us", "eu"})}, {{"region", QString("eu")}}),
         setupOf("b", {settingOf("region", SettingType::choice, {"eu", "us"})})});
    ASSERT_EQ(region.size(), 1u);
    // The key joins name, type and options. Module a lists us before eu, yet the key reads
    // "eu,us", so it does not depend on which module comes first.
    EXPECT_EQ(sharedSettingKeys(region), std::set<QString>{"region:choice:eu,us"});
    // Only module a has a stored value, and the shared setting takes it over.
    EXPECT_EQ(region.front().value, ModuleSettingValue(QString("eu")));
}

TEST(ModuleStates, TheFirstConditionThatHoldsNamesTheState)
{
    // This setup has a manifest, so the problem text alone makes it broken.
    ModuleSetupView broken = setupOf("a", {});
    broken.problem = QStringLiteral("no manifest");
    // Here no problem is set and the manifest pointer stays null, which must also count as broken.
    ModuleSetupView noManifest;
    noManifest.installed.id = "b";
    // The plain setting comes first in the list, yet the secret one decides the state: a missing
    // key ranks above a missing setting.
    ModuleSetupView needsKey = setupOf("c", {});
    needsKey.missing = {settingOf("region", SettingType::text), settingOf("apiKey", SettingType::text, {}, true)};
    ModuleSetupView needsSetting = setupOf("d", {});
    needsSetting.missing = {settingOf("region", SettingType::text)};
    const std::vector<std::pair<ModuleSetupView, ModuleState>> cases{{broken, ModuleState::broken},
                                                                     {noManifest, ModuleState::broken},
                                                                     {needsKey, ModuleState::needsKey},
                                                                     {needsSetting, ModuleState::needsSetting},
                                                                     {setupOf("e", {}), ModuleState::works}};
    for (const auto &[setup, state] : cases)
        EXPECT_EQ(moduleStateOf(setup), state) << setup.installed.id.toStdString();
    // The name is kept in the manifest, so without one the module's id is shown.
    EXPECT_EQ(moduleDisplayName(noManifest), "b");
}

TEST(ModuleStores, TheThreeStoresInTheirOrder)
{
    // The stores are given in reverse, and the result must still put appStore before ruStore.
    EXPECT_EQ(enabledStoresOf(*manifestOf("x", {EStore::ruStore, EStore::appStore}, {})),
              (std::vector<EStore>{EStore::appStore, EStore::ruStore}));
    EXPECT_TRUE(enabledStoresOf(*manifestOf("y", {}, {})).empty());
}

// Runs three changes of one route through the real settings file: set, set again with a later day,
// then removed. Only the first and the last may save.
TEST_F(SourcesSettingsFixture, ARouteChosenInTheStoreTableIsSavedFromTheDayGiven)
{
    int saves = 0;
    // Connected before the first change so that no save goes uncounted.
    QObject::connect(&settings, &SettingsStore::settingsChanged, [&] { ++saves; });
    awaitTask(setSourceRoute(settings, EStore::googlePlay, DataKind::cards, QString("astro"), "2026-03-04"));
    EXPECT_EQ(settings.current().sourceRoles.at(EStore::googlePlay).at(DataKind::cards),
              (SourceRoute{"astro", "2026-03-04"}));
    // The signal is waited for, as it need not have arrived when the awaited task ends.
    ASSERT_TRUE(spinUntil([&] { return saves == 1; }));
    // The same module again keeps its old day and saves nothing.
    awaitTask(setSourceRoute(settings, EStore::googlePlay, DataKind::cards, QString("astro"), "2026-03-09"));
    EXPECT_EQ(settings.current().sourceRoles.at(EStore::googlePlay).at(DataKind::cards).since, "2026-03-04");
    // No module means that the route is taken out, and the day passed along is not kept.
    awaitTask(setSourceRoute(settings, EStore::googlePlay, DataKind::cards, std::nullopt, "2026-03-09"));
    const auto &routes = settings.current().sourceRoles;
    // Passes whether the store's whole entry is gone or only the one kind in it. The contains call
    // comes first because at() throws on a missing key.
    EXPECT_FALSE(routes.contains(EStore::googlePlay) && routes.at(EStore::googlePlay).contains(DataKind::cards));
    ASSERT_TRUE(spinUntil([&] { return saves == 2; }));
    // Three calls have been made by now, and the repeated one must not have added a third save.
    EXPECT_EQ(saves, 2);
}
