/*
 * Gives a section's rows one action that edits a copy of the settings and passes the result to the
 * store.
 */
#include "app/ui/settings/settings_changes.h"

#include "app/core/services/service_container.h"
#include "app/core/settings/settings_store.h"

namespace quorvel {

std::function<void(SettingsEdit)> settingsChanger(const SettingsPageContext &context)
{
    ServiceContainer *services = context.services;
    return [services](SettingsEdit edit) {
        if (!services || services->isDisposed())
            return;
        // The copy starts from the record the store passes in, not one captured when the row was
        // built.
        services->resolve<SettingsStore>().applySettingsChange([edit](const AppSettings &current) {
            AppSettings next = current;
            edit(next);
            return next;
        });
    };
}

} // namespace quorvel
