/*
 * Moves an open search form to another store when a settings change leaves its current one without
 * a source; the watch made in the constructor runs until dispose().
 */
#include "app/core/controllers/find_app_form_controller.h"

#include "app/core/controllers/settings_controller.h"

#include <algorithm>

namespace quorvel {

FindAppFormController::FindAppFormController(StoreSearchServices services, SettingsController &settings,
                                             QString marketCode, QObject *parent)
    : FindAppForm(std::move(services), std::move(marketCode), parent)
{
    m_registry.registerReactiveFields({&market, &foundApps, &busy, &searched, &error, &otherStore});
    m_registry.add(watchSharedValue(settings.settings(), [this](const AppSettings &next) { followSettings(next); }));
}

FindAppFormController::~FindAppFormController()
{
    dispose();
}

void FindAppFormController::dispose()
{
    if (isDisposed())
        return;
    stopSearch();
    m_registry.dispose();
}

void FindAppFormController::followSettings(const AppSettings &settings)
{
    if (!formOpen || isDisposed())
        return;
    const std::vector<EStore> routed = storesWithSources(settings.sourceRoles);
    // No routed store means nowhere to go, so the form stays. A form on B also stays with routes A
    // and B, but moves to A when only A is left.
    if (routed.empty() || std::find(routed.begin(), routed.end(), formStore()) != routed.end())
        return;
    stopSearch();
    switchFormStore(routed.front());
}

} // namespace quorvel
