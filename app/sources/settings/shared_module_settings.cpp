/*
 * Derives what the page shows from the modules' set-up, without changing it. Settings are matched
 * across modules by their stored key, the same key sharedSettingKeys gives back, so a caller can
 * tell which settings are already shown as shared.
 */
#include "app/sources/settings/shared_module_settings.h"

#include "app/core/settings/module_setting.h"

#include <map>

namespace quorvel {

QString moduleDisplayName(const ModuleSetupView &setup)
{
    if (setup.manifest && !setup.manifest->name.isEmpty())
        return setup.manifest->name;
    return setup.installed.id;
}

std::vector<SharedModuleSetting> sharedModuleSettings(const std::vector<ModuleSetupView> &setups)
{
    std::vector<SharedModuleSetting> seen;
    // Maps a stored key to a position in seen; a pointer would dangle once the vector grows.
    std::map<QString, std::size_t> byKey;
    for (const ModuleSetupView &setup : setups) {
        if (!setup.manifest)
            continue;
        for (const ManifestSetting &setting : setup.manifest->settings) {
            if (setting.secret)
                continue;
            const QString key = moduleSettingKey(toStoredSetting(setting));
            auto found = byKey.find(key);
            if (found != byKey.end()) {
                seen[found->second].moduleNames.append(moduleDisplayName(setup));
                continue;
            }
            SharedModuleSetting shared;
            shared.moduleNames = {moduleDisplayName(setup)};
            shared.setting = setting;
            // Only the first module to declare the key supplies the value and the declaration;
            // later ones just add their names.
            if (const ModuleSettingValue *value = setup.values.find(setting.key))
                shared.value = *value;
            // The size is read before the push, so it is the index the new entry will get: 0 for
            // the first.
            byKey.emplace(key, seen.size());
            seen.push_back(std::move(shared));
        }
    }
    std::vector<SharedModuleSetting> shared;
    // If A declares x and y and B declares x, only x is kept, with the names A and B. Entries are
    // moved out, so seen must not be read after this loop.
    for (SharedModuleSetting &entry : seen)
        if (entry.moduleNames.size() >= 2)
            shared.push_back(std::move(entry));
    return shared;
}

std::set<QString> sharedSettingKeys(const std::vector<SharedModuleSetting> &shared)
{
    std::set<QString> keys;
    for (const SharedModuleSetting &entry : shared)
        keys.insert(moduleSettingKey(toStoredSetting(entry.setting)));
    return keys;
}

ModuleState moduleStateOf(const ModuleSetupView &setup)
{
    // A problem outweighs the rest, even when a manifest is present.
    if (setup.problem || !setup.manifest)
        return ModuleState::broken;
    // All missing settings are searched for a secret first, so one missing key and one missing
    // plain setting give needsKey whatever their order.
    for (const ManifestSetting &setting : setup.missing)
        if (setting.secret)
            return ModuleState::needsKey;
    if (!setup.missing.empty())
        return ModuleState::needsSetting;
    return ModuleState::works;
}

std::vector<EStore> enabledStoresOf(const ModuleManifest &manifest)
{
    std::vector<EStore> stores;
    // The fixed list sets the order of the result, not the manifest.
    for (EStore store : {EStore::appStore, EStore::googlePlay, EStore::ruStore})
        if (manifest.readsStores.contains(store))
            stores.push_back(store);
    return stores;
}

} // namespace quorvel
