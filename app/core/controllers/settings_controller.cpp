/*
 * Mirrors the store's settings record into reactive values. The constructor fills them from the
 * record in force, then subscribes, and each later record passes through follow until dispose. The
 * filters preference is read once here, and settings events leave it alone.
 */
#include "app/core/controllers/settings_controller.h"

namespace quorvel {

namespace {

bool isGlass(const AppSettings &settings)
{
    return settings.look == ELook::glass;
}

} // namespace

SettingsController::SettingsController(const SettingsAndPreferences &useCases, QObject *parent)
    : QObject(parent)
    , m_useCases(useCases)
{
    const AppSettings &current = m_useCases.currentSettings();
    m_settings.set(current);
    m_themeMode.set(current.themeMode);
    m_glassLook.set(isGlass(current));
    m_filtersOpen.set(m_useCases.boolPreference(filtersOpenKey).value_or(false));
    m_registry.registerReactiveFields({&m_settings, &m_themeMode, &m_glassLook, &m_filtersOpen});
    m_registry.add(m_useCases.listenToSettings(this, [this](const AppSettings &next) { follow(next); }));
}

SettingsController::~SettingsController()
{
    dispose();
}

void SettingsController::follow(const AppSettings &next)
{
    if (m_disposed)
        return;
    // Each value changes at most once per event, and only when it differs.
    m_settings.set(next);
    m_themeMode.set(next.themeMode);
    m_glassLook.set(isGlass(next));
}

void SettingsController::dispose()
{
    if (m_disposed)
        return;
    // Raised before the registry lets go, so a record arriving during the teardown is ignored by
    // follow and the destructor's repeated call returns at once.
    m_disposed = true;
    m_registry.dispose();
}

} // namespace quorvel
