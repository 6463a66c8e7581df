#pragma once

#include "app/core/settings/app_settings.h"
#include "app/sources/calls/module_pacer.h"
#include "app/sources/modules/module_manifest.h"
#include "app/sources/runtime/module_instance.h"

#include <functional>
#include <memory>

namespace quorvel {

// The values a module is called with: plain settings and saved secrets.
struct ModuleValues
{
    ModuleSettingsMap plain;
    ModuleSettingsMap withSecrets;
    QStringList secrets;
};

// One data source of a loaded module: one mode of its manifest, with its own pace.
class ModuleSource
{
public:
    using Values = std::function<QCoro::Task<ModuleValues>()>;

    ModuleSource(QString id, QString title, std::shared_ptr<const ModuleManifest> manifest, ModuleMode mode,
                 std::shared_ptr<ModuleInstance> instance, Values values, const ModuleSettingsMap &plainNow);

    const QString &id() const { return m_id; }
    const QString &title() const { return m_title; }
    const ModuleManifest &manifest() const { return *m_manifest; }
    const ModuleMode &mode() const { return m_mode; }
    ModuleInstance &instance() const { return *m_instance; }
    ModulePacer &pacer() { return m_pacer; }
    QCoro::Task<ModuleValues> values() const { return m_values(); }

    // The pauses of a mode under the current plain settings.
    static ModulePauses operationPause(const ModuleMode &mode, const ModuleSettingsMap &plain,
                                       const ModuleManifest &manifest);

private:
    QString m_id;
    QString m_title;
    std::shared_ptr<const ModuleManifest> m_manifest;
    ModuleMode m_mode;
    std::shared_ptr<ModuleInstance> m_instance;
    Values m_values;
    ModulePacer m_pacer;
};

} // namespace quorvel
