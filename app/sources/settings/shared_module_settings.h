#pragma once

// What the data-sources page works out of the modules' set-up: the plain settings two
// or more modules share (one stored value serves them all) and each module's state.

#include "app/core/settings/app_settings.h"
#include "app/sources/modules/module_manifest.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace quorvel {

// One module as the page sees it: its record, its manifest (none when it does not
// load), why it does not load, and the state of its settings.
struct ModuleSetupView
{
    InstalledModule installed;
    std::shared_ptr<const ModuleManifest> manifest;
    std::optional<QString> problem;
    std::vector<ManifestSetting> missing; // required settings without a value
    std::set<QString> savedSecrets;
    ModuleSettingsMap values; // plain settings only
};

struct SharedModuleSetting
{
    QStringList moduleNames; // in module order
    ManifestSetting setting; // as the first of them declares it
    std::optional<ModuleSettingValue> value; // the first module's current value
};

// The manifest's name, else the module id.
QString moduleDisplayName(const ModuleSetupView &setup);

// Plain settings declared under one stored key by two or more modules, in the order
// first seen. Secret settings are never shared: each module keeps its own key.
std::vector<SharedModuleSetting> sharedModuleSettings(const std::vector<ModuleSetupView> &setups);
std::set<QString> sharedSettingKeys(const std::vector<SharedModuleSetting> &shared);

enum class ModuleState { broken, needsKey, needsSetting, works };
ModuleState moduleStateOf(const ModuleSetupView &setup);

// App Store, Google Play, RuStore, those the manifest reads.
std::vector<EStore> enabledStoresOf(const ModuleManifest &manifest);

} // namespace quorvel
