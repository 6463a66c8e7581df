#include "app/ui/adding/add_app_rows.h"

#include "app/core/controllers/find_app_form_controller.h"
#include "app/core/controllers/settings_controller.h"
#include "app/sources/routing/store_search_services.h"

namespace quorvel {

namespace {

enum Row {
    addAppControllerRow = 289,
};

} // namespace

void addAddAppRows(ServiceSeeds &seeds)
{
    seeds.areaRows[addAppControllerRow] = [](ServiceContainer &c) {
        c.registerFactory<FindAppFormController>([](ServiceContainer &c) {
            return std::make_shared<FindAppFormController>(
                storeSearchServices(c.resolve<SettingsStore>(), c.resolve<ModuleManager>()),
                c.resolve<SettingsController>());
        });
    };
}

} // namespace quorvel
