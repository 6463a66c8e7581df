#pragma once

// What the settings screens ask of the services: the record in force, a module's plain
// setting by its name, and the true/false preferences of the page.

#include "app/core/settings/module_setting.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <optional>

namespace quorvel {

struct AppSettings;
class PreferencesAccess;
class SettingsStore;

struct CurrentSettingsUseCase
{
    SettingsStore &settings;
    const AppSettings &operator()() const;
};

// Sets one module setting: a secret one is refused with its text (std::invalid_argument),
// a text is trimmed, a value of the wrong type counts as none, an unchanged one writes
// nothing.
struct SetSettingByNameUseCase
{
    SettingsStore &settings;
    QCoro::Task<void> operator()(ModuleSetting setting, std::optional<ModuleSettingValue> value) const;
};

// The settings page's own true/false preferences (the first-run guide's two flags).
struct ReadPagePreferenceUseCase
{
    PreferencesAccess &preferences;
    std::optional<bool> operator()(const QString &key) const;
};

// Throws PreferenceError with its text when the write fails; the stored value stays.
struct WritePagePreferenceUseCase
{
    PreferencesAccess &preferences;
    void operator()(const QString &key, bool value) const;
};

} // namespace quorvel
