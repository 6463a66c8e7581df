/*
 * Builds a source for one mode and picks the pauses its pacer starts with. The plain settings are
 * used only during construction, so a changed choice needs a new source.
 */
#include "app/sources/runtime/module_source.h"

namespace quorvel {

// m_pacer is built from m_mode and m_manifest, so it must stay declared after them; the parameters
// are already moved from by then.
ModuleSource::ModuleSource(QString id, QString title, std::shared_ptr<const ModuleManifest> manifest, ModuleMode mode,
                           std::shared_ptr<ModuleInstance> instance, Values values, const ModuleSettingsMap &plainNow)
    : m_id(std::move(id))
    , m_title(std::move(title))
    , m_manifest(std::move(manifest))
    , m_mode(std::move(mode))
    , m_instance(std::move(instance))
    , m_values(std::move(values))
    , m_pacer(operationPause(m_mode, plainNow, *m_manifest))
{}

ModulePauses ModuleSource::operationPause(const ModuleMode &mode, const ModuleSettingsMap &plain,
                                          const ModuleManifest &manifest)
{
    if (!mode.choiceSettingKey)
        return mode.pauses;
    // The user's choice, else the setting's default: a user who never opened the
    // module's settings is on its default plan.
    std::optional<ModuleSettingValue> value;
    if (const auto *chosen = plain.find(*mode.choiceSettingKey))
        value = *chosen;
    else if (const ManifestSetting *setting = findModuleSetting(manifest, *mode.choiceSettingKey))
        value = setting->defaultValue;
    // Only a text value can name an entry of pausesByChoice; other values, and texts without an
    // entry, get the mode's common pauses.
    if (value && std::holds_alternative<QString>(*value)) {
        const auto found = mode.pausesByChoice.find(std::get<QString>(*value));
        if (found != mode.pausesByChoice.end())
            return found->second;
    }
    return mode.pauses;
}

} // namespace quorvel
