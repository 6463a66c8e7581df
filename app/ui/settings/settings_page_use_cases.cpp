/*
 * Forwards the settings page's reads and writes to the settings store and the preferences.
 */
#include "app/ui/settings/settings_page_use_cases.h"

#include "app/core/prefs/preferences_access.h"
#include "app/core/settings/settings_store.h"

namespace quorvel {

const AppSettings &CurrentSettingsUseCase::operator()() const
{
    return settings.current();
}

// Both arguments are taken by value, so they live in the coroutine's frame while it waits.
QCoro::Task<void> SetSettingByNameUseCase::operator()(ModuleSetting setting,
                                                      std::optional<ModuleSettingValue> value) const
{
    co_await settings.setModuleSetting(std::move(setting), std::move(value));
}

// An empty result is passed on unchanged, so the caller picks the default.
std::optional<bool> ReadPagePreferenceUseCase::operator()(const QString &key) const
{
    return preferences.boolValue(key);
}

void WritePagePreferenceUseCase::operator()(const QString &key, bool value) const
{
    preferences.setBool(key, value);
}

} // namespace quorvel
