#pragma once

#include "app/core/prefs/preferences_access.h"
#include "app/core/settings/settings_store.h"

#include <QObject>

#include <functional>

namespace quorvel {

// The settings-and-preferences use cases that controllers take: the record in force,
// its change events, and the preferences of the screens.
class SettingsAndPreferences
{
public:
    SettingsAndPreferences(SettingsStore &store, PreferencesAccess &preferences)
        : m_store(store)
        , m_preferences(preferences)
    {}

    const AppSettings &currentSettings() const { return m_store.current(); }
    // Calls `onChange` with each new record; the connection is the subscription.
    QMetaObject::Connection listenToSettings(QObject *context, std::function<void(const AppSettings &)> onChange) const
    {
        return QObject::connect(&m_store, &SettingsStore::settingsChanged, context, std::move(onChange));
    }
    std::optional<bool> boolPreference(const QString &key) const { return m_preferences.boolValue(key); }

    SettingsStore &store() const { return m_store; }
    PreferencesAccess &preferences() const { return m_preferences; }

private:
    SettingsStore &m_store;
    PreferencesAccess &m_preferences;
};

} // namespace quorvel
