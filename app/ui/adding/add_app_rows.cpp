/*
 * Fills two numbered area rows with functions that register a factory when they are run with a
 * container. Nothing is built here: the inner functions resolve what they need from their
 * container at the moment an object is asked for.
 */
#include "app/ui/adding/add_app_rows.h"

#include "app/core/controllers/find_app_form_controller.h"
#include "app/core/controllers/settings_controller.h"
#include "app/core/settings/notice_service.h"
#include "app/keywords/apps/tracked_app_adding.h"
#include "app/sources/routing/store_search_services.h"
#include "app/ui/shell/add_app_flow.h"

namespace quorvel {

namespace {

enum Row {
    addFoundAppRow = 225,
    addAppControllerRow = 289,
};

} // namespace

void addAddAppRows(ServiceSeeds &seeds)
{
    seeds.areaRows[addFoundAppRow] = [](ServiceContainer &c) {
        c.registerFactory<AddFoundAppFromWindow>([](ServiceContainer &c) {
            return std::make_shared<AddFoundAppFromWindow>(*c.make<AddTrackedAppUseCase>(), c.resolve<NoticeService>());
        });
    };
    // Registered as a factory because the controller holds the search state of one opening of the
    // form.
    seeds.areaRows[addAppControllerRow] = [](ServiceContainer &c) {
        c.registerFactory<FindAppFormController>([](ServiceContainer &c) {
            return std::make_shared<FindAppFormController>(
                storeSearchServices(c.resolve<SettingsStore>(), c.resolve<ModuleManager>()),
                c.resolve<SettingsController>());
        });
    };
}

} // namespace quorvel
