/*
 * Answers questions about the installed modules by joining two inputs that each caller passes in:
 * the records in the settings and the modules the manager holds. moduleSettingValues is the base,
 * since set-up states, missing settings and source titles are built on its result.
 * paidSourcesOfCall sits on top and goes from an action name to a data kind, a market, the routed
 * source and at last the paid modules. Results are worked out anew at each call; the one thing
 * kept between calls is the constant table of tool names.
 */
#include "app/ai/actions/module_lookups.h"

#include "app/core/settings/module_setting.h"
#include "app/sources/markets/market_tables.h"
#include "app/sources/routing/source_routing.h"

#include <algorithm>

namespace quorvel {

namespace {

// The store tools in the order every list of them keeps.
const std::vector<std::pair<DataKind, QString>> &storeTools()
{
    // Built at the first call and shared from then on. Lookups walk it in both directions and stop
    // at the first match, so a kind or a name must not appear twice.
    static const std::vector<std::pair<DataKind, QString>> tools = {
        {DataKind::findApps, QStringLiteral("store_find_apps")}, {DataKind::cards, QStringLiteral("store_cards")},
        {DataKind::results, QStringLiteral("store_results")},    {DataKind::chart, QStringLiteral("store_chart")},
        {DataKind::hints, QStringLiteral("store_hints")},        {DataKind::listing, QStringLiteral("store_listing")},
    };
    return tools;
}

// Without a manifest the result stops at the record and the problem. An empty missing list
// therefore does not prove that a module is set up: look at manifest first.
ModuleSetup setupOf(const InstalledModule &installed, const LoadedModule &entry, const AppSettings &settings)
{
    ModuleSetup setup;
    setup.installed = installed;
    setup.manifest = entry.manifest;
    setup.problem = entry.error;
    if (!entry.manifest)
        return setup;
    setup.values = moduleSettingValues(*entry.manifest, settings);
    // Only secrets the manifest declares are listed, so a key saved for a setting the manifest
    // does not have is passed over.
    for (const ManifestSetting &setting : entry.manifest->settings)
        if (setting.secret && installed.keys.contains(setting.key))
            setup.savedSecrets.insert(setting.key);
    setup.missing = missingModuleSettings(*entry.manifest, installed, settings);
    return setup;
}

} // namespace

std::vector<ManifestSetting> missingModuleSettings(const ModuleManifest &manifest, const InstalledModule &installed,
                                                   const AppSettings &settings)
{
    const ModuleSettingsMap values = moduleSettingValues(manifest, settings);
    std::vector<ManifestSetting> missing;
    for (const ManifestSetting &setting : manifest.settings) {
        // A default counts as a value here, because moduleSettingValues has already filled it in:
        // a required plain setting with a default is never reported. For a secret only the saved
        // key counts, whatever default the manifest gives.
        const bool hasValue =
            setting.secret ? installed.keys.contains(setting.key) : values.find(setting.key) != nullptr;
        if (setting.required && !hasValue)
            missing.push_back(setting);
    }
    return missing;
}

ModuleSettingsMap moduleSettingValues(const ModuleManifest &manifest, const AppSettings &settings)
{
    ModuleSettingsMap values;
    for (const ManifestSetting &setting : manifest.settings) {
        if (setting.secret)
            continue;
        const ModuleSetting stored = toStoredSetting(setting);
        std::optional<ModuleSettingValue> value;
        // The saved value must pass checkedSettingValue for this setting. One that does not fit
        // leaves value empty, so the default takes over while the settings stay as they are.
        if (const ModuleSettingValue *saved = settings.moduleSettings.find(moduleSettingKey(stored)))
            value = checkedSettingValue(stored, *saved);
        if (!value)
            value = setting.defaultValue;
        // Saved values are looked up under moduleSettingKey, but the result uses the manifest's
        // own key, which is what missingModuleSettings searches by.
        if (value)
            values.set(setting.key, *value);
    }
    return values;
}

// Starts from the settings' records, so a module the manager holds without a record does not
// appear here, though moduleSetupOf still finds it.
std::vector<ModuleSetup> allModuleSetups(const ModuleManager &modules, const AppSettings &settings)
{
    std::vector<ModuleSetup> setups;
    for (const InstalledModule &installed : settings.modules) {
        if (const LoadedModule *entry = modules.module(installed.id))
            setups.push_back(setupOf(installed, *entry, settings));
    }
    return setups;
}

std::optional<ModuleSetup> moduleSetupOf(const ModuleManager &modules, const AppSettings &settings,
                                         const QString &moduleId)
{
    const LoadedModule *entry = modules.module(moduleId);
    if (!entry)
        return std::nullopt;
    // The settings' record carries the keys saved since the module was loaded.
    const auto record = std::find_if(settings.modules.begin(), settings.modules.end(),
                                     [&](const InstalledModule &installed) { return installed.id == moduleId; });
    // With no record in the settings, the one taken when the module was loaded stands in, so a
    // loaded module gets a setup either way.
    return setupOf(record == settings.modules.end() ? entry->installed : *record, *entry, settings);
}

// A module whose manifest could not be read is not counted as paid, and neither is one without a
// record in the settings.
std::set<QString> paidModuleIds(const ModuleManager &modules, const AppSettings &settings)
{
    std::set<QString> ids;
    for (const ModuleSetup &setup : allModuleSetups(modules, settings)) {
        if (setup.manifest && setup.manifest->spends)
            ids.insert(setup.installed.id);
    }
    return ids;
}

std::map<QString, ModuleSourceInfo> sourceInfosById(const ModuleManager &modules, const AppSettings &settings)
{
    std::map<QString, ModuleSourceInfo> infos;
    for (const QString &moduleId : modules.moduleIds()) {
        const LoadedModule *entry = modules.module(moduleId);
        if (!entry || !entry->manifest)
            continue;
        const ModuleSettingsMap values = moduleSettingValues(*entry->manifest, settings);
        // The values are worked out once per module and shared by its sources. emplace keeps the
        // first entry if two sources carry the same id.
        for (const auto &[sourceId, source] : entry->sources)
            infos.emplace(sourceId, moduleSourceInfoOf(source->manifest(), source->mode(), values));
    }
    return infos;
}

QString sourceDisplayName(const ModuleManager &modules, const AppSettings &settings, const QString &sourceId)
{
    const auto infos = sourceInfosById(modules, settings);
    if (const auto found = infos.find(sourceId); found != infos.end())
        return found->second.title;
    // Reached when the source itself is not loaded, for instance when its module has no manifest.
    // The module can still be known to the manager, so its name or id is tried before the bare
    // source id.
    if (const auto setup = moduleSetupOf(modules, settings, moduleIdOfSource(sourceId)))
        return setup->manifest ? setup->manifest->name : setup->installed.id;
    return sourceId;
}

std::optional<StoreSourceRef> routedStoreSource(const ModuleManager &modules, const AppSettings &settings,
                                                const QString &marketCode, DataKind kind)
{
    // routedSourceIdFor makes the decision. The two lookups below only fetch the day key of the
    // same route, by store and then by kind, and give none if either level is absent.
    const auto id = routedSourceIdFor(settings.sourceRoles, marketCode, kind, modulesById(modules));
    if (!id)
        return std::nullopt;
    const auto routes = settings.sourceRoles.find(storeOfMarketCode(marketCode));
    if (routes == settings.sourceRoles.end())
        return std::nullopt;
    const auto route = routes->second.find(kind);
    if (route == routes->second.end())
        return std::nullopt;
    return StoreSourceRef{*id, sourceDisplayName(modules, settings, *id), route->second.since};
}

QString storeToolName(DataKind kind)
{
    for (const auto &[toolKind, name] : storeTools()) {
        if (toolKind == kind)
            return name;
    }
    return QString();
}

std::optional<DataKind> storeToolKind(const QString &actionName)
{
    for (const auto &[kind, name] : storeTools()) {
        if (name == actionName)
            return kind;
    }
    return std::nullopt;
}

QStringList storeToolNames(const std::set<DataKind> &kinds)
{
    QStringList names;
    for (const auto &[kind, name] : storeTools()) {
        if (kinds.contains(kind))
            names.append(name);
    }
    return names;
}

QStringList paidSourcesOfCall(const ModuleManager &modules, const AppSettings &settings, const QString &action,
                              const ToolArgs &arguments)
{
    if (const auto kind = storeToolKind(action)) {
        // Only the find-apps tool takes a store and may leave the market out, in which case the
        // default market of that store is used. The other tools must name a market, or marketArg
        // throws.
        const QString market =
            *kind == DataKind::findApps ? storeMarketArg(arguments, settings).second : marketArg(arguments);
        // The routed id can carry a mode after the module id, while the paid set holds bare module
        // ids, so it is reduced before the comparison. A call with no route gives an empty list.
        const auto ref = routedStoreSource(modules, settings, market, *kind);
        if (!ref || !paidModuleIds(modules, settings).contains(moduleIdOfSource(ref->id)))
            return {};
        return {ref->name};
    }
    if (action == QStringLiteral("source_info")) {
        // Without a check the action asks no store.
        if (!toolArgBool(arguments, QStringLiteral("check"), false))
            return {};
        const QString source = toolArgOptionalText(arguments, QStringLiteral("source")).value_or(QString());
        const std::set<QString> paid = paidModuleIds(modules, settings);
        QStringList names;
        for (const ModuleSetup &setup : allModuleSetups(modules, settings)) {
            // An absent or blank source means every module, so a check without one names all the
            // paid modules. A paid id implies a manifest, which is why manifest can be read here
            // without a test.
            if ((source.isEmpty() || setup.installed.id == source) && paid.contains(setup.installed.id))
                names.append(setup.manifest->name);
        }
        return names;
    }
    return {};
}

} // namespace quorvel
