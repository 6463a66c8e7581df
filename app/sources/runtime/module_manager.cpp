/*
 * Turns installed modules into instances and sources, and replaces them when the settings change.
 * followSettings and applySettings lead to loadModule, which reads the folder, builds the instance
 * for the manifest's kind and adds a source for each mode. Replaced instances are disposed after
 * the new ones can be looked up. Secrets read for a call are remembered by module id, and
 * publishLog masks log lines with them. After stopModuleManager, applySettings loads nothing and
 * gives false.
 */
#include "app/sources/runtime/module_manager.h"

#include <QPointer>

#include "app/core/settings/module_setting.h"
#include "app/sources/calls/module_texts.h"
#include "app/sources/calls/secret_mask.h"
#include "app/sources/modules/manifest_file.h"
#include "app/sources/runtime/command_module_instance.h"
#include "app/sources/runtime/mcp_module_instance.h"
#include "platform/diagnostics/log.h"

#include <QDir>
#include <QFileInfo>

namespace quorvel {

ModuleManifest readModuleFolder(const QString &path)
{
    if (!QFileInfo(path).isDir())
        throw ModuleLoadError(moduleText("errors.modules.noFolder", {{"path", path}}));
    // Checked before the read, so that a folder without a manifest gets its own message.
    if (!QFileInfo::exists(QDir(path).filePath(QString::fromLatin1(manifestFileName))))
        throw ModuleLoadError(
            moduleText("errors.modules.noManifest", {{"path", QString::fromLatin1(manifestFileName)}}));
    auto read = readManifestFile(path);
    // The read gives a manifest or the text of its problem. The text is thrown here, so loadModule
    // has a single failure type to catch.
    if (auto *problem = std::get_if<QString>(&read))
        throw ModuleLoadError(*problem);
    return std::get<ModuleManifest>(std::move(read));
}

ModuleManager::ModuleManager(SecretReader secrets, QStringList searchFolders, QObject *parent)
    : QObject(parent)
    , m_secrets(std::move(secrets))
    , m_searchFolders(std::move(searchFolders))
{}

ModuleManager::~ModuleManager() = default;

ModuleSettingsMap ModuleManager::moduleSettingValues(const ModuleManifest &manifest) const
{
    ModuleSettingsMap values;
    for (const ManifestSetting &setting : manifest.settings) {
        // Secret settings stay out, even one with a default; moduleSettingsAndSecrets adds those
        // that are saved.
        if (setting.secret)
            continue;
        const ModuleSetting stored = toStoredSetting(setting);
        std::optional<ModuleSettingValue> value;
        if (const auto *saved = m_lastSettings.find(moduleSettingKey(stored)))
            value = checkedSettingValue(stored, *saved);
        // Reached with no value when nothing is stored or the stored value did not fit. Without a
        // default the key stays absent.
        if (!value)
            value = setting.defaultValue;
        if (value)
            values.set(setting.key, *value);
    }
    return values;
}

// Both parameters come by value: the coroutine frame then owns them, and they stay valid while the
// secret reader is awaited.
QCoro::Task<ModuleValues> ModuleManager::moduleSettingsAndSecrets(InstalledModule installed,
                                                                  std::shared_ptr<const ModuleManifest> manifest) const
{
    ModuleValues values;
    values.plain = moduleSettingValues(*manifest);
    values.withSecrets = values.plain;
    for (const ManifestSetting &setting : manifest->settings) {
        // Only secrets whose key the installed entry lists are asked for. Key "token" of module
        // "ads" is read from the entry "module/ads/token".
        if (!setting.secret || !installed.keys.contains(setting.key) || !m_secrets)
            continue;
        const auto secret =
            co_await m_secrets(QStringLiteral("module/") + installed.id + QLatin1Char('/') + setting.key);
        // An empty secret counts as not saved: its key stays absent, so callWithRequest reports it
        // as missing when the setting is required.
        if (secret && !secret->isEmpty()) {
            values.withSecrets.set(setting.key, *secret);
            values.secrets.append(*secret);
        }
    }
    co_return values;
}

void ModuleManager::publishLog(const QString &moduleId, const QString &text, const QStringList &secrets)
{
    // Masked once, before both outlets, so the log and the signal's listeners get the same text.
    const QString masked = maskSecrets(text, secrets);
    logEvent(("Module " + moduleId).toStdString(), masked.toStdString());
    emit moduleLog(masked, moduleId);
}

LoadedModule ModuleManager::loadModule(const InstalledModule &installed)
{
    LoadedModule entry;
    entry.installed = installed;
    try {
        entry.manifest = std::make_shared<const ModuleManifest>(readModuleFolder(installed.path));
    } catch (const ModuleLoadError &error) {
        // A module that fails to load still gets an entry, with an error but no instance or
        // sources, so users of an entry must expect a null instance.
        entry.error = error.message();
        return entry;
    }
    const ModuleManifest &manifest = *entry.manifest;
    // From here on an entry can hold both a manifest and an error. The ids must agree because
    // sources and secrets are filed under the installed id.
    if (manifest.id != installed.id) {
        entry.error = moduleText("errors.modules.otherId", {{"foundId", manifest.id}, {"expectedId", installed.id}});
        return entry;
    }
    const QString id = installed.id;
    // A module call can outlive the manager (reads an add started run on while the
    // services are disposed): its last lines are then dropped.
    const QPointer<ModuleManager> alive(this);
    // The secrets are looked up for each line and not at load time, so those read by a later call
    // are masked too.
    auto log = [alive, id](const QString &text) {
        if (alive)
            alive->publishLog(id, text, alive->m_knownSecrets[id]);
    };
    switch (manifest.run.kind) {
    case EModuleKind::program:
        entry.instance =
            std::make_shared<CommandModuleInstance>(manifest, installed.path, m_searchFolders, log, [alive, id] {
                return alive ? alive->m_knownSecrets[id] : QStringList();
            });
        break;
    case EModuleKind::dava:
        if (m_davaInstances)
            entry.instance = m_davaInstances(manifest, installed.path, log);
        else
            entry.instance = std::make_shared<UnusableInstance>(
                manifest.name, QStringLiteral("Dava modules do not run in this build yet"));
        break;
    case EModuleKind::mcp: {
        auto manifestPtr = entry.manifest;
        // callWithRequest puts no settings into requests of this kind, so the instance gets a
        // reader for them instead.
        entry.instance = std::make_shared<McpModuleInstance>(
            manifest, installed.path, m_searchFolders,
            [this, installed, manifestPtr]() -> QCoro::Task<ModuleValues> {
                ModuleValues read = co_await moduleSettingsAndSecrets(installed, manifestPtr);
                m_knownSecrets[installed.id] = read.secrets;
                co_return read;
            },
            log);
        break;
    }
    }
    // These values set the pace of the sources built below; changed settings reach it through a
    // new load.
    const ModuleSettingsMap plain = moduleSettingValues(manifest);
    for (const ModuleMode &mode : manifest.modes) {
        // Mode "kw" of module "ads" becomes the source "ads/kw"; a mode without an id takes the
        // module's own id and name.
        const QString sourceId = mode.id.isEmpty() ? id : id + QLatin1Char('/') + mode.id;
        const QString title =
            mode.id.isEmpty() ? manifest.name : manifest.name + QStringLiteral(" \u00b7 ") + mode.title;
        auto manifestPtr = entry.manifest;
        auto values = [this, installed, manifestPtr]() -> QCoro::Task<ModuleValues> {
            ModuleValues read = co_await moduleSettingsAndSecrets(installed, manifestPtr);
            m_knownSecrets[installed.id] = read.secrets;
            co_return read;
        };
        // The modes of a module share one instance, while each source has its own pacer.
        entry.sources[sourceId] =
            std::make_shared<ModuleSource>(sourceId, title, entry.manifest, mode, entry.instance, values, plain);
        entry.sourceOrder.append(sourceId);
    }
    return entry;
}

QCoro::Task<bool> ModuleManager::applySettings(std::vector<InstalledModule> installed, ModuleSettingsMap settings)
{
    if (m_stopped || (m_lastInstalled && *m_lastInstalled == installed && m_lastSettings == settings))
        co_return false;
    // Both are stored before the loading below, because loadModule reads m_lastSettings through
    // moduleSettingValues.
    m_lastInstalled = installed;
    m_lastSettings = settings;
    auto old = std::move(m_loaded);
    // A moved-from map is valid but its content is unspecified, so it is cleared before it is
    // filled again.
    m_loaded.clear();
    for (const InstalledModule &module : installed)
        m_loaded.insert_or_assign(module.id, loadModule(module));
    // Sent before the wait below: listeners already find the new modules while the old ones are
    // still stopping.
    emit changed();
    for (auto &[id, entry] : old) {
        if (entry.instance)
            co_await entry.instance->dispose();
    }
    co_return true;
}

QCoro::Task<void> ModuleManager::reloadModule(QString id)
{
    auto found = m_loaded.find(id);
    if (found == m_loaded.end())
        co_return;
    // The installed entry is carried over, so a reload reads the module's folder again under the
    // same settings. An unknown id ends above without a signal.
    LoadedModule old = std::move(found->second);
    found->second = loadModule(old.installed);
    emit changed();
    // The iterator is not used after the signal, since a listener or the wait may change m_loaded.
    if (old.instance)
        co_await old.instance->dispose();
}

QCoro::Task<void> ModuleManager::disposeModules()
{
    // The map is emptied before the first wait, so lookups find no module while the instances
    // stop.
    auto old = std::move(m_loaded);
    m_loaded.clear();
    for (auto &[id, entry] : old) {
        if (entry.instance)
            co_await entry.instance->dispose();
    }
}

void ModuleManager::followSettings(SettingsStore &store)
{
    // Drops the connection of an earlier call, so that one save is not applied twice.
    disconnect(m_settingsFollow);
    m_settingsFollow = connect(&store, &SettingsStore::settingsChanged, this,
                               [this](const AppSettings &settings) { applyFollowedSettings(settings); });
    // The signal tells only of later changes, so the present settings are applied by hand.
    applyFollowedSettings(store.current());
}

void ModuleManager::applyFollowedSettings(const AppSettings &settings)
{
    if (m_stopped)
        return;
    // Loading happens before the first suspension, so a second change that
    // comes while old modules are stopping compares against this one.
    [](ModuleManager *manager, std::vector<InstalledModule> installed, ModuleSettingsMap values) -> QCoro::Task<void> {
        // Nobody awaits this task, so a failure is logged here. The manager and the values are
        // parameters and not captures, because the lambda object is gone after this statement
        // while the coroutine may still be suspended.
        try {
            co_await manager->applySettings(std::move(installed), std::move(values));
        } catch (const std::exception &error) {
            logEvent("Modules", std::string("Stopping the modules of the old settings failed: ") + error.what());
        }
    }(this, settings.modules, settings.moduleSettings);
}

QCoro::Task<void> ModuleManager::stopModuleManager()
{
    // Set before the wait, so a settings change that arrives during the disposal loads nothing.
    m_stopped = true;
    disconnect(m_settingsFollow);
    co_await disposeModules();
}

const LoadedModule *ModuleManager::module(const QString &id) const
{
    // The pointer given out points into m_loaded, so it must not be kept across a new load or a
    // disposal.
    auto found = m_loaded.find(id);
    return found == m_loaded.end() ? nullptr : &found->second;
}

std::shared_ptr<ModuleSource> ModuleManager::source(const QString &sourceId) const
{
    // An id without a slash comes back whole, which fits the source of a mode without an id.
    const QString moduleId = sourceId.section(QLatin1Char('/'), 0, 0);
    const LoadedModule *entry = module(moduleId);
    if (!entry)
        return nullptr;
    auto found = entry->sources.find(sourceId);
    return found == entry->sources.end() ? nullptr : found->second;
}

QStringList ModuleManager::knownSecrets() const
{
    QStringList all;
    // Disposing or replacing modules does not clear these lists, so the secrets of a module that
    // is gone are still given.
    for (const auto &[id, secrets] : m_knownSecrets)
        for (const QString &secret : secrets)
            if (!all.contains(secret))
                all.append(secret);
    return all;
}

QStringList ModuleManager::moduleIds() const
{
    // The ids come in the sorted order of the map, not in the order of the settings.
    QStringList ids;
    for (const auto &[id, entry] : m_loaded)
        ids.append(id);
    return ids;
}

} // namespace quorvel
