#pragma once

#include "app/core/settings/app_settings.h"
#include "app/core/settings/settings_store.h"
#include "app/sources/modules/module_manifest.h"
#include "app/sources/runtime/module_instance.h"
#include "app/sources/runtime/module_source.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quorvel {

// One installed module as loaded: its manifest, instance and sources, or the
// reason it did not load.
struct LoadedModule
{
    InstalledModule installed;
    std::shared_ptr<const ModuleManifest> manifest;
    std::map<QString, std::shared_ptr<ModuleSource>> sources; // by source id, in mode order of ids
    QStringList sourceOrder;
    std::shared_ptr<ModuleInstance> instance;
    std::optional<QString> error;
};

// Reads a module folder: its manifest, or throws ModuleLoadError.
class ModuleLoadError : public std::runtime_error
{
public:
    explicit ModuleLoadError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};
ModuleManifest readModuleFolder(const QString &path);

// The installed modules of the settings, loaded into instances and sources,
// and loaded again when the modules or their settings change.
class ModuleManager : public QObject
{
    Q_OBJECT

public:
    // Reads a credential entry ("module/ID/KEY"); nothing when none is saved.
    using SecretReader = std::function<QCoro::Task<std::optional<QString>>(QString entry)>;

    // Makes the running form of a Dava module. The interpreter's code stands over
    // this manager, so start-up hands the maker in; without one, Dava modules load
    // but every call fails unusable.
    using DavaInstanceFactory = std::function<std::shared_ptr<ModuleInstance>(
        const ModuleManifest &manifest, const QString &folder, std::function<void(const QString &)> log)>;

    ModuleManager(SecretReader secrets, QStringList searchFolders, QObject *parent = nullptr);
    ~ModuleManager() override;

    // Takes effect at the next load.
    void setDavaInstanceFactory(DavaInstanceFactory factory) { m_davaInstances = std::move(factory); }

    // Loads the modules anew unless neither the list nor the settings changed;
    // gives whether it did. Old instances are disposed after the new are in place.
    QCoro::Task<bool> applySettings(std::vector<InstalledModule> installed, ModuleSettingsMap settings);
    QCoro::Task<void> reloadModule(QString id);
    QCoro::Task<void> disposeModules();

    // Loads the store's modules now and again after each save that changes the
    // module list or the module settings.
    void followSettings(SettingsStore &store);
    // The dispose step: stops following the settings, then stops every module
    // and forgets them. Later changes load nothing.
    QCoro::Task<void> stopModuleManager();
    bool isStopped() const { return m_stopped; }

    const LoadedModule *module(const QString &id) const;
    std::shared_ptr<ModuleSource> source(const QString &sourceId) const;
    QStringList moduleIds() const;
    // The secret settings of every module read so far in this run, for masking what
    // leaves the app.
    QStringList knownSecrets() const;

    // The plain values of a module's settings: stored when they fit, else the default.
    ModuleSettingsMap moduleSettingValues(const ModuleManifest &manifest) const;
    QCoro::Task<ModuleValues> moduleSettingsAndSecrets(InstalledModule installed,
                                                       std::shared_ptr<const ModuleManifest> manifest) const;

signals:
    void changed();
    void moduleLog(const QString &text, const QString &moduleId);

private:
    LoadedModule loadModule(const InstalledModule &installed);
    void publishLog(const QString &moduleId, const QString &text, const QStringList &secrets);
    void applyFollowedSettings(const AppSettings &settings);

    SecretReader m_secrets;
    QStringList m_searchFolders;
    DavaInstanceFactory m_davaInstances;
    std::map<QString, LoadedModule> m_loaded;
    std::optional<std::vector<InstalledModule>> m_lastInstalled;
    ModuleSettingsMap m_lastSettings;
    QMetaObject::Connection m_settingsFollow;
    bool m_stopped = false;
    // The secrets last read per module: the log mask of lines that come
    // without a call at hand.
    std::map<QString, QStringList> m_knownSecrets;
};

} // namespace quorvel
