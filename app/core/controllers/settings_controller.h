#pragma once

#include "app/core/controllers/disposables_registry.h"
#include "app/core/controllers/settings_use_cases.h"
#include "app/core/settings/app_settings.h"
#include "app/core/util/reactive_value.h"

#include <QObject>

namespace quorvel {

// The one object through which screens and controllers watch the user's settings: the
// record in force, the two values the window's look depends on, and whether the
// keyword filters are open. It saves nothing; it follows the store's change events.
class SettingsController : public QObject
{
    Q_OBJECT

public:
    static inline const QString filtersOpenKey = QStringLiteral("filtersOpen");

    explicit SettingsController(const SettingsAndPreferences &useCases, QObject *parent = nullptr);
    ~SettingsController() override;

    ReactiveValue<AppSettings> &settings() { return m_settings; }
    ReactiveValue<EThemeMode> &themeMode() { return m_themeMode; }
    ReactiveValue<bool> &glassLook() { return m_glassLook; }
    // The keyword screens set this and save the preference themselves.
    ReactiveValue<bool> &filtersOpen() { return m_filtersOpen; }

    void dispose();
    bool isDisposed() const { return m_disposed; }

private:
    void follow(const AppSettings &next);

    DisposablesRegistry m_registry;
    ReactiveValue<AppSettings> m_settings{defaultSettings()};
    ReactiveValue<EThemeMode> m_themeMode{EThemeMode::dark};
    ReactiveValue<bool> m_glassLook{false};
    ReactiveValue<bool> m_filtersOpen{false};
    const SettingsAndPreferences m_useCases;
    bool m_disposed = false;
};

} // namespace quorvel
