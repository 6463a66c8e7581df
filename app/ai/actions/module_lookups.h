#pragma once

#include "app/ai/actions/tool_arguments.h"
#include "app/core/settings/app_settings.h"
#include "app/sources/modules/module_manifest.h"
#include "app/sources/routing/module_source_info.h"
#include "app/sources/runtime/module_manager.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace quorvel {

// The read-only view the actions take of the installed modules: each is read from the
// module manager and the settings as they stand at the call, and changes nothing.

// The set-up state of one installed module at the moment it was taken; a later reload
// does not change it.
struct ModuleSetup
{
    InstalledModule installed; // the settings' record: keys are the secrets saved
    std::shared_ptr<const ModuleManifest> manifest; // none: the files gave no usable manifest
    std::optional<QString> problem;
    // Required settings without a value (a plain one absent from values, a secret one
    // whose key is not saved), in manifest order.
    std::vector<ManifestSetting> missing;
    std::set<QString> savedSecrets;
    ModuleSettingsMap values; // the plain settings only
};

// The source that answers one store tool in one market.
struct StoreSourceRef
{
    QString id; // a module id, or "<module>/<mode>"
    QString name;
    QString since; // the route's day key

    bool operator==(const StoreSourceRef &) const = default;
};

// One per module record of the settings, in their order; records the manager does not
// hold are left out.
std::vector<ModuleSetup> allModuleSetups(const ModuleManager &modules, const AppSettings &settings);
std::optional<ModuleSetup> moduleSetupOf(const ModuleManager &modules, const AppSettings &settings,
                                         const QString &moduleId);
// The plain settings by key: the stored value when it fits the setting, else its
// default; a setting with neither is left out. Secret settings never appear.
ModuleSettingsMap moduleSettingValues(const ModuleManifest &manifest, const AppSettings &settings);
// The manifest's required settings that have no value yet (a plain one absent from the
// settings, a secret one whose key the installed record does not list), in its order.
std::vector<ManifestSetting> missingModuleSettings(const ModuleManifest &manifest, const InstalledModule &installed,
                                                   const AppSettings &settings);
// The installed modules whose manifest says they spend money.
std::set<QString> paidModuleIds(const ModuleManager &modules, const AppSettings &settings);
// The source routed for the market's store and the kind, when its module serves the market.
std::optional<StoreSourceRef> routedStoreSource(const ModuleManager &modules, const AppSettings &settings,
                                                const QString &marketCode, DataKind kind);
// A loaded source's title, else its module's name (or id), else the id itself.
QString sourceDisplayName(const ModuleManager &modules, const AppSettings &settings, const QString &sourceId);
// Every loaded source of every module, under the current plain settings.
std::map<QString, ModuleSourceInfo> sourceInfosById(const ModuleManager &modules, const AppSettings &settings);

// "store_find_apps", "store_cards", "store_results", "store_chart", "store_hints", "store_listing".
QString storeToolName(DataKind kind);
// The data kind of a store tool's action name; none for any other action.
std::optional<DataKind> storeToolKind(const QString &actionName);
// The tool names of the kinds, always in the order above.
QStringList storeToolNames(const std::set<DataKind> &kinds);

// The display names of the paid modules that the call would ask. The argument readers'
// errors pass to the caller.
QStringList paidSourcesOfCall(const ModuleManager &modules, const AppSettings &settings, const QString &action,
                              const ToolArgs &arguments);

} // namespace quorvel
